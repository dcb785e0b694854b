// The gallery's window under the application style sheet. The Windows page, whose
// host sheet follows the theme, shows the chosen palette's colours on every button
// and on its results box, at start-up and after a live switch, of the sheet or of the
// theme (which takes the sheet of its lightness along). The order in which Qt keeps
// its widgets changes from window to window: the start under the dark sheet, where
// that order mattered, builds a few.
// Every page, in each look, before and after its demonstration, shows no text that
// reads worse than 3:1 where the look that matches the theme reads it.

#include "gallerywindow.h"
#include "pages.h"

#include "contrastreadings.h"
#include "testlimits.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/modalstep.h"
#include "varnel/widgets/themeswitch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using varnel::QTheme;
using namespace contrast;

namespace {

// The colour the widget shows a few pixels inside its left edge, halfway down:
// background, clear of its border and text.
QColor backgroundShown(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(4 * ratio), int(widget->height() / 2 * ratio));
}

// The look chosen in the window's corner box: "light", "dark", or empty for Qt's own.
QString chosenLook(const GalleryWindow &gallery)
{
    const auto *tabs = qobject_cast<const QTabWidget *>(gallery.centralWidget());
    const auto *choice = tabs ? qobject_cast<const QComboBox *>(tabs->cornerWidget()) : nullptr;
    return choice ? choice->currentData().toString() : QStringLiteral("(no corner box)");
}

// Where a style draws a text in `area` as a label would, a pixel around it.
QRect textIn(const QWidget *widget, const QRect &area, const QString &text)
{
    const QRect rect = widget->style()->itemTextRect(
        widget->fontMetrics(), area, Qt::AlignLeft | Qt::AlignVCenter, widget->isEnabled(), text);
    return rect.adjusted(-1, -1, 1, 1) & area;
}

QRect lineEditText(const QLineEdit *edit)
{
    // As QLineEdit lays out its text.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
}

QRect comboText(const QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    const QRect field
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return textIn(combo, field, combo->currentText());
}

// A check box's or radio button's text, beside its indicator.
QRect buttonText(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle::SubElement contents = qobject_cast<const QRadioButton *>(button)
        ? QStyle::SE_RadioButtonContents
        : QStyle::SE_CheckBoxContents;
    return textIn(button, button->style()->subElementRect(contents, &option, button), button->text());
}

// How a failure names a text: its widget's class and the text without markup, cut short.
QString described(const QWidget *widget, QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text = text.simplified();
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

// Every text of the shown windows that a user reads: labels, fields (line edits,
// combo boxes, check boxes and radio buttons) and the rows of item views, each read
// where it is drawn, keyed by widget and row so that two readings of the same windows
// pair up. Disabled widgets and rows, faint on purpose, are left out, and so are
// empty fields, which show their faint placeholder.
class ShownTexts
{
public:
    ShownTexts()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            const Grab grab(window);
            QList<QWidget *> widgets = window->findChildren<QWidget *>();
            widgets.prepend(window);
            for (const QWidget *widget : std::as_const(widgets)) {
                if (widget->window() == window && widget->isVisible() && widget->isEnabled())
                    readWidget(grab, widget);
            }
        }
    }

    const QHash<QString, Reading> &readings() const { return _readings; }

private:
    void readWidget(const Grab &grab, const QWidget *widget)
    {
        const QString key = QString::asprintf("%p", static_cast<const void *>(widget));
        const auto add = [&](const QString &text, const QRect &area) {
            if (!text.trimmed().isEmpty())
                _readings.insert(key, read(described(widget, text), grab, widget, area));
        };
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            add(label->text(), labelTextRect(label));
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
            if (edit->echoMode() == QLineEdit::Normal)
                add(edit->text(), lineEditText(edit));
        } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            // An editable one's text is its line edit's.
            if (!combo->isEditable())
                add(combo->currentText(), comboText(combo));
        } else if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
            const auto *button = static_cast<const QAbstractButton *>(widget);
            add(button->text(), buttonText(button));
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            if (view->model())
                readRows(grab, view, QModelIndex(), key);
        }
    }

    void readRows(const Grab &grab, const QAbstractItemView *view, const QModelIndex &parent,
                  const QString &key)
    {
        const auto *tree = qobject_cast<const QTreeView *>(view);
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QString rowKey = QStringLiteral("%1/%2,%3").arg(key).arg(row).arg(column);
                const QString text = index.data(Qt::DisplayRole).toString();
                // A hidden row or column has no rectangle.
                const QRect rect = view->visualRect(index);
                if (!text.trimmed().isEmpty() && !rect.isEmpty() && (index.flags() & Qt::ItemIsEnabled)) {
                    _readings.insert(rowKey,
                                     read(described(view, text) + QStringLiteral(" row %1").arg(row), grab,
                                          view->viewport(), rect));
                }
                if (tree && column == 0 && tree->isExpanded(index))
                    readRows(grab, view, index, rowKey);
            }
        }
    }

    QHash<QString, Reading> _readings;
};

