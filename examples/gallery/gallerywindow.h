#pragma once

#include <QMainWindow>

class QTabWidget;

/// The gallery's window: a tab per widget family.
class GalleryWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    void showPage(const QString &titlePrefix);
    /// Renders the whole window, open pop-ups included, to a PNG file.
    bool saveScreenshot(const QString &fileName);

private:
    QTabWidget *_tabs = nullptr;
};
