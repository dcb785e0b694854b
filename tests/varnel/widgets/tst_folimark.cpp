// The tab, the strip's current index through insertion and removal, the bar's
// forwarders, hit test and wheel routing, and the tab widget's pages and signals.
// Pointer handling and dropping tabs are in tst_folimark_drag.

#include "folimarktesting.h"

#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/theme.h"
#include "varnel/gui/theme_p.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/tooltip.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

using namespace varnel;
using namespace folimarktesting;

namespace {

// What a tab's close button shows: "closeSmall", "closeSmallHovered" (the theme's
// glyphs, in the button's text colour), "none", or "other".
QString iconName(const QGadgetkey *button)
{
    // The order of the tests matters: a null icon is reported as "none" before any rendering, and
    // what matches neither glyph ends as "other", so a wrong icon fails a comparison by name
    // instead of passing unnoticed.
    const QIcon icon = button->icon();
    if (icon.isNull())
        return QStringLiteral("none");
    // The ink comes from the button's own palette, so the expected glyph is built in the colour
    // the button has now. The same helper therefore works under the light and the dark theme.
    const QColor ink = button->palette().color(QPalette::ButtonText);
    for (const char *name : {"closeSmall", "closeSmallHovered"}) {
        // QIcon has no equality operator, so both icons are rendered and their images compared.
        if (imageOf(icon) == imageOf(detail::themeIconIn(QLatin1String(name), ink)))
            return QLatin1String(name);
    }
    return QStringLiteral("other");
}

QIcon solidIcon(const QColor &color)
{
    // QIcon does not scale a pixmap up when it paints. The source has to be at least as large as
    // the icon square under test, or the corner pixels of that square would not be filled.
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Flips the theme relative to its present state, so two calls bring it back. A test may stop after
// one call, because cleanup() sets the light theme again.
void switchTheme()
{
    QTheme::instance()->setDark(!QTheme::instance()->isDark());
}

// Delivers the event synchronously through sendEvent(), so hover state can be checked on the next
// line without moving a real pointer. Sending it to the close button does not also send an enter
// event to the tab around it.
void sendEnter(QWidget *widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(widget->mapToGlobal(QPoint(1, 1))));
    QApplication::sendEvent(widget, &enter);
}

// A leave event concerns just the widget it is sent to. Tests that mean "left the button but still
// on the tab" send it to the button alone, and "left the tab" needs one sent to the tab.
void sendLeave(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// Records the wheel events that reach a scroll bar.
class WheelRecorder : public QObject
{
public:
    // The deltas are copied because an event the bar makes itself may be gone once delivery ends.
    // The pointer is kept for comparing addresses and must not be dereferenced later.
    struct Received
    {
        const QWheelEvent *event;
        QPoint pixelDelta;
        QPoint angleDelta;
    };
    // The recorder is not a child of the scroll bar. Qt drops an event filter when the filter
    // object is destroyed, so a recorder on the test's stack may go before or after its target.
    explicit WheelRecorder(QObject *target) { target->installEventFilter(this); }
    QList<Received> received;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            received << Received {wheel, wheel->pixelDelta(), wheel->angleDelta()};
            // Returning true stops the event here, so the scroll bar never handles it and its
            // value stays put while the routing is checked.
            return true;
        }
        // Other events pass on, so the scroll bar keeps working for layout, ranges and painting.
        return false;
    }
};

// Counts the Show events that reach a widget, whose child it is.
class ShowCounter : public QObject
{
public:
    // Being a child, the counter is deleted together with the widget. The int belongs to the
    // caller and has to outlive the widget, since a late Show event would still write to it.
    ShowCounter(QWidget *widget, int *shows)
        : QObject(widget)
        , _shows(shows)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        *_shows += event->type() == QEvent::Show;
        // The event is counted but not consumed, so the widget shows just as it would without the
        // counter.
        return false;
    }

private:
    int *_shows;
};

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data fills the rows for the slot of the same name, which then runs once for each row and reads
// its values with QFETCH.
class TestFolimark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also when a check failed and
    // returned early. Without it, one failure under the dark theme would change the images and
    // colours seen by later tests.
    void cleanup() { QTheme::instance()->setDark(false); }

    // Tab
    void tabGeometryFollowsTheFont_data();
    void tabGeometryFollowsTheFont();
    void tabMirrorsWithTheLayout_data();
    void tabMirrorsWithTheLayout();
    void closeButtonIcons_data();
    void closeButtonIcons();
    void namedIconFollowsTheThemeOnce();
    void themeSwitchWhileShown_data();
    void themeSwitchWhileShown();
    void unthemedAndEmptyNamedIcons();
    void tabTextAndCloseability();
    void closeButtonRequestsClosing();
    void styleSheetsSelectTheClasses();

    // Strip and bar
    void newBar();
    void setCurrentIndexBounds_data();
    void setCurrentIndexBounds();
    void insertionShiftsTheCurrentIndexSilently_data();
    void insertionShiftsTheCurrentIndexSilently();
    void removalRules_data();
    void removalRules();
    void removedTabIsLeftAlone();
    void stripMisuse();
    void addAndInsertTab();
    void forwardersRefuseBadIndexes();
    void stripGrowsToTheTallestTab();
    void tabAtAfterScrolling();
    void wheelRouting_data();
    void wheelRouting();
    void verticalWheelScrollsSidewaysWhateverTheStyle_data();
    void verticalWheelScrollsSidewaysWhateverTheStyle();

    // Tab widget
    void newTabWidget();
    void addInsertAndRemoveSignals();
    void removalTable_data();
    void removalTable();
    void clearRemovesFromTheLast_data();
    void clearRemovesFromTheLast();
    void removedPageIsKept();
    void setCurrentIndexAndWidget();
    void pageFollowsTheBarWhenAHostClosesATab();
    void tabsFollowPagesWhateverTheHostDoes_data();
    void tabsFollowPagesWhateverTheHostDoes();
    void tabWidgetCannotBeItsOwnPage();
    void moveWidgetFollowsTheBar();
    void contextMenuOverTabs();
    void contextMenuNamesTheTabAfterTheHostsSlots_data();
    void contextMenuNamesTheTabAfterTheHostsSlots();
    void cornerWidgets();
    void tabsClosable();
    void closeRequestReachesTheHost();
    void manyAddsAndRemoves_data();
    void manyAddsAndRemoves();
    void onlyTheCurrentTabShowsSelected();
    void tabRemovedBeforeItShowsNeverShows();
};

// ---------------------------------------------------------------------------
// Tab

void TestFolimark::tabGeometryFollowsTheFont_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("10 px") << 10;
    QTest::newRow("13 px") << 13;
    QTest::newRow("16 px") << 16;
    QTest::newRow("21 px") << 21;
}

// Derives the tab's geometry from one figure, the font height h, and then checks it twice: in the
// size and margins the tab reports, and in the pixels it paints. With h = 17 the tab is 34 high,
// the icon square covers rows 9 to 25 and the underline rows 30 to 33.
void TestFolimark::tabGeometryFollowsTheFont()
{
    QFETCH(int, pixelSize);
    QWidget holder;
    QFont font = holder.font();
    font.setPixelSize(pixelSize);
    // The font is set on the parent before the tab exists, so the tab starts with it by
    // inheritance and has to size itself from it while it is being built.
    holder.setFont(font);
    auto *tab = new Tab(QStringLiteral("A"), &holder);
    const int h = QFontMetrics(font).height();
    // Equal minimum, maximum and actual heights mean the height is fixed: a layout can neither
    // stretch nor squeeze the tab.
    QCOMPARE(tab->height(), 2 * h);
    QCOMPARE(tab->minimumHeight(), 2 * h);
    QCOMPARE(tab->maximumHeight(), 2 * h);
    // The left margin keeps room for the painted icon: the padding, a square as wide as the font
    // is high, and a small space before the text. Changing the place where the icon is painted
    // means changing this margin too.
    QCOMPARE(tab->layout()->contentsMargins(),
             QMargins(Q_PADDING_MEDIUM + h + Q_SPACING_EXTREME_SMALL, 0, Q_PADDING_SMALL, 0));

    // The icon square and the underline, painted in colours of their own.
    QPalette palette = tab->palette();
    // The underline takes its colour from the palette's Highlight role. Pure green for it and pure
    // red for the icon let a single pixel tell which of the two was painted there.
    palette.setColor(QPalette::Highlight, QColor(0, 255, 0));
    tab->setPalette(palette);
    tab->setIcon(solidIcon(Qt::red));
    tab->setSelected(true);
    // A fixed width of 200 makes x = 0, 100 and 199 the left end, the middle and the right end of
    // the underline.
    tab->resize(200, tab->height());
    const QImage image = tab->grab().toImage();
    const int H = tab->height();
    // Two integer divisions, not (H - h) / 2: for an odd h they can differ by one pixel. With H =
    // 34 and h = 17 this gives 17 - 8 = 9, while the other form gives 8.
    const int iconTop = H / 2 - h / 2;
    const int bar = h / 4;
    auto isRed = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); };
    auto isGreen = [&](int x, int y) { return image.pixelColor(x, y) == QColor(0, 255, 0); };
    // Two opposite corners inside the square and one pixel beyond its left, right and upper sides
    // pin the icon down to the pixel.
    QVERIFY(isRed(Q_PADDING_MEDIUM, iconTop));
    QVERIFY(isRed(Q_PADDING_MEDIUM + h - 1, iconTop + h - 1));
    QVERIFY(!isRed(Q_PADDING_MEDIUM - 1, iconTop + h / 2));
    QVERIFY(!isRed(Q_PADDING_MEDIUM + h, iconTop + h / 2));
    QVERIFY(!isRed(Q_PADDING_MEDIUM + h / 2, iconTop - 1));
    // The underline fills the last h / 4 rows across the full width: its first row is H - bar, and
    // the row just above must not be green.
    for (int x : {0, 100, 199}) {
        QVERIFY(isGreen(x, H - 1));
        QVERIFY(isGreen(x, H - bar));
        QVERIFY(!isGreen(x, H - bar - 1));
    }

    // Deselecting and a null icon must clear what was painted before, so the same spots are looked
    // at again.
    tab->setSelected(false);
    tab->setIcon(QIcon());
    const QImage plain = tab->grab().toImage();
    QVERIFY(plain.pixelColor(100, H - 1) != QColor(0, 255, 0));
    QVERIFY(plain.pixelColor(Q_PADDING_MEDIUM + h / 2, iconTop + h / 2) != QColor(Qt::red));
}

