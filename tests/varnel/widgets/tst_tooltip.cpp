/*
 * Tests the tool tip filter and the tip it shows, from plain position arithmetic up to painted
 * pixels. The placement tests call the static QToolTipFilter::placement with made-up rectangles
 * and need no window. Others install a filter on a widget, send it a QEvent::ToolTip through
 * requestToolTip and then look at the filter's tip. The theme tests leave the filter out and
 * compare a tip that lived through a switch with one made after it. Style sheet and theme belong
 * to the whole application, so cleanup resets both between tests.
 */
#include "testlimits.h"
#include "themeswitch.h"

#include "varnel/errors.h"
#include "varnel/widgets/tooltip.h"

#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <limits>

using namespace varnel;

namespace {

// Sends the event Qt sends when the pointer rests over the widget.
bool requestToolTip(QWidget *widget)
{
    // The same spot is given twice, in the widget's coordinates and in the screen's, because a
    // help event carries both.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers before it returns, so a caller can check the tip on the next line. The
    // result is what the filter or the widget's own handler returned.
    return QCoreApplication::sendEvent(widget, &event);
}

// The widget's rectangle in screen coordinates. geometry() would not do for a child widget, whose
// position is relative to its parent, while a tip is a window placed on the screen.
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data runs
// before its namesake and fills a table, and the namesake then runs once for each row.
class TestToolTip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void centredPlacementsRoundAlike_data();
    void centredPlacementsRoundAlike();
    void placementHoldsAtTheEndsOfTheIntRange_data();
    void placementHoldsAtTheEndsOfTheIntRange();
    void tipOfAWidgetAtTheEndOfTheIntRange();
    void showsTheWidgetsTipAtItsSide();
    void emptyTextShowsNothingAndQtsTipIsKeptOut();
    void eventsThatHideTheTip_data();
    void eventsThatHideTheTip();
    void durationHidesTheTip();
    void actsOnlyOnItsOwnWidget();
    void livesAsLongAsItsWidget();
    void showsAButtonActionsShortcut();
    void styleSheetReachesTheContainer();
    void nullWidgetIsRefused();
    void themeSwitchWhileShown_data();
    void themeSwitchWhileShown();
    void cleanup();
};

// Qt Test calls this after each test function and each data row, also after a failed one, so a
// sheet or dark theme left behind cannot change the colours or sizes the next one sees.
void TestToolTip::cleanup()
{
    qApp->setStyleSheet(QString());
    QTheme::instance()->setDark(false);
}

// Centred sides share out the spare width: top has x = 100 + (40 - 30) / 2 = 105 and y = 200 - 10
// - 4 = 186. The corner positions line up edges instead, so the right ones start at x = 100 + 40 -
// 30 = 110 and end where the widget ends.
void TestToolTip::placement_data()
{
    QTest::addColumn<QToolTipPosition>("position");
    QTest::addColumn<QPoint>("expected");
    // Widget at (100, 200), 40 x 20; tip 30 x 10; gap 4.
    QTest::newRow("top") << QToolTipPosition::Top << QPoint(105, 186);
    QTest::newRow("bottom") << QToolTipPosition::Bottom << QPoint(105, 224);
    QTest::newRow("left") << QToolTipPosition::Left << QPoint(66, 205);
    QTest::newRow("right") << QToolTipPosition::Right << QPoint(144, 205);
    QTest::newRow("top left") << QToolTipPosition::TopLeft << QPoint(100, 186);
    QTest::newRow("top right") << QToolTipPosition::TopRight << QPoint(110, 186);
    QTest::newRow("bottom left") << QToolTipPosition::BottomLeft << QPoint(100, 224);
    QTest::newRow("bottom right") << QToolTipPosition::BottomRight << QPoint(110, 224);
}

void TestToolTip::placement()
{
    QFETCH(QToolTipPosition, position);
    QFETCH(QPoint, expected);
    QCOMPARE(QToolTipFilter::placement(QRect(100, 200, 40, 20), QSize(30, 10), position, 4), expected);
}