// Whether the theme is of the desktop palette's lightness, as Qt's own look sets it.
bool themeMatchesTheDesktop()
{
    const QPalette desktop = QApplication::palette();
    const bool darkDesktop
        = desktop.color(QPalette::WindowText).lightness() > desktop.color(QPalette::Window).lightness();
    return QTheme::instance()->isDark() == darkDesktop;
}

// The texts shown now that read worse than 3:1 where the same texts, under the sheet
// of the theme's lightness, read: what a look that parted from the theme made
// unreadable. Qt's own look matches a theme of the desktop's lightness; the look
// shown is read from the application's sheet itself.
QStringList unreadableTexts(GalleryWindow &gallery)
{
    const bool dark = QTheme::instance()->isDark();
    const QString sheet = qApp->styleSheet();
    if (sheet.isEmpty() ? themeMatchesTheDesktop() : sheet == applicationSheet(dark))
        return {};
    const ShownTexts shown;
    const QString matching = dark ? QStringLiteral("dark") : QStringLiteral("light");
    gallery.setStyleSheetPalette(matching);
    if (QTheme::instance()->isDark() != dark)
        return {QStringLiteral("choosing the sheet of the theme's lightness changed the theme")};
    QTest::qWait(200); // the new sheet's layouts and repaints
    const ShownTexts matched;
    QStringList unreadable;
    for (auto it = shown.readings().cbegin(); it != shown.readings().cend(); ++it) {
        const Reading &here = it.value();
        const auto there = matched.readings().constFind(it.key());
        if (there == matched.readings().cend() || !here.ground.isValid() || !there->ground.isValid())
            continue;
        if (here.ratio < LEAST_RATIO && there->ratio >= LEAST_RATIO) {
            unreadable << QStringLiteral("%1 reads %2:1 (%3 on %4), %5:1 under the %6 sheet")
                              .arg(here.part)
                              .arg(here.ratio, 0, 'f', 2)
                              .arg(here.ink.name(), here.ground.name())
                              .arg(there->ratio, 0, 'f', 2)
                              .arg(matching);
        }
    }
    unreadable.sort();
    return unreadable;
}

} // namespace

class TestGalleryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Closing what a row opened ends no event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void cleanup()
    {
        // What a demonstration opened beside the window (the Windows page's main window).
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        QTheme::instance()->setDark(false);
        qApp->setStyleSheet(QString());
        QTest::qWait(0); // deletes the closed windows that delete themselves
    }

    void windowsPageShowsTheChosenSheet_data();
    void windowsPageShowsTheChosenSheet();
    // One function a look, so that CTest runs them side by side.
    void textsReadAsInTheMatchingLook_qtLook_data() { addPages(QString()); }
    void textsReadAsInTheMatchingLook_qtLook() { readTexts(); }
    void textsReadAsInTheMatchingLook_lightSheet_data() { addPages(QStringLiteral("light")); }
    void textsReadAsInTheMatchingLook_lightSheet() { readTexts(); }
    void textsReadAsInTheMatchingLook_darkSheet_data() { addPages(QStringLiteral("dark")); }
    void textsReadAsInTheMatchingLook_darkSheet() { readTexts(); }

private:
    static void addPages(const QString &look);
    static void readTexts();
};