void TestFolimark::tabMirrorsWithTheLayout_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("later");
    QTest::newRow("left to right") << Qt::LeftToRight << false;
    QTest::newRow("right to left") << Qt::RightToLeft << false;
    // This row sets the direction after the tab has been shown and laid out left to right, so it
    // needs the tab to react to the change and not just to read the direction when it is built.
    QTest::newRow("right to left, set once shown") << Qt::RightToLeft << true;
}

// The icon stands at the tab's leading edge, beside its text, and the close button
// at the trailing end, as the layout lays the text and the button out: under right
// to left the icon is at the right.
void TestFolimark::tabMirrorsWithTheLayout()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, later);
    QWidget holder;
    // The direction is set on the parent and reaches the tab by inheritance, as it would from a
    // host window.
    if (!later)
        holder.setLayoutDirection(direction);
    auto *tab = new Tab(QStringLiteral("History"), &holder);
    tab->setIcon(solidIcon(Qt::red));
    tab->setSelected(true);
    tab->resize(200, tab->height());
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder, testlimits::waitMs));
    if (later)
        holder.setLayoutDirection(direction);
    QCoreApplication::processEvents();
    const QImage image = tab->grab().toImage();
    // The icon is located by its pixels: each pure red pixel is united into one bounding
    // rectangle. No other part of the tab may be pure red, or the rectangle would grow past the
    // icon.
    QRect icon;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(Qt::red))
                icon |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!icon.isEmpty());
    const QRect label = tab->findChild<QLabel *>()->geometry();
    const QRect close = tab->findChild<QGadgetkey *>()->geometry();
    const bool rtl = direction == Qt::RightToLeft;
    // Each line compares with rtl or its negation, so it proves that the order holds in one
    // direction and does not hold in the other.
    QCOMPARE(icon.left() > label.right(), rtl);
    QCOMPARE(icon.right() < label.left(), !rtl);
    QCOMPARE(close.left() > label.right(), !rtl);
    QVERIFY(!icon.intersects(close));
    // Measures the padding from the leading edge. In a tab 200 wide with a padding of 8, the icon
    // starts at x = 8 left to right and ends at x = 191 right to left, as 200 - 1 - 191 = 8.
    QCOMPARE(rtl ? tab->width() - 1 - icon.right() : icon.left(), Q_PADDING_MEDIUM);
}

void TestFolimark::closeButtonIcons_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("new tab") << QStringList() << "none";
    QTest::newRow("selected") << QStringList {"select"} << "closeSmall";
    QTest::newRow("selected again") << QStringList {"select", "select"} << "closeSmall";
    QTest::newRow("deselected") << QStringList {"select", "deselect"} << "none";
    QTest::newRow("enter button, unselected") << QStringList {"enterButton"} << "closeSmallHovered";
    QTest::newRow("enter button, selected") << QStringList {"select", "enterButton"} << "closeSmallHovered";
    // Leaving the button shows the plain glyph even on an unselected tab, because the pointer is
    // then taken to be still over the tab. It goes when the tab itself is left, as the row for
    // that shows.
    QTest::newRow("leave button, unselected") << QStringList {"enterButton", "leaveButton"} << "closeSmall";
    QTest::newRow("leave button, selected")
        << QStringList {"select", "enterButton", "leaveButton"} << "closeSmall";
    QTest::newRow("leave tab, unselected")
        << QStringList {"enterButton", "leaveButton", "leaveTab"} << "none";
    // Here the tab is left without a leave event for the button first. The hovered glyph must
    // still fall back to the plain one, since the tab is selected.
    QTest::newRow("leave tab, selected") << QStringList {"select", "enterButton", "leaveTab"} << "closeSmall";
}

// Plays the row's steps on one tab and looks at the glyph after the last. The resting state is no
// glyph when unselected and the plain one when selected; hovering the button overrides both.
void TestFolimark::closeButtonIcons()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    Tab tab(QStringLiteral("A"));
    QGadgetkey *button = closeButtonOf(&tab);
    QVERIFY(button);
    for (const QString &step : steps) {
        if (step == QLatin1String("select"))
            tab.setSelected(true);
        else if (step == QLatin1String("deselect"))
            tab.setSelected(false);
        else if (step == QLatin1String("enterButton"))
            sendEnter(button);
        else if (step == QLatin1String("leaveButton"))
            sendLeave(button);
        else if (step == QLatin1String("leaveTab"))
            sendLeave(&tab);
    }
    QCOMPARE(iconName(button), expected);
    // Hovering must not alter the selected flag. Counting works for these rows because a
    // "deselect" only ever follows a single "select": two selects and no deselect give 2 > 0, one
    // of each gives 1 > 1, which is false.
    QCOMPARE(tab.isSelected(),
             steps.count(QStringLiteral("select")) > steps.count(QStringLiteral("deselect")));
}

void TestFolimark::namedIconFollowsTheThemeOnce()
{
    // The count of receivers on the theme is taken before and after building the tab, because
    // building may add links of its own. The later checks are relative to these two figures.
    const int before = themeReceivers();
    auto tab = std::make_unique<Tab>(QStringLiteral("A"));
    const int built = themeReceivers();
    tab->setNamedIcon(QStringLiteral("copy"));
    tab->setNamedIcon(QStringLiteral("history"));
    // Two named icons were set but one link was added: the second call must replace the link of
    // the first, or each theme change would set the icon twice and could bring back the older
    // name.
    QCOMPARE(themeReceivers(), built + 1);
    QCOMPARE(imageOf(tab->icon()), imageOf(QTheme::instance()->icon(QStringLiteral("history"))));

    // setIcon() lasts until the next theme change, which puts the named icon back.
    tab->setIcon(solidIcon(Qt::red));
    QCOMPARE(imageOf(tab->icon()), imageOf(solidIcon(Qt::red)));
    switchTheme();
    QCOMPARE(imageOf(tab->icon()), imageOf(QTheme::instance()->icon(QStringLiteral("history"))));

    // The close button's glyph takes the button's own colours, whatever the theme.
    tab->setSelected(true);
    QCOMPARE(iconName(closeButtonOf(tab.get())), QStringLiteral("closeSmall"));
    switchTheme();
    QCOMPARE(iconName(closeButtonOf(tab.get())), QStringLiteral("closeSmall"));

    tab.reset();
    // Destroying the tab has to drop its links to the theme, which lives on after it.
    QCOMPARE(themeReceivers(), before);
}

void TestFolimark::themeSwitchWhileShown_data()
{
    QTest::addColumn<int>("hovered"); // the tab whose close button has the pointer; -1 for none
    QTest::addColumn<bool>("backOnTab"); // the pointer then left the button for its tab
    QTest::newRow("a tab selected, nothing hovered") << -1 << false;
    QTest::newRow("the selected tab's button hovered") << 1 << false;
    QTest::newRow("another tab's button hovered") << 2 << false;
    QTest::newRow("back on another tab from its button") << 2 << true;
    QTest::newRow("back on the selected tab from its button") << 1 << true;
}

// A theme switch while the tabs are shown ends as tabs built under the new theme:
// the same close and named icons, the same image.
void TestFolimark::themeSwitchWhileShown()
{
    QFETCH(int, hovered);
    QFETCH(bool, backOnTab);
    // Both tab widgets are built by the same steps, so the moment of the theme switch is the one
    // difference between them. It returns false instead of using QVERIFY, whose plain return would
    // not compile in a lambda that returns bool.
    const auto build = [&](QFolimark &tabs) {
        addPages(&tabs, 3);
        tabs.setTabNamedIcon(0, QStringLiteral("history"));
        tabs.setCurrentIndex(1);
        tabs.resize(360, 160);
        if (!showLaidOut(&tabs))
            return false;
        if (hovered >= 0) {
            QGadgetkey *button = closeButtonOf(tabAt(barOf(&tabs), hovered));
            // The hover is a synthetic event, so both widgets can have a hovered button at once,
            // which a real pointer could not do.
            sendEnter(button);
            if (backOnTab)
                sendLeave(button);
        }
        return true;
    };
    // Puts text, geometry, selected flag and glyph name of each tab into a line of text, so a
    // failed comparison prints what differs. The images are compared separately, as the glyph's
    // name says nothing about the other icon.
    const auto figures = [](QFolimark &tabs) {
        QStringList figures;
        for (int i = 0; i < tabs.count(); ++i) {
            Tab *tab = tabAt(barOf(&tabs), i);
            const QRect r = tab->geometry();
            figures << QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                           .arg(tab->text())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(tab->isSelected())
                           .arg(iconName(closeButtonOf(tab)));
        }
        return figures;
    };
    const auto images = [](QFolimark &tabs) {
        QList<QImage> images;
        for (int i = 0; i < tabs.count(); ++i) {
            Tab *tab = tabAt(barOf(&tabs), i);
            images << imageOf(tab->icon()) << imageOf(closeButtonOf(tab)->icon());
        }
        return images;
    };

    QFolimark live;
    QVERIFY(build(live));
    // The first widget is built under the light theme and switched while shown; the second is
    // built when the theme is already dark. Equal results mean the switch left nothing of the old
    // theme behind.
    QTheme::instance()->setDark(true);

    QFolimark fresh;
    QVERIFY(build(fresh));

    QCOMPARE(figures(live), figures(fresh));
    QCOMPARE(images(live), images(fresh));
    QCOMPARE(live.grab().toImage(), fresh.grab().toImage());
    QTheme::instance()->setDark(false);
}

void TestFolimark::unthemedAndEmptyNamedIcons()
{
    Tab tab(QStringLiteral("A"));
    const int before = themeReceivers();
    tab.setNamedIcon(QStringLiteral("copy"));
    // Passing false sets the icon without following the theme and also removes the link the first
    // call made, so the receiver count is back where it started and the switch below leaves the
    // image alone.
    tab.setNamedIcon(QStringLiteral("copy"), false);
    QCOMPARE(themeReceivers(), before);
    const QImage kept = imageOf(tab.icon());
    switchTheme();
    QCOMPARE(imageOf(tab.icon()), kept);

    // The empty name is set once and connects, but is never set again.
    tab.setNamedIcon(QString(QLatin1String("")));
    QCOMPARE(themeReceivers(), before + 1);
    tab.setIcon(solidIcon(Qt::red));
    switchTheme();
    QCOMPARE(imageOf(tab.icon()), imageOf(solidIcon(Qt::red)));

    // A null name is refused before anything is changed: the icon set just above is still there
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(TypeError, tab.setNamedIcon(QString()));
    QCOMPARE(imageOf(tab.icon()), imageOf(solidIcon(Qt::red)));
}

