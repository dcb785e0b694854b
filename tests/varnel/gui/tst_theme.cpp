/*
 * Exercises the process-wide theme object: which icons it serves and in what colour, when it
 * follows the application palette, and how a named icon binding reacts to its changes. Expected
 * colours are read from the theme's palettes, and drawn icons are checked pixel by pixel against
 * them. The tests share that one theme, so an explicit light or dark setting outlives the test
 * that made it. Two tests delete the theme on purpose and one deletes any existing theme before it
 * starts; the next call to instance() then supplies a new one.
 */
#include "varnel/widgets/themeswitch.h"

#include "varnel/errors.h"
#include "varnel/gui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

// Every theme icon name that a widget of the library asks for.
const QStringList LIBRARY_ICON_NAMES = {
    "checked",
    "chevronDown",
    "chevronLeft",
    "chevronRight",
    "undo",
    "redo",
    "cut",
    "copy",
    "paste",
    "history",
    "close",
    "closeSmall",
    "closeSmallHovered",
    "questionDialog",
    "informationDialog",
    "warningDialog",
    "errorDialog",
    "up",
    "down",
    "matchCase",
    "matchWords",
    "regex",
    "replace",
    "replaceAll",
    "collapseall",
    "synchronizeScrolling",
    "applyNotConflictsLeft",
};

// How many pixels of the image are drawn (not transparent), and whether every
// strongly covered one has the colour's hue.
struct Ink
{
    int pixels = 0;
    bool allInColour = true;
};

// Renders at 32 by 32 and scans each pixel. A null icon yields an empty image, so the result is 0
// pixels with allInColour still true; a caller that must rule out a blank icon has to check the
// pixel count as well.
Ink inkOf(const QIcon &icon, const QColor &colour)
{
    Ink ink;
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            ++ink.pixels;
            // Only fully opaque pixels are compared, because antialiased edges can lose colour
            // precision when alpha is premultiplied. They still count as ink.
            if (c.alpha() == 255 && c.rgb() != colour.rgb())
                ink.allInColour = false;
        }
    }
    return ink;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row. It also creates a theme if the
    // test left none, and the setDark call counts as a host choice.
    void cleanup() { QTheme::instance()->setDark(false); }
    void everyLibraryIconIsEmbeddedAndDrawnInTextColour_data();
    void everyLibraryIconIsEmbeddedAndDrawnInTextColour();
    void onlyNamedIconsAndTheLicenceAreEmbedded();
    void unknownAndMalformedNamesGiveNullIcons();
    void iconsFollowThePaletteWhenFetchedAgain();
    void instanceIfExistsNeverMakesATheme();
    void bindingConnectsAtMostOnce();
    void followsTheApplicationPaletteUntilTheHostChooses_data();
    void followsTheApplicationPaletteUntilTheHostChooses();
};

// Two rows per name, so the 27 names give 54 rows. The values streamed into a row must keep the
// order of the columns.
void TestTheme::everyLibraryIconIsEmbeddedAndDrawnInTextColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    for (const QString &name : LIBRARY_ICON_NAMES) {
        QTest::addRow("%s light", qPrintable(name)) << name << false;
        QTest::addRow("%s dark", qPrintable(name)) << name << true;
    }
}

void TestTheme::everyLibraryIconIsEmbeddedAndDrawnInTextColour()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    // The mode is set before the icon is fetched, since an icon keeps the colour it was fetched
    // with.
    QTheme::instance()->setDark(dark);
    const QIcon icon = QTheme::instance()->icon(name);
    QVERIFY(!icon.isNull());
    const Ink ink = inkOf(icon, QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_1));
    // Without this minimum a blank drawing would pass the colour check below.
    QVERIFY2(ink.pixels > 20, qPrintable(QString::number(ink.pixels)));
    QVERIFY(ink.allInColour);
}