// The second widget has odd sides and lies at negative coordinates, where rounding toward zero and
// rounding down give different results.
void TestToolTip::centredPlacementsRoundAlike_data()
{
    QTest::addColumn<QRect>("widgetRect");
    QTest::newRow("widget at positive coordinates") << QRect(100, 200, 40, 20);
    QTest::newRow("widget at negative coordinates") << QRect(-300, -150, 41, 21);
}

void TestToolTip::centredPlacementsRoundAlike()
{
    // A tip narrower or wider than its widget, by an even or an odd number of pixels
    // (a tip's size follows its text and font): centred, it is never more than half
    // a pixel off, and always to the same side.
    QFETCH(QRect, widgetRect);
    for (int tipSide = 10; tipSide <= 70; ++tipSide) {
        const QSize tipSize(tipSide, tipSide);
        for (const QToolTipPosition position : {QToolTipPosition::Top, QToolTipPosition::Bottom}) {
            const QPoint pos = QToolTipFilter::placement(widgetRect, tipSize, position, 4);
            // Twice the distance from the widget's centre to the tip's.
            const int offset = 2 * (pos.x() - widgetRect.left()) + tipSize.width() - widgetRect.width();
            // Zero is exactly centred and -1 is half a pixel to the left. A tip 45 wide on a
            // widget 40 wide has -5 / 2 to shift: rounded down to -3 it gives 2 * -3 + 45 - 40 =
            // -1, while rounding toward zero to -2 would give 1 and fail.
            QVERIFY2(offset == 0 || offset == -1,
                     qPrintable(QStringLiteral("tip %1 wide: %2 half pixels off").arg(tipSide).arg(offset)));
        }
        // These two sides centre along y, so the same rule is checked with tops and heights.
        for (const QToolTipPosition position : {QToolTipPosition::Left, QToolTipPosition::Right}) {
            const QPoint pos = QToolTipFilter::placement(widgetRect, tipSize, position, 4);
            const int offset = 2 * (pos.y() - widgetRect.top()) + tipSize.height() - widgetRect.height();
            QVERIFY2(offset == 0 || offset == -1,
                     qPrintable(QStringLiteral("tip %1 high: %2 half pixels off").arg(tipSide).arg(offset)));
        }
    }
}

