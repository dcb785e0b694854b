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
    /// Clicks the current page's demonstration button ("gallery-demo"), if it has one.
    void runDemo();
    /// Renders the whole window, open pop-ups included, to a PNG file.
    bool saveScreenshot(const QString &fileName);

private:
    QTabWidget *_tabs = nullptr;
};