// Compares the whole folder listing with the name list, so both a missing file and an unlisted
// extra one fail.
void TestTheme::onlyNamedIconsAndTheLicenceAreEmbedded()
{
    const QDir folder(QStringLiteral(":/varnel/_rc/icons"));
    QStringList embedded = folder.entryList(QDir::Files, QDir::Name);
    QVERIFY(embedded.removeOne(QStringLiteral("LICENSE")));
    QStringList expected;
    for (const QString &name : LIBRARY_ICON_NAMES)
        expected << name + QStringLiteral(".svg");
    // Sorted after the suffix is added, to match the order of the listing, which sorts full file
    // names.
    expected.sort();
    QCOMPARE(embedded, expected);

    QFile licence(folder.filePath(QStringLiteral("LICENSE")));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("ISC License"));
}

void TestTheme::unknownAndMalformedNamesGiveNullIcons()
{
    QTheme *theme = QTheme::instance();
    QVERIFY(theme->icon(QStringLiteral("noSuchIcon")).isNull());
    QVERIFY(theme->icon(QString()).isNull());
    QVERIFY(theme->icon(QStringLiteral("")).isNull());
    // Only plain names reach the resource folder.
    QVERIFY(theme->icon(QStringLiteral("../icons/checked")).isNull());
    // The file checked.svg is embedded, yet a name that carries the suffix is refused.
    QVERIFY(theme->icon(QStringLiteral("checked.svg")).isNull());
}

void TestTheme::iconsFollowThePaletteWhenFetchedAgain()
{
    QTheme *theme = QTheme::instance();
    const QIcon light = theme->icon(QStringLiteral("undo"));
    theme->setDark(true);
    const QIcon dark = theme->icon(QStringLiteral("undo"));
    const QColor lightText = QColor::fromString(QThemePalette::light().COLOR_TEXT_1);
    const QColor darkText = QColor::fromString(QThemePalette::dark().COLOR_TEXT_1);
    QVERIFY(inkOf(light, lightText).allInColour);
    QVERIFY(inkOf(dark, darkText).allInColour);
    // Shows that the earlier icon was not recoloured by the switch. It also needs at least one
    // opaque pixel to hold, so a blank icon fails here.
    QVERIFY(!inkOf(light, darkText).allInColour);
}

void TestTheme::instanceIfExistsNeverMakesATheme()
{
    QTheme *theme = QTheme::instance();
    QCOMPARE(QTheme::instanceIfExists(), theme);
    QPointer<QTheme> guard = theme;
    delete theme;
    QVERIFY(!guard);
    QCOMPARE(QTheme::instanceIfExists(), nullptr);
    // Asked twice, so that a first call which created a theme as a side effect would be caught.
    QCOMPARE(QTheme::instanceIfExists(), nullptr);
    QTheme *again = QTheme::instance();
    QVERIFY(again);
    QCOMPARE(QTheme::instanceIfExists(), again);
}