// The expected points follow one rule: the position is worked out as if int had no limits, and
// then each coordinate is held between MIN and MAX by itself. Sums done in int would overflow in
// these rows.
void TestToolTip::placementHoldsAtTheEndsOfTheIntRange_data()
{
    QTest::addColumn<QRect>("widgetRect");
    QTest::addColumn<QSize>("tipSize");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QToolTipPosition>("position");
    QTest::addColumn<QPoint>("expected");
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    // Built from corners: QRect's corner-and-size constructor would overflow first.
    const QRect atMax(QPoint(MAX - 39, MAX - 19), QPoint(MAX, MAX));
    const QRect atMin(QPoint(MIN, MIN), QPoint(MIN + 39, MIN + 19));
    // This rectangle is 2^32 pixels wide and high, which QRect::width() and height() cannot return
    // as an int, so a right answer has to come from the corners in a wider type.
    const QRect everything(QPoint(MIN, MIN), QPoint(MAX, MAX));
    const QRect ordinary(100, 200, 40, 20);
    // The y wanted is MAX - 19 + 20 + 4 = MAX + 5, which is held at MAX. The x of MAX - 39 + 5 =
    // MAX - 34 fits and stays as it is.
    QTest::newRow("below a widget at the far end")
        << atMax << QSize(30, 10) << 4 << QToolTipPosition::Bottom << QPoint(MAX - 34, MAX);
    QTest::newRow("right of a widget at the far end")
        << atMax << QSize(30, 10) << 4 << QToolTipPosition::Right << QPoint(MAX, MAX - 14);
    QTest::newRow("bottom right at the far end")
        << atMax << QSize(30, 10) << 4 << QToolTipPosition::BottomRight << QPoint(MAX - 29, MAX);
    // The y wanted is MIN - 10 - 4, which is held at MIN.
    QTest::newRow("above a widget at the near end")
        << atMin << QSize(30, 10) << 4 << QToolTipPosition::Top << QPoint(MIN + 5, MIN);
    QTest::newRow("left of a widget at the near end")
        << atMin << QSize(30, 10) << 4 << QToolTipPosition::Left << QPoint(MIN, MIN + 5);
    // Centred over the full range: MIN + (2^32 - 30) / 2 = -15.
    QTest::newRow("above a widget as wide as the range")
        << everything << QSize(30, 10) << 4 << QToolTipPosition::Top << QPoint(-15, MIN);
    QTest::newRow("right of a widget as wide as the range")
        << everything << QSize(30, 10) << 4 << QToolTipPosition::Right << QPoint(MAX, -5);
    QTest::newRow("largest gap") << ordinary << QSize(30, 10) << MAX << QToolTipPosition::Bottom
                                 << QPoint(105, MAX);
    // Taking away the most negative gap moves the tip down: 200 - 10 - MIN lies beyond MAX, so
    // even a tip above its widget ends at MAX.
    QTest::newRow("smallest gap") << ordinary << QSize(30, 10) << MIN << QToolTipPosition::Top
                                  << QPoint(105, MAX);
    // The x of -100 - MAX - 4 is held at MIN. The y is (20 - MAX) / 2 = -1073741813.5, rounded
    // down to -1073741814, the same rounding as for ordinary sizes.
    QTest::newRow("largest tip, left") << QRect(-100, 0, 40, 20) << QSize(MAX, MAX) << 4
                                       << QToolTipPosition::Left << QPoint(MIN, -1073741814);
    // With a negative tip width the right edges line up at 140 - MIN, which is held at MAX. The
    // height plays no part below the widget, so y is the ordinary 200 + 20 + 4 = 224.
    QTest::newRow("smallest tip size")
        << ordinary << QSize(MIN, MIN) << 4 << QToolTipPosition::BottomRight << QPoint(MAX, 224);
}

void TestToolTip::placementHoldsAtTheEndsOfTheIntRange()
{
    QFETCH(QRect, widgetRect);
    QFETCH(QSize, tipSize);
    QFETCH(int, gap);
    QFETCH(QToolTipPosition, position);
    QFETCH(QPoint, expected);
    QCOMPARE(QToolTipFilter::placement(widgetRect, tipSize, position, gap), expected);
}

