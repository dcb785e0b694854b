#include "gallerywindow.h"

#include "pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

GalleryWindow::GalleryWindow(QWidget *parent)
    : QMainWindow(parent)
    , _tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("varnel gallery"));
    setCentralWidget(_tabs);
    for (const GalleryPage &page : galleryPages())
        _tabs->addTab(page.create(), page.title);
}

void GalleryWindow::showPage(const QString &titlePrefix)
{
    for (int i = 0; i < _tabs->count(); ++i) {
        if (_tabs->tabText(i).startsWith(titlePrefix, Qt::CaseInsensitive)) {
            _tabs->setCurrentIndex(i);
            return;
        }
    }
}

void GalleryWindow::runDemo()
{
    if (QWidget *page = _tabs->currentWidget()) {
        if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("gallery-demo")))
            button->click();
    }
}

bool GalleryWindow::saveScreenshot(const QString &fileName)
{
    // Offscreen there is no screen to grab: render the window, then draw every
    // other visible top-level (menus, pop-ups) at its place relative to it.
    QPixmap image = grab();
    QPainter painter(&image);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible())
            continue;
        const QPoint offset = widget->geometry().topLeft() - geometry().topLeft();
        painter.drawPixmap(offset, widget->grab());
    }
    painter.end();
    return image.save(fileName, "PNG");
}