void TestFolimark::tabTextAndCloseability()
{
    // A null title is refused both by the constructor and by setText(), and a refused setText()
    // keeps the old title.
    QVERIFY_THROWS_EXCEPTION(TypeError, Tab {QString()});
    Tab tab(QStringLiteral(""));
    QCOMPARE(tab.text(), QString());
    tab.setText(QStringLiteral("A longer title"));
    QCOMPARE(tab.findChild<QLabel *>()->text(), QStringLiteral("A longer title"));
    QVERIFY_THROWS_EXCEPTION(TypeError, tab.setText(QString()));
    QCOMPARE(tab.text(), QStringLiteral("A longer title"));

    // isVisible() is true only when the parents are shown too, so the tab has to be on screen
    // before the button's visibility means anything.
    QVERIFY(showLaidOut(&tab));
    QGadgetkey *button = closeButtonOf(&tab);
    QVERIFY(tab.isCloseable());
    QVERIFY(button->isVisible());
    const int wide = tab.width();
    tab.setCloseable(false);
    QVERIFY(!tab.isCloseable());
    QVERIFY(!button->isVisible());
    QVERIFY(!button->isEnabled());
    // The width follows the button at once, with no pass through the event loop between the calls,
    // and returns to exactly the old value when the button comes back.
    QVERIFY(tab.width() < wide);
    tab.setCloseable(true);
    QVERIFY(tab.isCloseable());
    QVERIFY(button->isVisible());
    QCOMPARE(tab.width(), wide);

    // The tab's tool tip shows below its left edge.
    auto *filter = tab.findChild<QToolTipFilter *>();
    QVERIFY(filter);
    QCOMPARE(filter->widget(), &tab);
    QCOMPARE(filter->position(), QToolTipPosition::BottomLeft);
}

void TestFolimark::closeButtonRequestsClosing()
{
    Tab tab(QStringLiteral("A"));
    QSignalSpy spy(&tab, &Tab::closeRequest);
    // The tab only announces that closing was asked for, once per click. Removing it is left to
    // whoever listens, so the tab is still intact afterwards.
    closeButtonOf(&tab)->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(tab.text(), QStringLiteral("A"));
}

void TestFolimark::styleSheetsSelectTheClasses()
{
    QFolimark tabs;
    // In a style sheet a namespace's "::" is written "--". The rule matches only if each class in
    // the chain carries its own meta-object name and the widgets are nested in this order, from
    // tab widget to label.
    tabs.setStyleSheet(
        QStringLiteral("varnel--QFolimark varnel--QTabBarEx varnel--TabStrip varnel--Tab QLabel "
                       "{ color: #123456; }"));
    addPages(&tabs, 1);
    QVERIFY(showLaidOut(&tabs));
    auto *label = tabAt(barOf(&tabs), 0)->findChild<QLabel *>();
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
}

// ---------------------------------------------------------------------------
// Strip and bar

void TestFolimark::newBar()
{
    // The starting state a host can rely on: no current tab is -1, a hit test on an empty bar is
    // -1 instead of an error, and the strip already has its least height with no tab in it.
    QTabBarEx bar;
    TabStrip *strip = stripOf(&bar);
    QVERIFY(strip);
    QCOMPARE(strip->height(), 33);
    QCOMPARE(bar.height(), 33);
    QCOMPARE(bar.count(), 0);
    QCOMPARE(bar.currentIndex(), -1);
    QCOMPARE(bar.tabAt(QPoint(0, 0)), -1);
    QCOMPARE(bar.tabAt(QPoint(5, 10)), -1);
    QCOMPARE(bar.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(strip->acceptDrops());
    QVERIFY(placeHolderOf(strip)->isHidden());
}

void TestFolimark::setCurrentIndexBounds_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<int>("current");
    // Three tabs allow -1 to 2. So 5 becomes 2, and -7 becomes -1, which means that no tab is
    // current; each is a change and is announced with the bounded value.
    QTest::newRow("past the end, then below -1")
        << 3 << QList<int> {5, -7} << QStringList {"current:2", "current:-1"} << -1;
    QTest::newRow("the current index again") << 3 << QList<int> {0} << QStringList() << 0;
    // 99 is bounded to 2 before it is compared with the current index, so the second call changes
    // nothing and stays silent.
    QTest::newRow("a bounded index equal to the current one")
        << 3 << QList<int> {2, 99} << QStringList {"current:2"} << 2;
    // With no tabs the lower and the upper bound are both -1, so any index ends there without a
    // signal.
    QTest::newRow("empty strip") << 0 << QList<int> {0, 4, -3} << QStringList() << -1;
    QTest::newRow("back from none") << 2 << QList<int> {-1, 1} << QStringList {"current:-1", "current:1"}
                                    << 1;
}

void TestFolimark::setCurrentIndexBounds()
{
    QFETCH(int, tabs);
    QFETCH(QList<int>, indexes);
    QFETCH(QStringList, expectedSignals);
    QFETCH(int, current);
    QTabBarEx bar;
    addTabs(&bar, tabs);
    // The log is attached after the tabs were added, because the first tab becomes current and
    // would otherwise put a "current:0" in front of what the row expects.
    BarLog log(&bar);
    for (int index : indexes)
        bar.setCurrentIndex(index);
    QCOMPARE(log, expectedSignals);
    QCOMPARE(bar.currentIndex(), current);
    // The flags on the tabs have to agree with the index: exactly one selected tab, or none at all
    // for -1.
    QCOMPARE(selectedIndexes(&bar), current >= 0 ? QList<int> {current} : QList<int>());
}

void TestFolimark::insertionShiftsTheCurrentIndexSilently_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("current");
    QTest::newRow("before the current tab") << 0 << 3;
    // Inserting at the current index pushes the current tab right, so it counts as "before". With
    // tabs A to D and C current at 2, inserting at 2 gives index 3, while inserting at 3 leaves it
    // at 2.
    QTest::newRow("at the current tab") << 2 << 3;
    QTest::newRow("after the current tab") << 3 << 2;
    QTest::newRow("at the end") << 4 << 2;
}

void TestFolimark::insertionShiftsTheCurrentIndexSilently()
{
    QFETCH(int, at);
    QFETCH(int, current);
    QTabBarEx bar;
    addTabs(&bar, 4);
    bar.setCurrentIndex(2);
    BarLog log(&bar);
    QCOMPARE(bar.insertTab(at, QStringLiteral("new")), at);
    // No signal, though the index may have changed: the same tab is still current and just stands
    // elsewhere. Code that keeps the number from the last signal has to read currentIndex() again
    // after an insertion.
    QCOMPARE(log, QStringList());
    QCOMPARE(bar.currentIndex(), current);
    QCOMPARE(selectedIndexes(&bar), QList<int> {current});
    QCOMPARE(bar.tabText(current), QStringLiteral("C"));
}

void TestFolimark::removalRules_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<int>("after");
    QTest::newRow("the current last tab") << 5 << 4 << 4 << QStringList {"current:3"} << 3;
    // The index stays 1 but a different tab now stands there, so the change is announced all the
    // same. A signal may therefore carry the index that was already current.
    QTest::newRow("the current middle tab") << 5 << 1 << 1 << QStringList {"current:1"} << 1;
    // Unlike an insertion, a removal in front of the current tab is announced, although the same
    // tab stays current: 3 becomes 2.
    QTest::newRow("before the current tab") << 5 << 3 << 0 << QStringList {"current:2"} << 2;
    QTest::newRow("after the current tab") << 5 << 3 << 4 << QStringList() << 3;
    QTest::newRow("the only tab, current") << 1 << 0 << 0 << QStringList {"current:-1"} << -1;
    // With no current tab a removal must not pick one, and emptying the strip is silent because
    // the index was -1 already.
    QTest::newRow("the only tab, none current") << 1 << -1 << 0 << QStringList() << -1;
    QTest::newRow("none current") << 3 << -1 << 1 << QStringList() << -1;
}

void TestFolimark::removalRules()
{
    QFETCH(int, tabs);
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(QStringList, expectedSignals);
    QFETCH(int, after);
    QTabBarEx bar;
    addTabs(&bar, tabs);
    bar.setCurrentIndex(current);
    BarLog log(&bar);
    stripOf(&bar)->removeAt(removed);
    QCOMPARE(log, expectedSignals);
    QCOMPARE(bar.currentIndex(), after);
    QCOMPARE(bar.count(), tabs - 1);
    QCOMPARE(selectedIndexes(&bar), after >= 0 ? QList<int> {after} : QList<int>());
}

void TestFolimark::removedTabIsLeftAlone()
{
    QTabBarEx bar;
    addTabs(&bar, 3);
    TabStrip *strip = stripOf(&bar);
    Tab *tab = tabAt(&bar, 1);
    // removeWidget() gives the tab back without a parent, so the caller owns it from here on. The
    // unique_ptr takes it at once and the checks that may fail come after that.
    strip->removeWidget(tab);
    std::unique_ptr<Tab> removed(tab);
    QVERIFY(!removed->parent());
    QCOMPARE(rowTexts(&bar), (QStringList {"A", "C"}));

    BarLog log(&bar);
    // A press or a close click on the removed tab must no longer reach the bar: a link left behind
    // would select or close something by a tab that is not in the row.
    sendMouse(removed.get(), QEvent::MouseButtonPress, QPoint(3, 3));
    closeButtonOf(removed.get())->click();
    QCOMPARE(log, QStringList());
    QCOMPARE(bar.currentIndex(), 0);

    // Removing it again, or a tab of another strip, changes nothing.
    QTabBarEx other;
    addTabs(&other, 1);
    // A tab that is not in this strip is ignored without an error. A null pointer is treated
    // differently: stripMisuse() expects an AssertionError for it.
    strip->removeWidget(removed.get());
    strip->removeWidget(tabAt(&other, 0));
    QCOMPARE(log, QStringList());
    QCOMPARE(bar.count(), 2);
    QCOMPARE(other.count(), 1);

    // ... and it can join a strip again.
    strip->insertWidget(0, removed.release());
    QCOMPARE(rowTexts(&bar), (QStringList {"B", "A", "C"}));
    // The tab goes in at 0, where the current tab A stands, so the current index moves silently
    // from 0 to 1.
    QCOMPARE(bar.currentIndex(), 1);
}