void TestToolTip::tipOfAWidgetAtTheEndOfTheIntRange()
{
    // A child moved as far as an int goes (a long row of tabs scrolled sideways):
    // its tip still shows, held on the screen, on every side.
    QWidget window;
    window.setGeometry(80, 80, 300, 200);
    auto *label = new QLabel(QStringLiteral("far"), &window);
    label->setToolTip(QStringLiteral("tip"));
    auto *filter = new QToolTipFilter(label);
    label->installEventFilter(filter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
    label->resize(60, 24);
    // Its own geometry still fits an int; only its place on the screen is at the end.
    label->move(std::numeric_limits<int>::max() - 100, std::numeric_limits<int>::max() - 100);
    // These two checks guard the setup. With the label's left edge less than 60 from the maximum
    // and its top less than 24, its far edges on the screen no longer fit an int, which is the
    // case to be tested.
    QVERIFY(label->mapToGlobal(QPoint(0, 0)).x() > std::numeric_limits<int>::max() - 60);
    QVERIFY(label->mapToGlobal(QPoint(0, 0)).y() > std::numeric_limits<int>::max() - 24);
    for (const QToolTipPosition position :
         {QToolTipPosition::Bottom, QToolTipPosition::Right, QToolTipPosition::BottomRight}) {
        // The tip is still up from the pass before. showToolTip is called directly, without an
        // event, and has to place it again for the new position.
        filter->setPosition(position);
        filter->showToolTip();
        QVERIFY(filter->isToolTipVisible());
        const QRect area = label->screen()->availableGeometry();
        QVERIFY(area.contains(filter->toolTip()->geometry().topLeft()));
    }
}

void TestToolTip::showsTheWidgetsTipAtItsSide()
{
    QWidget window;
    window.setGeometry(200, 200, 300, 200);
    auto *label = new QLabel(QStringLiteral("label"), &window);
    label->setGeometry(100, 80, 60, 24);
    label->setToolTip(QStringLiteral("The whole text"));
    auto *filter = new QToolTipFilter(label, QToolTipPosition::BottomLeft);
    label->installEventFilter(filter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));

    QCOMPARE(filter->widget(), label);
    // The tip is made on demand: until the first request the filter returns null.
    QVERIFY(!filter->toolTip());
    QVERIFY(requestToolTip(label)); // consumed: Qt's own tip never shows
    QVERIFY(filter->isToolTipVisible());
    QToolTip *tip = filter->toolTip();
    QCOMPARE(tip->text(), QStringLiteral("The whole text"));
    QVERIFY(tip->shortcut().isEmpty());
    QCOMPARE(tip->container()->objectName(), QStringLiteral("tooltip-container"));
    const QRect widgetRect = globalRect(label);
    // QRect::bottom() is the last row inside the rectangle, so the first row below it is bottom()
    // + 1. The 4 is the gap the filter uses when none is given.
    QCOMPARE(tip->pos(), QPoint(widgetRect.left(), widgetRect.bottom() + 1 + 4));

    // A new position counts from the next showing; a changed text shows at once.
    filter->setPosition(QToolTipPosition::Top);
    QCOMPARE(filter->position(), QToolTipPosition::Top);
    // The change of text reaches the filter as an event while the tip is up. It updates the same
    // tip object, so the pointer taken above stays good, and places it again, now on top.
    label->setToolTip(QStringLiteral("Changed"));
    QCOMPARE(tip->text(), QStringLiteral("Changed"));
    QCOMPARE(tip->geometry().bottom() + 1 + 4, widgetRect.top());
    QCOMPARE(tip->geometry().center().x(), widgetRect.center().x());
}

// A request on a widget without tip text is still consumed, or Qt would go on to handle it itself.
// Clearing the text while the tip is shown hides it at once.
void TestToolTip::emptyTextShowsNothingAndQtsTipIsKeptOut()
{
    QWidget widget;
    widget.resize(50, 20);
    auto *filter = new QToolTipFilter(&widget);
    widget.installEventFilter(filter);
    widget.show();
    QVERIFY(requestToolTip(&widget));
    QVERIFY(!filter->isToolTipVisible());

    widget.setToolTip(QStringLiteral("tip"));
    requestToolTip(&widget);
    QVERIFY(filter->isToolTipVisible());
    widget.setToolTip(QString());
    QVERIFY(!filter->isToolTipVisible());
}

void TestToolTip::eventsThatHideTheTip_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("leave") << int(QEvent::Leave);
    QTest::newRow("press") << int(QEvent::MouseButtonPress);
    QTest::newRow("key") << int(QEvent::KeyPress);
    QTest::newRow("wheel") << int(QEvent::Wheel);
    QTest::newRow("hide") << int(QEvent::Hide);
    QTest::newRow("disable") << int(QEvent::EnabledChange);
}

// Where Qt has a call that causes the event, the test uses it, so the filter meets the event as it
// comes in real use. Of the rows above, just the leave event takes the default branch and is sent
// bare.
void TestToolTip::eventsThatHideTheTip()
{
    QFETCH(int, type);
    QPushButton button(QStringLiteral("b"));
    button.setToolTip(QStringLiteral("tip"));
    auto *filter = new QToolTipFilter(&button);
    button.installEventFilter(filter);
    button.show();
    requestToolTip(&button);
    QVERIFY(filter->isToolTipVisible());
    switch (QEvent::Type(type)) {
    case QEvent::MouseButtonPress:
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        break;
    case QEvent::KeyPress:
        QTest::keyClick(&button, Qt::Key_A);
        break;
    case QEvent::Wheel: {
        QWheelEvent wheel(QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&button, &wheel);
        break;
    }
    case QEvent::Hide:
        button.hide();
        break;
    case QEvent::EnabledChange:
        button.setEnabled(false);
        break;
    default: {
        QEvent event {QEvent::Type(type)};
        QCoreApplication::sendEvent(&button, &event);
    }
    }
    QVERIFY(!filter->isToolTipVisible());
}

