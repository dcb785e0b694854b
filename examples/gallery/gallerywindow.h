#pragma once

#include <QMainWindow>

class QComboBox;
class QTabWidget;

/// The gallery's window: a tab per widget family.
class GalleryWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    void showPage(const QString &titlePrefix);
    /// Applies the library's application style sheet in the "light" or "dark"
    /// palette to every page, or takes it away for any other name.
    void setStyleSheetPalette(const QString &name);
    /// Clicks the current page's demonstration button ("gallery-demo"), if it has one.
    void runDemo();
    /// Renders the whole window, open pop-ups included, to a PNG file.
    bool saveScreenshot(const QString &fileName);

private:
    QTabWidget *_tabs = nullptr;
    QComboBox *_styleSheetChoice = nullptr;
};