void TestTheme::bindingConnectsAtMostOnce()
{
    QObject context;
    QStringList shown;
    QIcon last;
    int sets = 0;
    QTheme *theme = QTheme::instance();
    // receivers() is protected; a member pointer named through a subclass reaches it.
    struct Access : QObject
    {
        using QObject::receivers;
    };
    // The using declaration makes the pointer's type that of a QObject member, so it applies to
    // the theme without a cast.
    const auto receivers = [theme] { return (theme->*(&Access::receivers))(SIGNAL(changed())); };
    const int before = receivers();
    {
        NamedIconBinding binding(&context, [&](const QIcon &icon) {
            last = icon;
            ++sets;
        });
        QVERIFY(binding.namedIcon().isNull());
        // A null name throws before anything happens: no icon is set and no connection is made. An
        // empty but non-null name is accepted further down.
        QVERIFY_THROWS_EXCEPTION(TypeError, binding.setNamedIcon(QString()));
        QCOMPARE(sets, 0);
        QCOMPARE(receivers(), before);
        binding.setNamedIcon(QStringLiteral("undo"));
        binding.setNamedIcon(QStringLiteral("redo"));
        // The second name reuses the first connection, while each call sets an icon at once, hence
        // two sets.
        QCOMPARE(receivers(), before + 1);
        QCOMPARE(sets, 2);
        theme->setDark(true);
        QCOMPARE(sets, 3);
        QVERIFY(inkOf(last, QColor::fromString(theme->palette().COLOR_TEXT_1)).allInColour);

        // Passing false drops the connection but still sets the icon once, taking the count from 3
        // to 4.
        binding.setNamedIcon(QStringLiteral("redo"), false);
        QCOMPARE(receivers(), before);
        QVERIFY(!binding.followsTheme());
        theme->setDark(false);
        QCOMPARE(sets, 4); // only the set of the unthemed call

        binding.setNamedIcon(QStringLiteral(""));
        QCOMPARE(sets, 5);
        QVERIFY(last.isNull());
        QCOMPARE(receivers(), before + 1);
        theme->setDark(true);
        QCOMPARE(sets, 5); // an empty name is not re-applied
    }
    QCOMPARE(receivers(), before);

    // Clean-up after the theme is gone touches nothing.
    auto *binding = new NamedIconBinding(&context, [](const QIcon &) {});
    binding->setNamedIcon(QStringLiteral("cut"));
    delete QTheme::instance();
    delete binding;
    // Also proves that the binding's destructor did not bring a new theme into being.
    QVERIFY(!QTheme::instanceIfExists());
}

// The last column counts changed signals over both steps. For "light palette, dark chosen" the
// choice emits one and the later palette switch is ignored, giving 1; with light chosen neither
// step changes anything, giving 0.
void TestTheme::followsTheApplicationPaletteUntilTheHostChooses_data()
{
    QTest::addColumn<bool>("darkAtStart");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("darkAfter");
    QTest::addColumn<int>("changes");
    // The palette is switched to the other one after the choice.
    QTest::addRow("light palette, no choice") << false << "" << true << 1;
    QTest::addRow("dark palette, no choice") << true << "" << false << 1;
    QTest::addRow("light palette, light chosen") << false << "light" << false << 0;
    QTest::addRow("light palette, dark chosen") << false << "dark" << true << 1;
    QTest::addRow("dark palette, dark chosen") << true << "dark" << true << 0;
    QTest::addRow("dark palette, light chosen") << true << "light" << false << 1;
}

void TestTheme::followsTheApplicationPaletteUntilTheHostChooses()
{
    QFETCH(bool, darkAtStart);
    QFETCH(QString, choice);
    QFETCH(bool, darkAfter);
    QFETCH(int, changes);
    const QPalette light = QApplication::palette();
    // Runs on early returns from failed checks too, so the altered palette and style sheet don't
    // leak into later rows.
    const auto restore = qScopeGuard([&light] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(light);
    });
    delete QTheme::instanceIfExists(); // the earlier tests chose
    if (darkAtStart)
        QApplication::setPalette(darkDesktopPalette());
    QTheme *theme = QTheme::instance();
    QCOMPARE(theme->isDark(), darkAtStart);
    // Attached after the theme exists, so only changes from the steps below are counted.
    QSignalSpy changed(theme, &QTheme::changed);
    // A style sheet is not the palette: it leaves the theme to the host.
    qApp->setStyleSheet(QStringLiteral("QWidget { background-color: #ffffff; color: #000000; }"));
    QCOMPARE(theme->isDark(), darkAtStart);
    if (!choice.isEmpty())
        theme->setDark(choice == QLatin1String("dark"));
    QApplication::setPalette(darkAtStart ? light : darkDesktopPalette());
    QCOMPARE(theme->isDark(), darkAfter);
    QCOMPARE(changed.count(), changes);
    QVERIFY(inkOf(theme->icon(QStringLiteral("undo")), QColor::fromString(theme->palette().COLOR_TEXT_1))
                .allInColour);
}

// Supplies the application object that palettes and pixmaps need.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