void TestToolTip::durationHidesTheTip()
{
    QWidget widget;
    widget.setToolTip(QStringLiteral("tip"));
    widget.setToolTipDuration(50);
    auto *filter = new QToolTipFilter(&widget);
    widget.installEventFilter(filter);
    widget.show();
    requestToolTip(&widget);
    QVERIFY(filter->isToolTipVisible());
    // The tip goes away from a timer, so the check is repeated with the event loop running until
    // it holds or the limit is reached.
    QTRY_VERIFY_WITH_TIMEOUT(!filter->isToolTipVisible(), testlimits::waitMs);

    // Zero and -1 keep it until the pointer leaves.
    widget.setToolTipDuration(0);
    requestToolTip(&widget);
    // Twice the earlier duration of 50 ms: a timer still running with the old value would have
    // hidden the tip by now.
    QTest::qWait(100);
    QVERIFY(filter->isToolTipVisible());
}

// The filter is made for one widget but installed on another. Events of that other widget must not
// make it create a tip.
void TestToolTip::actsOnlyOnItsOwnWidget()
{
    QWidget widget;
    QWidget other;
    other.setToolTip(QStringLiteral("other"));
    auto *filter = new QToolTipFilter(&widget);
    other.installEventFilter(filter);
    other.show();
    QVERIFY(!requestToolTip(&other) || !filter->toolTip());
    QVERIFY(!filter->toolTip());
}

// Deleting the widget takes the filter and its tip along; the QPointers turn null when their
// objects are destroyed. This is why the other tests create filters with new and never delete
// them.
void TestToolTip::livesAsLongAsItsWidget()
{
    auto *widget = new QWidget;
    widget->setToolTip(QStringLiteral("tip"));
    QPointer<QToolTipFilter> filter = new QToolTipFilter(widget);
    widget->installEventFilter(filter);
    widget->show();
    requestToolTip(widget);
    QPointer<QToolTip> tip = filter->toolTip();
    QVERIFY(tip && tip->isVisible());
    delete widget;
    QVERIFY(!filter);
    QVERIFY(!tip);
}

