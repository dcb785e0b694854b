#include "gallerywindow.h"

#include "pages.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/livrey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

namespace {

// Polishes the widget's ancestors before it, as show() does. A page that set its sheet
// anew on the theme change before anything of it was polished must be polished before
// its children: Qt would otherwise style them with the page's former sheet.
void polishFromTheWindowDown(QWidget *widget)
{
    if (QWidget *parent = widget->parentWidget())
        polishFromTheWindowDown(parent);
    widget->ensurePolished();
}

} // namespace

GalleryWindow::GalleryWindow(QWidget *parent)
    : QMainWindow(parent)
    , _tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("varnel gallery"));
    setCentralWidget(_tabs);
    for (const GalleryPage &page : galleryPages())
        _tabs->addTab(page.create(), page.title);

    _styleSheetChoice = new QComboBox(_tabs);
    _styleSheetChoice->addItem(QStringLiteral("Qt's own look"), QString());
    _styleSheetChoice->addItem(QStringLiteral("Style sheet, light"), QStringLiteral("light"));
    _styleSheetChoice->addItem(QStringLiteral("Style sheet, dark"), QStringLiteral("dark"));
    _tabs->setCornerWidget(_styleSheetChoice, Qt::TopRightCorner);
    connect(_styleSheetChoice, &QComboBox::currentIndexChanged, this,
            [this] { setStyleSheetPalette(_styleSheetChoice->currentData().toString()); });
    // A page's own theme switch takes the sheet along: the pages colour their texts
    // for the theme, and a sheet of the other lightness would set them on its own
    // grounds. Choosing a sheet sets the theme to its lightness first, which leaves
    // nothing to do here; Qt's own look keeps the desktop's palette.
    connect(varnel::QTheme::instance(), &varnel::QTheme::changed, this, [this] {
        const QString sheet = _styleSheetChoice->currentData().toString();
        const QString matching
            = varnel::QTheme::instance()->isDark() ? QStringLiteral("dark") : QStringLiteral("light");
        if (!sheet.isEmpty() && sheet != matching)
            setStyleSheetPalette(matching);
    });
}

void GalleryWindow::setStyleSheetPalette(const QString &name)
{
    const int index = std::max(0, _styleSheetChoice->findData(name));
    if (_styleSheetChoice->currentIndex() != index) {
        _styleSheetChoice->setCurrentIndex(index); // comes back here
        return;
    }
    // The sheet and the theme go together. Qt's own look is the desktop's palette,
    // so the theme takes that palette's lightness, as the library does until a host
    // chooses.
    const QPalette desktop = QApplication::palette();
    const bool dark = index == 0
        ? desktop.color(QPalette::WindowText).lightness() > desktop.color(QPalette::Window).lightness()
        : name == QLatin1String("dark");
    varnel::QTheme::instance()->setDark(dark);
    if (index == 0) {
        qApp->setStyleSheet(QString());
        return;
    }
    const varnel::Palette palette = dark ? varnel::Palette::dark() : varnel::Palette::light();
    qApp->setStyleSheet(varnel::QLivrey(QFontMetrics(QApplication::font()), palette).toString());
    // Hidden pages and pop-ups take the sheet now rather than when first shown.
    for (QWidget *widget : QApplication::allWidgets())
        polishFromTheWindowDown(widget);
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