void TestFolimark::stripMisuse()
{
    QTabBarEx bar;
    addTabs(&bar, 2);
    TabStrip *strip = stripOf(&bar);
    BarLog log(&bar);
    // removeAt() uses two error types: an AssertionError for an index past the end and an
    // IndexError for a negative one. A caller that catches just one of them misses the other.
    QVERIFY_THROWS_EXCEPTION(AssertionError, strip->removeAt(2));
    QVERIFY_THROWS_EXCEPTION(IndexError, strip->removeAt(-1));
    QVERIFY_THROWS_EXCEPTION(IndexError, strip->widgetAt(2));
    QVERIFY_THROWS_EXCEPTION(IndexError, strip->widgetAt(-1));
    QVERIFY_THROWS_EXCEPTION(AssertionError, strip->insertWidget(0, nullptr));
    QVERIFY_THROWS_EXCEPTION(AssertionError, strip->removeWidget(nullptr));
    auto tab = std::make_unique<Tab>(QStringLiteral("X"));
    // With two tabs the valid places are 0 to 2, where 2 appends. An index refused here must leave
    // the tab without a parent, or the unique_ptr and the strip would both own it.
    QVERIFY_THROWS_EXCEPTION(IndexError, strip->insertWidget(3, tab.get()));
    QVERIFY_THROWS_EXCEPTION(IndexError, strip->insertWidget(-1, tab.get()));
    QVERIFY(!tab->parent());
    QVERIFY_THROWS_EXCEPTION(TypeError, TabStrip {nullptr});
    QCOMPARE(log, QStringList());
    QCOMPARE(rowTexts(&bar), (QStringList {"A", "B"}));
}

void TestFolimark::addAndInsertTab()
{
    QTabBarEx bar;
    BarLog log(&bar);
    QCOMPARE(bar.addTab(QStringLiteral("A")), 0);
    QCOMPARE(log, QStringList {"current:0"});
    // A tab from addTab() has a tool tip duration of 0, while one from insertTab() keeps QWidget's
    // default of -1, as the check below shows.
    QCOMPARE(tabAt(&bar, 0)->toolTipDuration(), 0);
    QCOMPARE(bar.insertTab(0, QStringLiteral("B")), 0);
    // The first tab became current and was announced as 0. The insertion in front moves it to 1,
    // yet the log still holds that one entry.
    QCOMPARE(log, QStringList {"current:0"});
    QCOMPARE(bar.currentIndex(), 1);
    QCOMPARE(tabAt(&bar, 0)->toolTipDuration(), -1);

    // An empty name sets no named icon; a named icon wins over the icon.
    QCOMPARE(bar.addTab(QStringLiteral("C"), solidIcon(Qt::red), QString(QLatin1String(""))), 2);
    QCOMPARE(imageOf(bar.tabIcon(2)), imageOf(solidIcon(Qt::red)));
    const int before = themeReceivers();
    QCOMPARE(bar.addTab(QStringLiteral("D"), solidIcon(Qt::red), QStringLiteral("copy")), 3);
    QCOMPARE(imageOf(bar.tabIcon(3)), imageOf(QTheme::instance()->icon(QStringLiteral("copy"))));
    QCOMPARE(themeReceivers(), before + 1); // the named icon's link
    QVERIFY(bar.tabIcon(0).isNull());

    QCOMPARE(bar.tabToolTip(1), QString());
    bar.setTabToolTip(1, QStringLiteral("tip"));
    QCOMPARE(bar.tabToolTip(1), QStringLiteral("tip"));
    bar.setTabText(1, QStringLiteral("A2"));
    QCOMPARE(bar.tabText(1), QStringLiteral("A2"));
    bar.setTabNamedIcon(0, QStringLiteral("history"), false);
    QCOMPARE(imageOf(bar.tabIcon(0)), imageOf(QTheme::instance()->icon(QStringLiteral("history"))));
    bar.setTabIcon(0, QIcon());
    QVERIFY(bar.tabIcon(0).isNull());
    bar.setTabCloseable(2, false);
    QVERIFY(!bar.isTabCloseable(2));
    QVERIFY(bar.isTabCloseable(1));

    // A removed tab is gone from the row; the bar deletes it once back in the loop.
    QPointer<Tab> removed = tabAt(&bar, 3);
    bar.removeTab(3);
    QCOMPARE(bar.count(), 3);
    QVERIFY(removed);
    // Runs the pending deletions right here. Without a running event loop an object under
    // deleteLater() would otherwise stay alive to the end of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!removed);
}

// Each forwarder has to check its index before it changes anything, so the row and the log are the
// same after the whole list of refused calls. With three tabs the valid indexes are 0 to 2, and
// insertTab() also takes 3.
void TestFolimark::forwardersRefuseBadIndexes()
{
    QTabBarEx bar;
    addTabs(&bar, 3);
    BarLog log(&bar);
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.tabText(3));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.removeTab(-1));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabText(3, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.tabToolTip(-1));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabToolTip(5, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.tabIcon(3));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabIcon(3, QIcon()));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabNamedIcon(3, QStringLiteral("copy")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabCloseable(3, false));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.isTabCloseable(-2));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.insertTab(4, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.insertTab(-1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.addTab(QString()));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.setTabText(0, QString()));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.setTabToolTip(0, QString()));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.setTabNamedIcon(0, QString()));
    QCOMPARE(rowTexts(&bar), (QStringList {"A", "B", "C"}));
    QCOMPARE(log, QStringList());

    // setCurrentIndex() is the exception among the calls that take an index: it bounds the value
    // instead of throwing.
    bar.setCurrentIndex(99);
    QCOMPARE(bar.currentIndex(), 2);
}

void TestFolimark::stripGrowsToTheTallestTab()
{
    QTabBarEx bar;
    // The default font differs between systems and could make plain tabs higher than 33 by itself.
    // This font keeps them at or below it, so any growth seen later comes from the one large tab.
    bar.setFont(fontOfLowTabs(bar.font()));
    QFont font = bar.font();
    font.setPixelSize(18);
    addTabs(&bar, 1);
    QVERIFY(tabAt(&bar, 0)->height() <= 33);
    QCOMPARE(bar.height(), 33);

    // A tab with a larger font of its own grows the strip at once.
    bar.addTab(QStringLiteral("tall"));
    tabAt(&bar, 1)->setFont(font);
    const int tall = tabAt(&bar, 1)->height();
    QVERIFY(tall > 33);
    // The strip grows within setFont() itself, with no events processed in between, so a higher
    // tab is not cut off in the meantime.
    QCOMPARE(stripOf(&bar)->height(), tall);
    QCOMPARE(bar.height(), tall);

    // Back to the bar's font, it lets the strip shrink from the event loop.
    tabAt(&bar, 1)->setFont(QFont());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(stripOf(&bar)->height(), 33);
    QCOMPARE(bar.height(), 33);

    tabAt(&bar, 1)->setFont(font);
    QCOMPARE(bar.height(), tall);
    // Removing the tallest tab shrinks the strip at once, unlike the font change above, which
    // needs the posted events to run first.
    bar.removeTab(1);
    QCOMPARE(stripOf(&bar)->height(), 33);
    QCOMPARE(bar.height(), 33);
}

void TestFolimark::tabAtAfterScrolling()
{
    QTabBarEx bar;
    // Six tabs of 100 in a bar 250 wide give a row of 600, wide enough to scroll by the 250 used
    // below and to have known tab borders at each multiple of 100.
    bar.resize(250, bar.height());
    for (int i = 0; i < 6; ++i) {
        bar.addTab(QStringLiteral("tab %1").arg(i));
        tabAt(&bar, i)->setFixedWidth(100);
    }
    QVERIFY(showLaidOut(&bar));
    // tabAt() takes positions in the bar's coordinates, while the tabs lie in the viewport. Adding
    // the viewport's position keeps the numbers right if the bar has a frame.
    const QPoint origin = bar.viewport()->pos();
    const int y = origin.y() + 5;
    QCOMPARE(bar.tabAt(QPoint(origin.x(), y)), 0);
    QCOMPARE(bar.tabAt(QPoint(origin.x() + 99, y)), 0);
    // Pixels 0 to 99 belong to the first tab, so 100 is the first pixel of the next one.
    QCOMPARE(bar.tabAt(QPoint(origin.x() + 100, y)), 1);
    // One pixel below the first tab hits nothing, even when that point is still inside the strip
    // or the bar.
    QCOMPARE(bar.tabAt(QPoint(origin.x() + 5, origin.y() + tabAt(&bar, 0)->geometry().bottom() + 1)), -1);

    QVERIFY(bar.horizontalScrollBar()->maximum() >= 300);
    bar.horizontalScrollBar()->setValue(250);
    QApplication::processEvents();
    // Scrolled by 250, the left edge shows pixel 250 of the row, which lies in tab 2 (200 to 299).
    // Fifty pixels further is 300, the first pixel of tab 3.
    QCOMPARE(bar.tabAt(QPoint(origin.x(), y)), 2);
    QCOMPARE(bar.tabAt(QPoint(origin.x() + 50, y)), 3);

    // A gap between two tabs, and the space past the last one.
    QTabBarEx gaps;
    addTabs(&gaps, 2);
    // The tabs sit in a layout nested as the first item of the strip's own layout. A spacing of 6
    // there opens a gap from right + 1 to right + 6, and right + 3 falls inside it.
    stripOf(&gaps)->layout()->itemAt(0)->layout()->setSpacing(6);
    QVERIFY(showLaidOut(&gaps));
    const QRect first = tabAt(&gaps, 0)->geometry();
    const QPoint inGap = gaps.viewport()->mapToParent(QPoint(first.right() + 3, 5));
    QCOMPARE(gaps.tabAt(inGap), -1);
    const QPoint past = gaps.viewport()->mapToParent(QPoint(tabAt(&gaps, 1)->geometry().right() + 5, 5));
    QCOMPARE(gaps.tabAt(past), -1);
}