void TestGalleryWindow::windowsPageShowsTheChosenSheet_data()
{
    QTest::addColumn<QString>("atStart");
    // The sheet chosen afterwards (none for a null string), or else the theme a page
    // switches to (-1 for none).
    QTest::addColumn<QString>("sheetChosen");
    QTest::addColumn<int>("themeSwitchedToDark");
    QTest::addColumn<QString>("sheetShown");
    QTest::addColumn<int>("windows");
    QTest::newRow("dark") << "dark" << QString() << -1 << "dark" << 4;
    QTest::newRow("light") << "light" << QString() << -1 << "light" << 1;
    QTest::newRow("light, then dark") << "light"
                                      << "dark" << -1 << "dark" << 1;
    QTest::newRow("dark, then light") << "dark"
                                      << "light" << -1 << "light" << 1;
    QTest::newRow("light, then the dark theme") << "light" << QString() << 1 << "dark" << 1;
    QTest::newRow("dark, then the light theme") << "dark" << QString() << 0 << "light" << 1;
    // Qt's own look stays the desktop's.
    QTest::newRow("Qt's own look, then the dark theme") << "" << QString() << 1 << "" << 1;
}

void TestGalleryWindow::windowsPageShowsTheChosenSheet()
{
    QFETCH(QString, atStart);
    QFETCH(QString, sheetChosen);
    QFETCH(int, themeSwitchedToDark);
    QFETCH(QString, sheetShown);
    QFETCH(int, windows);
    for (int window = 0; window < windows; ++window) {
        // As the gallery starts: the sheet is chosen before the window is shown.
        GalleryWindow gallery;
        gallery.setStyleSheetPalette(atStart);
        gallery.showPage(QStringLiteral("Windows"));
        gallery.resize(900, 640);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery, testlimits::waitMs));
        if (!sheetChosen.isNull())
            gallery.setStyleSheetPalette(sheetChosen);
        if (themeSwitchedToDark >= 0)
            QTheme::instance()->setDark(themeSwitchedToDark == 1);
        const bool dark
            = themeSwitchedToDark >= 0 ? themeSwitchedToDark == 1 : sheetShown == QLatin1String("dark");
        QCOMPARE(QTheme::instance()->isDark(), dark);
        QCOMPARE(chosenLook(gallery), sheetShown);
        QCOMPARE(qApp->styleSheet(), sheetShown.isEmpty() ? QString() : applicationSheet(dark));

        auto *page = gallery.findChild<QWidget *>(QStringLiteral("windows-page"));
        QVERIFY(page);
        QVERIFY(page->isVisible());
        // The page's sheet gives its buttons and its results box this background.
        const QColor expected(QTheme::instance()->palette().COLOR_BACKGROUND_2);
        QList<QWidget *> shown;
        for (QPushButton *button : page->findChildren<QPushButton *>())
            shown << button;
        shown << page->findChild<QLabel *>(QStringLiteral("results"));
        QVERIFY(shown.size() > 8);
        for (QWidget *widget : std::as_const(shown)) {
            QVERIFY(widget);
            const QString name = widget->objectName().isEmpty() ? static_cast<QPushButton *>(widget)->text()
                                                                : widget->objectName();
            QVERIFY2(backgroundShown(widget) == expected,
                     qPrintable(QStringLiteral("window %1: \"%2\" shows %3, not %4")
                                    .arg(window)
                                    .arg(name, backgroundShown(widget).name(), expected.name())));
        }
        cleanup();
    }
}

// Every page in the look ("light", "dark", or empty for Qt's own), with its
// demonstration run and without.
void TestGalleryWindow::addPages(const QString &look)
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("demo");
    for (const GalleryPage &page : galleryPages()) {
        for (const bool demo : {false, true})
            QTest::addRow("%s%s", qPrintable(page.title), demo ? ", demo" : "") << page.title << look << demo;
    }
}

void TestGalleryWindow::readTexts()
{
    QFETCH(QString, page);
    QFETCH(QString, look);
    QFETCH(bool, demo);
    GalleryWindow gallery;
    gallery.setStyleSheetPalette(look);
    gallery.showPage(page);
    gallery.resize(900, 640);
    gallery.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gallery, testlimits::waitMs));
    QTest::qWait(200);

    QStringList unreadable;
    bool compared = false;
    if (demo) {
        // A demonstration that asks a question waits in the dialog's own loop: the
        // texts, the dialog's among them, are read from inside it.
        whenModal<QDialog>([&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog, testlimits::waitMs));
            QTest::qWait(1000);
            unreadable = unreadableTexts(gallery);
            compared = true;
        });
        gallery.runDemo();
        // What `gallery --demo` waits for its screenshot: pop-ups, hovers.
        if (!compared)
            QTest::qWait(1000);
    }
    if (!compared)
        unreadable = unreadableTexts(gallery);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestGalleryWindow)
#include "tst_gallerywindow.moc"