void TestToolTip::showsAButtonActionsShortcut()
{
    QToolButton button;
    QAction action(QStringLiteral("Undo"));
    action.setToolTip(QStringLiteral("Undo the last edit"));
    action.setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    button.setDefaultAction(&action);
    auto *filter = new QToolTipFilter(&button);
    button.installEventFilter(filter);
    button.show();
    requestToolTip(&button);
    QVERIFY(filter->isToolTipVisible());
    QCOMPARE(filter->toolTip()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // The tip's text may go on after the action's own text, so the test looks at its start alone.
    QVERIFY(filter->toolTip()->text().startsWith(QStringLiteral("Undo the last edit")));
}

void TestToolTip::styleSheetReachesTheContainer()
{
    QWidget widget;
    widget.setToolTip(QStringLiteral("tip"));
    auto *filter = new QToolTipFilter(&widget);
    widget.installEventFilter(filter);
    widget.show();
    requestToolTip(&widget);
    QToolTip *tip = filter->toolTip();
    // In a style sheet the :: of a class name is written as --, so varnel--QToolTip selects
    // varnel::QToolTip. A qproperty- entry is set when the widget is polished, hence the
    // ensurePolished call before the colour is read.
    tip->setStyleSheet(QStringLiteral("varnel--QToolTip { qproperty-shortcutTextColorEnabled: #123456; }"
                                      "varnel--QToolTip #tooltip-container { border: 3px solid #ff0000; }"));
    tip->ensurePolished();
    QCOMPARE(tip->getShortcutTextColorEnabled(), QColor(0x12, 0x34, 0x56));
    QImage image(tip->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    tip->render(&image);
    // x = 1 lies within the 3 pixel border on the left, and half the height keeps the sample away
    // from the corners.
    QCOMPARE(image.pixelColor(1, tip->height() / 2), QColor(255, 0, 0));
}

void TestToolTip::nullWidgetIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(TypeError, QToolTipFilter(nullptr));
}

void TestToolTip::themeSwitchWhileShown_data()
{
    QTest::addColumn<int>("shortcut"); // 0 none, 1 enabled, 2 disabled
    QTest::addColumn<bool>("late"); // the shortcut given once the tip is shown
    QTest::addColumn<QStringList>("before"); // theme steps before the tip is made
    QTest::addColumn<QStringList>("after"); // and while it is shown
    QList<ThemeSwitch> switches = themeSwitches();
    // The sheet alone: the label's own polish must not take the shortcut's colour.
    switches.append(
        {"light sheet to dark sheet", {QStringLiteral("light sheet")}, {QStringLiteral("dark sheet")}});
    switches.append({"dark sheet to none", {QStringLiteral("dark sheet")}, {QStringLiteral("no sheet")}});
    // Each shortcut state is crossed with each theme switch, and the names of both make up the
    // row's name.
    for (const auto &[shortcut, what] :
         {std::pair {0, "no shortcut"}, {1, "a shortcut"}, {2, "a disabled shortcut"}}) {
        for (const auto &[name, before, after] : switches) {
            QTest::addRow("%s, %s", what, name) << shortcut << false << before << after;
            // A late row without a shortcut would have nothing to give late, so it is left out.
            if (shortcut)
                QTest::addRow("%s given late, %s", what, name) << shortcut << true << before << after;
        }
    }
}

// A theme or sheet switch while the tip is shown ends as a tip made under the new one: its
// panel and its texts in the new theme's colours, on screen too.
void TestToolTip::themeSwitchWhileShown()
{
    QFETCH(int, shortcut);
    QFETCH(QStringList, before);
    QFETCH(bool, late);
    QFETCH(QStringList, after);
    // Shows a tip, with the shortcut set either before it is shown or after. It returns whether
    // the window was exposed and leaves the QVERIFY to the caller, because that macro returns from
    // the function it stands in, which here would be the lambda.
    const auto show = [shortcut](varnel::QToolTip &tip, bool late) {
        const auto setShortcut = [&tip, shortcut] {
            tip.setShortcut(shortcut ? QKeySequence(QStringLiteral("Ctrl+C")) : QKeySequence(),
                            shortcut == 1);
            tip.adjustSize();
        };
        tip.setText(QStringLiteral("Copy the selection"));
        if (!late)
            setShortcut();
        tip.adjustSize();
        tip.show();
        const bool exposed = QTest::qWaitForWindowExposed(&tip, testlimits::waitMs);
        if (late)
            setShortcut();
        return exposed;
    };
    // Lists the text colour of each label in the tip, so two tips made up of the same labels can
    // be compared entry by entry.
    const auto textColours = [](varnel::QToolTip &tip) {
        QStringList colours;
        for (const QLabel *label : tip.findChildren<QLabel *>())
            colours << label->palette().color(QPalette::WindowText).name();
        return colours;
    };

    runThemeSteps(before);
    varnel::QToolTip tip;
    QVERIFY(show(tip, late));
    runThemeSteps(after);
    QVERIFY(showsWhatItPaints(&tip));

    // The reference tip always gets its shortcut before it is shown: a late shortcut must lead to
    // the same result as an early one.
    varnel::QToolTip fresh;
    QVERIFY(show(fresh, false));
    // A shown tip keeps the size it was shown at, as a window does; the filter sizes
    // it anew at each showing.
    QCOMPARE(tip.sizeHint(), fresh.sizeHint());
    // The sizes have to agree before the images are compared, since images of different size are
    // never equal.
    tip.adjustSize();
    QCOMPARE(tip.size(), fresh.size());
    QCOMPARE(textColours(tip), textColours(fresh));
    QCOMPARE(tip.grab().toImage(), fresh.grab().toImage());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestToolTip)
#include "tst_tooltip.moc"