void TestFolimark::wheelRouting_data()
{
    QTest::addColumn<QPoint>("pixelDelta");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("verticalRange"); // tries to give the bar one
    QTest::addColumn<QString>("target"); // "horizontal" or "vertical" scroll bar
    QTest::addColumn<bool>("original"); // the received event itself, unfiltered
    QTest::addColumn<QPoint>("sentPixel");
    QTest::addColumn<QPoint>("sentAngle");

    QTest::newRow("vertical turn, no vertical range") << QPoint() << QPoint(0, -120) << false << false
                                                      << "horizontal" << true << QPoint() << QPoint(0, -120);
    // The larger axis wins and the other one is cleared in both deltas. Here 30 > 10 keeps x, so a
    // new event with (30, 0) and (36, 0) is sent in place of the received one.
    QTest::newRow("pixel delta mostly horizontal") << QPoint(30, 10) << QPoint(36, 12) << false << false
                                                   << "horizontal" << false << QPoint(30, 0) << QPoint(36, 0);
    QTest::newRow("pixel delta mostly vertical, some x")
        << QPoint(5, 20) << QPoint(6, 24) << false << false << "horizontal" << false << QPoint(0, 20)
        << QPoint(0, 24);
    // For equal amounts, 40 against 40, the vertical part is kept, and it still goes to the
    // horizontal scroll bar.
    QTest::newRow("a tie clears x") << QPoint() << QPoint(40, -40) << false << false << "horizontal" << false
                                    << QPoint() << QPoint(0, -40);
    QTest::newRow("angle delta decides without pixels")
        << QPoint() << QPoint(-120, 30) << false << true << "horizontal" << false << QPoint()
        << QPoint(-120, 0);
    // The bar keeps its vertical range empty, also against a range set from outside.
    QTest::newRow("vertical turn after a vertical range was set")
        << QPoint() << QPoint(0, 120) << false << true << "horizontal" << true << QPoint() << QPoint(0, 120);
    // With Shift held the bar sends an event of its own even though the deltas come out the same,
    // so the received event is not what arrives.
    QTest::newRow("vertical turn with Shift")
        << QPoint() << QPoint(0, 120) << true << true << "horizontal" << false << QPoint() << QPoint(0, 120);
    // With no delta neither axis is larger. The event goes unchanged to QAbstractScrollArea, which
    // picks the vertical scroll bar unless the horizontal angle is greater.
    QTest::newRow("no delta goes to Qt's handling")
        << QPoint() << QPoint() << false << false << "vertical" << true << QPoint() << QPoint();
}

// Sends one wheel event to the viewport and checks which scroll bar gets it, in what form, and
// that the other gets nothing. The recorders swallow the event, so no scrolling happens.
void TestFolimark::wheelRouting()
{
    QFETCH(QPoint, pixelDelta);
    QFETCH(QPoint, angleDelta);
    QFETCH(bool, shift);
    QFETCH(bool, verticalRange);
    QFETCH(QString, target);
    QFETCH(bool, original);
    QFETCH(QPoint, sentPixel);
    QFETCH(QPoint, sentAngle);

    QTabBarEx bar;
    addTabs(&bar, 2);
    QVERIFY(showLaidOut(&bar));
    WheelRecorder horizontal(bar.horizontalScrollBar());
    WheelRecorder vertical(bar.verticalScrollBar());
    // In rows that ask for it this tries to set a vertical range of 0 to 10. Those rows still
    // expect the horizontal scroll bar, so the wheel must not be diverted by it.
    bar.verticalScrollBar()->setRange(0, verticalRange ? 10 : 0);

    // The application's keyboard state, not the event's modifiers, counts.
    QTest::keyPress(&bar, Qt::Key_A, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier), shift);
    QWheelEvent wheel(QPointF(5, 5), QPointF(bar.viewport()->mapToGlobal(QPoint(5, 5))), pixelDelta,
                      angleDelta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar.viewport(), &wheel);
    // Released without modifiers, so that a held Shift does not carry over into the next row.
    QTest::keyRelease(&bar, Qt::Key_A, Qt::NoModifier);

    WheelRecorder &hit = target == QLatin1String("horizontal") ? horizontal : vertical;
    WheelRecorder &missed = target == QLatin1String("horizontal") ? vertical : horizontal;
    QCOMPARE(hit.received.size(), 1);
    QCOMPARE(missed.received.size(), 0);
    // Comparing addresses tells whether the very same event was passed on. The event sent here is
    // still alive on the stack, so an event made by the bar cannot have had the same address.
    QCOMPARE(hit.received.first().event == &wheel, original);
    QCOMPARE(hit.received.first().pixelDelta, sentPixel);
    QCOMPARE(hit.received.first().angleDelta, sentAngle);
}

void TestFolimark::verticalWheelScrollsSidewaysWhateverTheStyle_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("no style sheet") << QString();
    QTest::newRow("a host's frame") << QStringLiteral("QScrollArea { border: 3px solid red; }");
    QTest::newRow("a host's padding") << QStringLiteral("QScrollArea { padding: 4px; }");
}

// Frames and padding take height from the viewport, so a strip as high as the bar would no longer
// fit and would gain a vertical range. The bar has to make up for that; the range stays 0 and the
// strip stays at the same y.
void TestFolimark::verticalWheelScrollsSidewaysWhateverTheStyle()
{
    // The row never scrolls vertically, whatever frame a host's style gives the bar.
    QFETCH(QString, styleSheet);
    QWidget host;
    host.setStyleSheet(styleSheet);
    auto *bar = new QTabBarEx(&host);
    // Six tabs of 100 in a width of 250 make sure there is room to scroll sideways, or the check
    // on the horizontal value could not succeed.
    bar->resize(250, bar->height());
    for (int i = 0; i < 6; ++i) {
        bar->addTab(QStringLiteral("tab %1").arg(i));
        tabAt(bar, i)->setFixedWidth(100);
    }
    QVERIFY(showLaidOut(&host));
    QCOMPARE(bar->verticalScrollBar()->maximum(), 0);
    const int stripTop = stripOf(bar)->y();

    QWheelEvent wheel(QPointF(5, 5), QPointF(bar->viewport()->mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar->viewport(), &wheel);
    QApplication::processEvents();
    // A negative vertical angle, the wheel turned towards the user, moves the row forward.
    QVERIFY(bar->horizontalScrollBar()->value() > 0);
    QCOMPARE(bar->verticalScrollBar()->value(), 0);
    QCOMPARE(stripOf(bar)->y(), stripTop);
}

// ---------------------------------------------------------------------------
// Tab widget

void TestFolimark::newTabWidget()
{
    QFolimark tabs;
    QCOMPARE(tabs.count(), 0);
    QCOMPARE(tabs.currentIndex(), -1);
    // Asking for a page that does not exist gives null here, where the bar's own forwarders throw
    // an IndexError.
    QCOMPARE(tabs.widget(0), nullptr);
    QVERIFY(tabs.tabsClosable());
    const auto corners = tabs.findChildren<QWidget *>(QStringLiteral("corner-widget"));
    QCOMPARE(corners.size(), 2);
    for (QWidget *corner : corners)
        QVERIFY(corner->isHidden());
    QVERIFY(stackOf(&tabs));
    QCOMPARE(barOf(&tabs)->parent(), &tabs);
    QCOMPARE(tabs.sizePolicy().controlType(), QSizePolicy::TabWidget);
}

void TestFolimark::addInsertAndRemoveSignals()
{
    QFolimark tabs;
    FolimarkLog log(&tabs);
    QStringList shownWhenAnnounced;
    // Records at the moment of the signal whether the stack already shows the page of the
    // announced index. A host's slot may use the current page straight away, so the stack has to
    // be switched before the signal goes out.
    connect(&tabs, &QFolimark::currentChanged, this, [&](int index) {
        QWidget *shown = stackOf(&tabs)->currentWidget();
        shownWhenAnnounced << (shown && shown == tabs.widget(index) ? QStringLiteral("right")
                                                                    : QStringLiteral("wrong"));
    });

    auto *a = new QWidget;
    QCOMPARE(tabs.addTab(a, QStringLiteral("A")), 0);
    QCOMPARE(log, QStringList {"current:0"});
    QCOMPARE(tabs.addTab(new QWidget, QStringLiteral("B")), 1);
    QCOMPARE(log, QStringList {"current:0"});
    // The tab widget's stack becomes the page's parent and so owns it from then on.
    QCOMPARE(a->parentWidget(), stackOf(&tabs));

    QCOMPARE(tabs.insertTab(0, new QWidget, QStringLiteral("new")), 0);
    QCOMPARE(tabs.currentIndex(), 1);
    QCOMPARE(stackOf(&tabs)->currentWidget(), a);
    QCOMPARE(log, QStringList {"current:0"});
    QCOMPARE(tabs.insertTab(3, new QWidget, QStringLiteral("end")), 3);
    QCOMPARE(tabs.tabText(3), QStringLiteral("end"));

    // These pages are children of the tab widget from the start. The calls throw before taking
    // them over, so without that parent nothing would delete them.
    QVERIFY_THROWS_EXCEPTION(AssertionError, tabs.insertTab(-1, new QWidget(&tabs), QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(AssertionError, tabs.insertTab(5, new QWidget(&tabs), QStringLiteral("x")));
    // The tab widget reports bad indexes with AssertionError, on both sides of the range, where
    // the bar below it uses IndexError.
    QVERIFY_THROWS_EXCEPTION(AssertionError, tabs.removeTab(4));
    QVERIFY_THROWS_EXCEPTION(AssertionError, tabs.removeTab(-1));
    QVERIFY_THROWS_EXCEPTION(TypeError, tabs.addTab(nullptr, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(TypeError, tabs.addTab(new QWidget(&tabs), QString()));
    QCOMPARE(tabs.count(), 4);
    QCOMPARE(stackOf(&tabs)->count(), 4);

    // After no tab is current, an added tab becomes current and is shown.
    tabs.setCurrentIndex(-1);
    auto *e = new QWidget;
    QCOMPARE(tabs.addTab(e, QStringLiteral("E")), 4);
    QCOMPARE(tabs.currentIndex(), 4);
    QCOMPARE(stackOf(&tabs)->currentWidget(), e);
    QCOMPARE(log, (QStringList {"current:0", "current:-1", "current:4"}));
    QCOMPARE(shownWhenAnnounced, (QStringList {"right", "wrong", "right"})); // -1 shows no page of its own
}

void TestFolimark::removalTable_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<QString>("shown");
    // Tab C moves into the place of the removed B, so the announced index is 1 again but the shown
    // page changes from B to C.
    QTest::newRow("the current middle tab") << 1 << 1 << QStringList {"current:1"} << "page C";
    QTest::newRow("the current last tab") << 2 << 2 << QStringList {"current:1"} << "page B";
    QTest::newRow("before the current tab") << 2 << 0 << QStringList {"current:1"} << "page C";
    QTest::newRow("after the current tab") << 0 << 2 << QStringList() << "page A";
}

void TestFolimark::removalTable()
{
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(QStringList, expectedSignals);
    QFETCH(QString, shown);
    QFolimark tabs;
    addPages(&tabs, 3);
    tabs.setCurrentIndex(current);
    FolimarkLog log(&tabs);
    QString shownWhenAnnounced;
    // Takes the page's name during the signal, so a stack that is switched only after the
    // announcement fails the comparison below.
    connect(&tabs, &QFolimark::currentChanged, this,
            [&] { shownWhenAnnounced = stackOf(&tabs)->currentWidget()->objectName(); });
    tabs.removeTab(removed);
    QCOMPARE(log, expectedSignals);
    QCOMPARE(stackOf(&tabs)->currentWidget()->objectName(), shown);
    if (!expectedSignals.isEmpty())
        QCOMPARE(shownWhenAnnounced, shown);
    QCOMPARE(tabs.count(), 2);
    QCOMPARE(stackOf(&tabs)->count(), 2);
}

void TestFolimark::clearRemovesFromTheLast_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("expectedSignals");
    // Tabs go from the end. Removing 2 and 1 behind the current tab 0 is silent, and only the last
    // removal is announced, as -1.
    QTest::newRow("first current") << 0 << QStringList {"current:-1"};
    // Here the current tab is the last one each time, so each of the three removals moves the
    // index and is announced: 1, then 0, then -1.
    QTest::newRow("last current") << 2 << QStringList {"current:1", "current:0", "current:-1"};
}

void TestFolimark::clearRemovesFromTheLast()
{
    QFETCH(int, current);
    QFETCH(QStringList, expectedSignals);
    QFolimark tabs;
    addPages(&tabs, 3);
    tabs.setCurrentIndex(current);
    FolimarkLog log(&tabs);
    tabs.clear();
    QCOMPARE(log, expectedSignals);
    QCOMPARE(tabs.count(), 0);
    QCOMPARE(stackOf(&tabs)->count(), 0);
}

// Removing a tab deletes the tab but not its page: the page stays a child of the stack, although
// it is no longer one of its pages. A host that is done with a page has to delete it or put it
// elsewhere.
void TestFolimark::removedPageIsKept()
{
    QFolimark tabs;
    QFolimark other;
    addPages(&tabs, 2);
    QPointer<QWidget> page = tabs.widget(1);
    tabs.removeTab(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), stackOf(&tabs));
    // The kept page can join another tab widget. The first one must not count that as losing a
    // page it still has, so its next tab gets index 1.
    QCOMPARE(other.addTab(page, QStringLiteral("moved")), 0);
    QCOMPARE(other.widget(0), page.data());
    QCOMPARE(tabs.addTab(new QWidget, QStringLiteral("again")), 1);
}

void TestFolimark::setCurrentIndexAndWidget()
{
    QFolimark tabs;
    addPages(&tabs, 3);
    FolimarkLog log(&tabs);
    tabs.setCurrentIndex(99);
    QCOMPARE(tabs.currentIndex(), 2);
    QCOMPARE(stackOf(&tabs)->currentWidget()->objectName(), QStringLiteral("page C"));
    tabs.setCurrentIndex(-1);
    QCOMPARE(tabs.currentIndex(), -1);
    QCOMPARE(stackOf(&tabs)->currentWidget()->objectName(), QStringLiteral("page C"));
    QCOMPARE(log, (QStringList {"current:2", "current:-1"}));

    tabs.setCurrentWidget(tabs.widget(1));
    QCOMPARE(tabs.currentIndex(), 1);
    QWidget stranger;
    // A widget that is not a page, or null, is ignored without an error or a signal.
    tabs.setCurrentWidget(&stranger);
    tabs.setCurrentWidget(nullptr);
    QCOMPARE(tabs.currentIndex(), 1);
    QCOMPARE(log, (QStringList {"current:2", "current:-1", "current:1"}));
}

void TestFolimark::pageFollowsTheBarWhenAHostClosesATab()
{
    // A preview tab in front goes once the user moves on: the tabs shift under the
    // index that was asked for.
    QFolimark tabs;
    addPages(&tabs, 4);
    QVERIFY(showLaidOut(&tabs));
    // The slot runs inside setCurrentIndex(2). Removing A makes C's index 1 and emits the signal
    // again, but tab 0 is then B, so the condition stops a second removal. Afterwards the outer
    // call must not apply its old index 2, which by now is D's page.
    connect(&tabs, &QFolimark::currentChanged, &tabs, [&tabs](int index) {
        if (index > 0 && tabs.tabText(0) == QLatin1String("A"))
            tabs.removeTab(0);
    });
    tabs.setCurrentIndex(2);
    QCOMPARE(rowTexts(barOf(&tabs)), (QStringList {"B", "C", "D"}));
    QCOMPARE(tabs.currentIndex(), 1);
    QCOMPARE(selectedIndexes(barOf(&tabs)), QList<int> {1});
    QCOMPARE(stackOf(&tabs)->currentWidget()->objectName(), QStringLiteral("page C"));
}

void TestFolimark::tabsFollowPagesWhateverTheHostDoes_data()
{
    // The call is written as a verb and its numbers: "add 0" adds page 0 again, and "insert 0 2"
    // inserts page 2 at position 0. For the other verbs the second word is the page, or "all".
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("expectedCurrent");

    // Adding a page that is already a page moves it, with its new label.
    QTest::newRow("addTab of the first page")
        << "add 0" << 1 << QStringList {"B", "C", "x"} << QStringList {"page B", "page C", "page A"} << 0;
    // The current page A is taken out first, which makes B current at 0. Coming back at the end, A
    // does not become current again.
    QTest::newRow("addTab of the current page")
        << "add 0" << 0 << QStringList {"B", "C", "x"} << QStringList {"page B", "page C", "page A"} << 0;
    QTest::newRow("addTab of the last page")
        << "add 2" << 0 << QStringList {"A", "B", "x"} << QStringList {"page A", "page B", "page C"} << 0;
    // C is taken from behind the current tab A and put in front of it, so A moves from 0 to 1 and
    // stays current.
    QTest::newRow("insertTab before the page") << "insert 0 2" << 0 << QStringList {"x", "A", "B"}
                                               << QStringList {"page C", "page A", "page B"} << 1;
    QTest::newRow("insertTab at the page") << "insert 1 1" << 2 << QStringList {"A", "x", "C"}
                                           << QStringList {"page A", "page B", "page C"} << 2;
    // The position 3 is given while the page is still in the row. Once A is out there are two tabs
    // left, so it ends at index 2, and the current C moves from 2 to 1.
    QTest::newRow("insertTab at the end") << "insert 3 0" << 2 << QStringList {"B", "C", "x"}
                                          << QStringList {"page B", "page C", "page A"} << 1;
    // A page deleted or taken away by the host takes its tab with it.
    QTest::newRow("delete the current page")
        << "delete 1" << 1 << QStringList {"A", "C"} << QStringList {"page A", "page C"} << 1;
    QTest::newRow("delete the last, current page")
        << "delete 2" << 2 << QStringList {"A", "B"} << QStringList {"page A", "page B"} << 1;
    QTest::newRow("delete a page before the current")
        << "delete 0" << 2 << QStringList {"B", "C"} << QStringList {"page B", "page C"} << 1;
    QTest::newRow("delete a page after the current")
        << "delete 2" << 0 << QStringList {"A", "B"} << QStringList {"page A", "page B"} << 0;
    QTest::newRow("delete every page") << "delete all" << 0 << QStringList() << QStringList() << -1;
    QTest::newRow("page given another parent")
        << "reparent 0" << 0 << QStringList {"B", "C"} << QStringList {"page B", "page C"} << 0;
    QTest::newRow("page added to another tab widget")
        << "other 1" << 2 << QStringList {"A", "C"} << QStringList {"page A", "page C"} << 1;
}

// Runs one call that takes a page out of its place, by the tab widget or behind its back, and then
// checks that tabs, pages, stack and current index still agree with each other.
void TestFolimark::tabsFollowPagesWhateverTheHostDoes()
{
    QFETCH(QString, call);
    QFETCH(int, current);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, pages);
    QFETCH(int, expectedCurrent);
    QFolimark tabs;
    QFolimark other;
    QWidget elsewhere;
    tabs.resize(400, 200);
    addPages(&tabs, 3);
    QVERIFY(showLaidOut(&tabs));
    tabs.setCurrentIndex(current);

    const QStringList words = call.split(u' ');
    const QString &verb = words.at(0);
    const int at = words.at(1).toInt();
    // Turns an exception from the tab widget into an ordinary failure of this row, with its
    // message.
    try {
        if (verb == QLatin1String("add")) {
            QCOMPARE(tabs.addTab(tabs.widget(at), QStringLiteral("x")), 2);
        } else if (verb == QLatin1String("insert")) {
            const int index = words.at(2).toInt();
            const QString name = QStringLiteral("page ") + QChar(u'A' + index);
            // The expected return value is where the page ends up, not the position asked for:
            // "insert 3 0" returns 2, the place of page A in the expected list.
            QCOMPARE(tabs.insertTab(at, tabs.widget(index), QStringLiteral("x")), pages.indexOf(name));
        } else if (verb == QLatin1String("delete") && words.at(1) == QLatin1String("all")) {
            // The loop ends because the tab widget drops a page as it is deleted, so that
            // widget(0) is the next page or, after the last one, null.
            while (QWidget *page = tabs.widget(0))
                delete page;
        } else if (verb == QLatin1String("delete")) {
            delete tabs.widget(at);
        } else if (verb == QLatin1String("reparent")) {
            tabs.widget(at)->setParent(&elsewhere);
        } else if (verb == QLatin1String("other")) {
            QCOMPARE(other.addTab(tabs.widget(at), QStringLiteral("x")), 0);
            QCOMPARE(other.count(), 1);
        }
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(rowTexts(barOf(&tabs)), texts);
    QCOMPARE(pageNames(&tabs), pages);
    QCOMPARE(stackOf(&tabs)->count(), tabs.count());
    QCOMPARE(tabs.currentIndex(), expectedCurrent);
    QCOMPARE(selectedIndexes(barOf(&tabs)),
             expectedCurrent < 0 ? QList<int>() : QList<int> {expectedCurrent});
    if (expectedCurrent >= 0)
        QCOMPARE(stackOf(&tabs)->currentWidget(), tabs.widget(expectedCurrent));
    // Every tab still switches to its own page.
    for (int i = tabs.count() - 1; i >= 0; --i) {
        tabs.setCurrentIndex(i);
        QCOMPARE(stackOf(&tabs)->currentWidget(), tabs.widget(i));
    }
}

void TestFolimark::tabWidgetCannotBeItsOwnPage()
{
    QWidget window;
    auto *outer = new QFolimark(&window);
    auto *holder = new QWidget;
    outer->addTab(holder, QStringLiteral("holder"));
    auto *inner = new QFolimark(holder);
    addPages(inner, 1);
    // The list holds the inner tab widget itself and widgets that contain it. Taking one of them
    // as a page would make a widget its own ancestor, so the call has to refuse before it changes
    // any parent.
    for (QWidget *page : {static_cast<QWidget *>(inner), holder, static_cast<QWidget *>(outer), &window}) {
        QVERIFY_THROWS_EXCEPTION(ValueError, inner->addTab(page, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(ValueError, inner->insertTab(0, page, QStringLiteral("x")));
    }
    QCOMPARE(inner->count(), 1);
    QCOMPARE(outer->count(), 1);
    // The nesting is untouched: a check made after reparenting would have left the inner tab
    // widget somewhere else.
    QCOMPARE(inner->parentWidget(), holder);
}

void TestFolimark::moveWidgetFollowsTheBar()
{
    // The bar announces a move; the pages follow it, without a signal of the tab
    // widget's own.
    QFolimark tabs;
    addPages(&tabs, 4);
    tabs.setCurrentIndex(1);
    FolimarkLog log(&tabs);
    // The signal is emitted by hand, so the bar's own row does not change. The page is taken out
    // first and then inserted at the target: without B there are three pages left, and position 4
    // is past their end, so B becomes the last.
    Q_EMIT barOf(&tabs)->tabMoved(1, 4);
    QCOMPARE(pageNames(&tabs), (QStringList {"page A", "page C", "page D", "page B"}));
    // The bar's current index is still 1, since only the signal was emitted, and the page now at 1
    // is C.
    QCOMPARE(stackOf(&tabs)->currentWidget()->objectName(), QStringLiteral("page C"));
    // Taking A out leaves C, D and B; inserting at 2 puts A between D and B.
    Q_EMIT barOf(&tabs)->tabMoved(0, 2);
    QCOMPARE(pageNames(&tabs), (QStringList {"page C", "page D", "page A", "page B"}));
    Q_EMIT barOf(&tabs)->tabMoved(7, 0); // no page there: nothing moves
    QCOMPARE(pageNames(&tabs), (QStringList {"page C", "page D", "page A", "page B"}));
    QCOMPARE(log, QStringList());
}

void TestFolimark::contextMenuOverTabs()
{
    QFolimark tabs;
    tabs.resize(400, 200);
    addPages(&tabs, 3);
    QVERIFY(showLaidOut(&tabs));
    FolimarkLog log(&tabs);
    // The event goes straight to the tab widget, with the position translated from the centre of
    // the given widget, so the tab widget has to find the tab under it by itself. Returns whether
    // it accepted the event.
    auto over = [&](QWidget *widget) {
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, tabs.mapFromGlobal(global), global);
        QApplication::sendEvent(&tabs, &event);
        return event.isAccepted();
    };
    // Asking for a menu on a tab first makes that tab current and then names it, so a host's menu
    // can act on the current tab.
    QVERIFY(over(tabAt(barOf(&tabs), 2)));
    QCOMPARE(log, (QStringList {"current:2", "context:2"}));
    QVERIFY(over(tabAt(barOf(&tabs), 2)));
    QCOMPARE(log, (QStringList {"current:2", "context:2", "context:2"}));
    // Over the page area the event is not accepted and nothing is emitted, which leaves the menu
    // to the page or the host.
    QVERIFY(!over(stackOf(&tabs)));
    QCOMPARE(log.size(), 3);
    QCOMPARE(tabs.currentIndex(), 2);
}

void TestFolimark::contextMenuNamesTheTabAfterTheHostsSlots_data()
{
    QTest::addColumn<int>("closedOnChange");
    QTest::addColumn<QStringList>("expected");
    // A preview tab in front of the clicked one shifts it left.
    QTest::newRow("tab in front closed") << 0 << QStringList {"current:2", "current:1", "context:1"};
    QTest::newRow("tab behind closed") << 3 << QStringList {"current:2", "context:2"};
    // Closing the current tab announces the index 2 again for the tab that takes its place. No
    // menu signal follows, because the clicked tab is gone and its neighbour was not asked about.
    QTest::newRow("clicked tab closed") << 2 << QStringList {"current:2", "current:2"};
}

void TestFolimark::contextMenuNamesTheTabAfterTheHostsSlots()
{
    QFETCH(int, closedOnChange);
    QFETCH(QStringList, expected);
    QFolimark tabs;
    tabs.resize(500, 200);
    addPages(&tabs, 4);
    QVERIFY(showLaidOut(&tabs));
    // The position is taken before the event, while the clicked tab still stands at index 2; the
    // slot may shift the row later.
    const QPoint global = tabAt(barOf(&tabs), 2)->mapToGlobal(tabAt(barOf(&tabs), 2)->rect().center());
    QPointer<QWidget> closed = tabs.widget(closedOnChange);
    FolimarkLog log(&tabs);
    connect(&tabs, &QFolimark::currentChanged, &tabs, [&] {
        // removeTab() can emit currentChanged again and enter this slot a second time. The count
        // is 3 by then, so the inner call does nothing, and the outer loop ends on the same
        // condition.
        for (int i = 0; closed && tabs.count() == 4 && i < tabs.count(); ++i) {
            if (tabs.widget(i) == closed)
                tabs.removeTab(i);
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, tabs.mapFromGlobal(global), global);
    QApplication::sendEvent(&tabs, &event);
    // The event counts as handled even when the clicked tab was closed by the slot.
    QVERIFY(event.isAccepted());
    QCOMPARE(log, expected);
}

void TestFolimark::cornerWidgets()
{
    QFolimark tabs;
    QVERIFY(showLaidOut(&tabs));
    auto *w = new QLabel(QStringLiteral("w"));
    // Without a corner argument the widget goes to the right: the call with Qt::TopRightCorner
    // below replaces it in the same container.
    tabs.setCornerWidget(w);
    QWidget *right = w->parentWidget();
    QCOMPARE(right->objectName(), QStringLiteral("corner-widget"));
    QWidget *left = nullptr;
    // The two containers share one object name, so the left one is found as the one that does not
    // hold the widget just set.
    for (QWidget *container : tabs.findChildren<QWidget *>(QStringLiteral("corner-widget"))) {
        if (container != right)
            left = container;
    }
    QVERIFY(left);
    QCOMPARE(right->layout()->contentsMargins(), QMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0));
    QCOMPARE(left->layout()->contentsMargins(), QMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0));
    QVERIFY(right->isVisible());
    QVERIFY(left->isHidden());
    QCOMPARE(w->parentWidget(), right);
    QCOMPARE(right->layout()->indexOf(w), 0);
    QVERIFY(w->isVisible());

    // The replaced widget stays the container's child, out of its layout and hidden.
    auto *w2 = new QLabel(QStringLiteral("w2"));
    tabs.setCornerWidget(w2, Qt::TopRightCorner);
    QCOMPARE(w->parentWidget(), right);
    QCOMPARE(right->layout()->indexOf(w), -1);
    QVERIFY(w->isHidden());
    QCOMPARE(right->layout()->count(), 1);
    QApplication::processEvents(); // a layout shows a new child of a visible widget queued
    QVERIFY(w2->isVisible());

    // Set again, it shows again.
    tabs.setCornerWidget(w);
    QVERIFY(w->isVisible());
    QVERIFY(w2->isHidden());

    // Null empties the corner and hides its container, margins included, so an empty corner takes
    // no room.
    tabs.setCornerWidget(nullptr);
    QVERIFY(right->isHidden());
    QCOMPARE(right->layout()->count(), 0);

    auto *l = new QLabel(QStringLiteral("l"));
    tabs.setCornerWidget(l, Qt::TopLeftCorner);
    QVERIFY(left->isVisible());
    QCOMPARE(l->parentWidget(), left);

    // The bottom corners are not supported: the call leaves the widget with its old parent and
    // changes neither of the two containers.
    auto *stray = new QLabel(QStringLiteral("stray"), &tabs);
    tabs.setCornerWidget(stray, Qt::BottomRightCorner);
    QCOMPARE(stray->parentWidget(), &tabs);
    QVERIFY(right->isHidden());
    QCOMPARE(left->layout()->indexOf(l), 0);
}

void TestFolimark::tabsClosable()
{
    QFolimark tabs;
    addPages(&tabs, 2);
    QTabBarEx *bar = barOf(&tabs);
    tabs.setTabsClosable(false);
    QVERIFY(!tabs.tabsClosable());
    QVERIFY(!bar->isTabCloseable(0));
    QVERIFY(!bar->isTabCloseable(1));
    // The setting is not just applied to the tabs present at the time: tabs added or inserted
    // later take it over as well.
    tabs.addTab(new QWidget, QStringLiteral("C"));
    tabs.insertTab(0, new QWidget, QStringLiteral("D"));
    for (int i = 0; i < tabs.count(); ++i)
        QVERIFY(!bar->isTabCloseable(i));
    tabs.setTabsClosable(true);
    for (int i = 0; i < tabs.count(); ++i)
        QVERIFY(bar->isTabCloseable(i));
}

void TestFolimark::closeRequestReachesTheHost()
{
    QFolimark tabs;
    addPages(&tabs, 3);
    FolimarkLog log(&tabs);
    // The host closes the tab from its slot: the tab whose button was clicked is
    // still running its click when it leaves the bar.
    connect(&tabs, &QFolimark::tabCloseRequested, &tabs, &QFolimark::removeTab);
    QPointer<Tab> tab = tabAt(barOf(&tabs), 1);
    closeButtonOf(tab)->click();
    QCOMPARE(log, (QStringList {"close:1"}));
    QCOMPARE(pageNames(&tabs), (QStringList {"page A", "page C"}));
    // The tab has left the row but is still alive, as its button's click() had not returned when
    // the slot removed it. The deletion has to wait for the event loop.
    QVERIFY(tab);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!tab);
}

namespace {

// What the tab widget should hold after each step, kept by the rules for the current
// index: its tabs in order, whether each is tall, and the current index.
struct TabModel
{
    QStringList texts;
    QList<bool> tall;
    int current = -1;
    QStringList log;

    // With no current tab the new one becomes current and is logged, wherever it goes in.
    // Otherwise an insertion at or before the current tab shifts the index without a log entry:
    // current 2 and an insertion at 2 give 3.
    void insert(int index, const QString &text, bool isTall)
    {
        texts.insert(index, text);
        tall.insert(index, isTall);
        if (current == -1) {
            current = index;
            log << QStringLiteral("current:%1").arg(index);
        } else if (index <= current) {
            ++current;
        }
    }

    void remove(int index)
    {
        texts.removeAt(index);
        tall.removeAt(index);
        // The old index is kept because the log rule below depends on where the removed tab stood
        // relative to it, not on whether the number changed.
        const int previous = current;
        if (texts.isEmpty())
            current = -1;
        else if (index == current)
            current = qMin(index, int(texts.size()) - 1);
        else if (index < current)
            --current;
        // Logged when the removed tab stood at or before the current one, even if the index stays
        // the same. With previous at -1 no index is small enough, so nothing is logged. For the
        // last tab it depends on whether it was current.
        if (texts.isEmpty() ? previous != -1 : index <= previous)
            log << QStringLiteral("current:%1").arg(current);
    }

    void select(int index)
    {
        // Bounded before it is compared, so an index past the end that lands on the current tab is
        // silent. With no tabs both bounds are -1.
        const int bounded = qBound(-1, index, int(texts.size()) - 1);
        if (bounded != current)
            log << QStringLiteral("current:%1").arg(bounded);
        current = bounded;
    }
};

// Compares the tab widget with the model: the tabs and pages in order, the current
// tab and page, the selected flags and close icons, and the height of the row (that
// of its tallest tab, at least the strip's least height); once the event loop has
// run, the tabs shown side by side.
void checkAgainst(QFolimark *tabs, const TabModel &model, const FolimarkLog &log, int normalHeight,
                  int tallHeight, bool laidOut, const QString &step)
{
    // QVERIFY2 returns from this helper alone, not from the test that called it. The caller
    // therefore has to ask currentTestFailed() after each call, or it would go on with a model
    // that no longer matches.
    QTabBarEx *bar = barOf(tabs);
    // Returns a QByteArray by value. Its constData() is valid to the end of the full expression,
    // which is why it is used directly inside each QVERIFY2 and not stored.
    const auto where
        = [&](const QString &what) { return (step + QStringLiteral(": ") + what).toLocal8Bit(); };
    QVERIFY2(rowTexts(bar) == model.texts, where(QStringLiteral("order")).constData());
    QStringList pages;
    for (const QString &text : model.texts)
        pages << QStringLiteral("page ") + text;
    QVERIFY2(pageNames(tabs) == pages, where(QStringLiteral("pages")).constData());
    QVERIFY2(
        tabs->currentIndex() == model.current,
        where(QStringLiteral("current %1, not %2").arg(tabs->currentIndex()).arg(model.current)).constData());
    QVERIFY2(log == model.log, where(QStringLiteral("signals ") + log.join(QLatin1Char(' '))).constData());
    if (model.current >= 0)
        QVERIFY2(stackOf(tabs)->currentWidget() == tabs->widget(model.current),
                 where(QStringLiteral("page")).constData());
    for (int i = 0; i < bar->count(); ++i) {
        Tab *tab = tabAt(bar, i);
        const bool current = i == model.current;
        QVERIFY2(tab->isSelected() == current,
                 where(QStringLiteral("selected flag of %1").arg(i)).constData());
        const QString icon = current ? QStringLiteral("closeSmall") : QString();
        // Compares the icon's name and does not render it, as iconName() would. This runs for each
        // tab after each step.
        QVERIFY2(closeButtonOf(tab)->namedIcon() == icon,
                 where(QStringLiteral("close icon of %1").arg(i)).constData());
    }
    // One tall tab decides the height for the whole row. Without one, an empty row has the least
    // height, and a row of plain tabs has the larger of the least height and their own.
    const int height = model.tall.contains(true) ? tallHeight
        : model.texts.isEmpty()                  ? TabStrip::MIN_HEIGHT
                                                 : std::max(TabStrip::MIN_HEIGHT, normalHeight);
    QVERIFY2(stripOf(bar)->height() == height && bar->height() == height,
             where(QStringLiteral("height %1, not %2").arg(stripOf(bar)->height()).arg(height)).constData());
    // Between runs of the event loop the tabs may not have been laid out yet, so their positions
    // mean nothing before that.
    if (!laidOut)
        return;
    // Each tab has to start where the one before it ended, with no gap and no overlap, so the
    // expected x is the sum of the widths so far.
    int x = 0;
    for (int i = 0; i < bar->count(); ++i) {
        const Tab *tab = tabAt(bar, i);
        QVERIFY2(tab->isVisible() && tab->x() == x,
                 where(QStringLiteral("tab %1 at %2, not %3").arg(i).arg(tab->x()).arg(x)).constData());
        x += tab->width();
    }
}

} // namespace

void TestFolimark::manyAddsAndRemoves_data()
{
    // Each step is one letter: a append, i insert, r remove, s select; the random
    // ones draw their index, and a tab added tall in one of every 40.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("seed");
    // Besides the letters above, '0' removes the first tab and 'z' the last one.
    QTest::newRow("append 400, then remove the first 400 times")
        << QString(400, u'a') + QString(400, u'0') << 0;
    QTest::newRow("append 300, then remove the last 300 times")
        << QString(300, u'a') + QString(300, u'z') << 0;
    QString mixed = QString(150, u'a');
    // Each round adds four tabs, removes three and selects twice, so the row grows by one a round.
    // From 150 tabs it reaches 300 after 1350 more steps and never becomes empty on the way.
    for (int i = 0; i < 150; ++i)
        mixed += QStringLiteral("airsrairs");
    QTest::newRow("seeded mix") << mixed << 88;
}

void TestFolimark::manyAddsAndRemoves()
{
    QFETCH(QString, steps);
    QFETCH(int, seed);
    // A fixed seed gives the same draws on each run, so a failure at some step can be repeated.
    // Adding, dropping or reordering a draw changes the whole sequence that follows it.
    QRandomGenerator random {quint32(seed)};
    QFolimark tabs;
    tabs.resize(600, 300);
    QVERIFY(showLaidOut(&tabs));
    QTabBarEx *bar = barOf(&tabs);
    const QFont normal = bar->font();
    QFont big = normal;
    big.setPixelSize(40);
    // A tab is twice as high as its font: with some default families the normal
    // tabs are higher than the strip's least height too.
    const int normalHeight = 2 * QFontMetrics(normal).height();
    const int tallHeight = 2 * QFontMetrics(big).height();
    // If the large font gave no higher row than the plain one, the height checks would prove
    // nothing, so this is made sure of first.
    QVERIFY(tallHeight > std::max(TabStrip::MIN_HEIGHT, normalHeight));

    FolimarkLog log(&tabs);
    TabModel model;
    int added = 0;
    for (int step = 0; step < steps.size(); ++step) {
        const QChar kind = steps.at(step);
        const int count = tabs.count();
        if (kind == u'a' || kind == u'i') {
            const QString text = QStringLiteral("t%1").arg(added);
            const bool tall = random.bounded(40) == 0;
            // The upper bound of bounded() is exclusive: count + 1 allows 0 to count, where count
            // inserts at the end.
            const int index = kind == u'a' ? count : random.bounded(count + 1);
            auto *page = new QWidget;
            // checkAgainst() expects each page to be named after its tab's text, which ties the
            // order of the pages to the order of the tabs.
            page->setObjectName(QStringLiteral("page ") + text);
            if (kind == u'a')
                QCOMPARE(tabs.addTab(page, text), index);
            else
                QCOMPARE(tabs.insertTab(index, page, text), index);
            // A tab is as high as a font of its own.
            if (tall)
                tabAt(bar, index)->setFont(big);
            model.insert(index, text, tall);
            ++added;
        } else if (kind == u'0' || kind == u'z' || kind == u'r') {
            // Nothing to remove, and the step is skipped together with its check, as neither side
            // changed.
            if (count == 0)
                continue;
            const int index = kind == u'0' ? 0 : kind == u'z' ? count - 1 : random.bounded(count);
            // The page has to be fetched before the removal, while the index still leads to it.
            // The tab widget keeps removed pages, so the test deletes it or hundreds would pile up
            // in the stack.
            QWidget *page = tabs.widget(index);
            tabs.removeTab(index);
            delete page;
            model.remove(index);
        } else if (kind == u's') {
            // Draws -1 to count, one past the last tab. With three tabs that is -1 to 3, and 3 has
            // to be bounded to 2, in the tab widget and in the model alike.
            const int index = random.bounded(count + 2) - 1;
            tabs.setCurrentIndex(index);
            model.select(index);
        }
        // The row is laid out and painted between the host's calls now and then.
        const bool laidOut = step % 25 == 0;
        if (laidOut)
            QApplication::processEvents();
        checkAgainst(&tabs, model, log, normalHeight, tallHeight, laidOut,
                     QStringLiteral("step %1 (%2)").arg(step).arg(kind));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestFolimark::onlyTheCurrentTabShowsSelected()
{
    // Whatever stood before on a tab that is not current, a change of the current tab
    // leaves it unselected with no close icon: one selected by hand, one whose close
    // button is hovered, one the pointer has just left.
    QTabBarEx bar;
    addTabs(&bar, 5);
    // Set on the tab itself, so the bar knows nothing of it and still has tab 0 as the current
    // one. A bar that merely deselects its old current tab would leave this one selected.
    tabAt(&bar, 1)->setSelected(true);
    sendEnter(closeButtonOf(tabAt(&bar, 2)));
    sendEnter(closeButtonOf(tabAt(&bar, 3)));
    sendLeave(closeButtonOf(tabAt(&bar, 3)));
    // Makes sure the leftover states are really there; otherwise the checks after the switch would
    // pass without having tested anything.
    QCOMPARE(closeButtonOf(tabAt(&bar, 2))->namedIcon(), QStringLiteral("closeSmallHovered"));
    QCOMPARE(closeButtonOf(tabAt(&bar, 3))->namedIcon(), QStringLiteral("closeSmall"));

    bar.setCurrentIndex(4);
    QCOMPARE(selectedIndexes(&bar), QList<int> {4});
    // Covers tab 0, which was current before, as well as the three tabs prepared by hand.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(iconName(closeButtonOf(tabAt(&bar, i))), QStringLiteral("none"));
    QCOMPARE(iconName(closeButtonOf(tabAt(&bar, 4))), QStringLiteral("closeSmall"));
}

void TestFolimark::tabRemovedBeforeItShowsNeverShows()
{
    // A host that adds a tab to a shown tab widget and removes it before the event
    // loop runs: the tab never shows, in the row or as a window, before it is deleted.
    QFolimark tabs;
    addPages(&tabs, 2);
    QVERIFY(showLaidOut(&tabs));
    tabs.addTab(new QWidget, QStringLiteral("X"));
    // The pointer is taken before the removal, since the tab cannot be reached through the bar
    // afterwards.
    QPointer<Tab> dropped = tabAt(barOf(&tabs), 2);
    // Has to live until the tab is deleted, because the counter writes through a pointer to it.
    int shows = 0;
    new ShowCounter(dropped, &shows); // goes with the tab
    tabs.removeTab(2);
    // Lets the event loop run until the tab has been deleted. A show that was still queued for it
    // would be delivered during this wait and be counted.
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, testlimits::waitMs);
    QCOMPARE(shows, 0);
    QCOMPARE(rowTexts(barOf(&tabs)), (QStringList {"A", "B"}));
}

// Creates the QApplication that widgets need and runs the slots. The .moc file has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file has its meta-object code
// nowhere else.
QTEST_MAIN(TestFolimark)
#include "tst_folimark.moc"
