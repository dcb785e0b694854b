// Tool tips of widgets in a window that spans two screens side by side.
#include "restingpointer.h"
#include "testlimits.h"
#include "twoscreens.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/clipcaption.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pressknob.h"
#include "varnel/widgets/tab.h"
#include "varnel/widgets/toolbar.h"
#include "varnel/widgets/tooltip.h"

#include <QCursor>
#include <QHelpEvent>
#include <QTest>

#include <functional>

using namespace varnel;

namespace {

// Makes a widget that shows its tip through the library's filter; a widget that
// only shows inside another (a tool bar's button) comes inside it.
using MakeWidget = std::function<QWidget *()>;

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

Q_DECLARE_METATYPE(MakeWidget)

class TestToolTipScreens : public QObject
{
    Q_OBJECT

public:
    static void initMain() { twoscreens::configure(); }

private Q_SLOTS:
    // Each row puts the pointer on its widget: the next one starts with it off every window.
    void init() { restingpointer::park(); }
    void tipOpensOnTheWidgetsScreen_data();
    void tipOpensOnTheWidgetsScreen();
};

void TestToolTipScreens::tipOpensOnTheWidgetsScreen_data()
{
    QTest::addColumn<MakeWidget>("make");
    QTest::addColumn<int>("offset");
    const QString tip = QStringLiteral("A tip of some length");
    const MakeWidget gadgetkey = [tip] { return new QGadgetkey(QStringLiteral("G"), {}, tip); };
    const MakeWidget pressknob = [tip] { return new QPressknob(QStringLiteral("Push"), {}, tip); };
    const MakeWidget tab = [tip] {
        auto *widget = new Tab(QStringLiteral("A tab"));
        widget->setToolTip(tip);
        return widget;
    };
    const MakeWidget label = [tip] { return new QClipcaption(tip); };
    const MakeWidget toolButton = [tip] {
        auto *bar = new varnel::QToolBar;
        auto *action = new varnel::QAction(QStringLiteral("Act"), bar);
        action->setToolTip(tip);
        return bar->widgetForAction(bar->addItem(action));
    };
    // Well inside the screen on the right, and right beside its left edge, where a
    // tip centred on the widget would reach back onto the other screen.
    for (const int offset : {200, 2}) {
        const char *where = offset > 2 ? "inside" : "at the edge";
        QTest::addRow("gadget key, %s", where) << gadgetkey << offset;
        QTest::addRow("push button, %s", where) << pressknob << offset;
        QTest::addRow("tab, %s", where) << tab << offset;
        QTest::addRow("eliding label, %s", where) << label << offset;
        QTest::addRow("tool bar button, %s", where) << toolButton << offset;
    }
}

// The window's middle lies on the left screen, the widget on the right one: its tip
// opens beside it, wholly on the right screen.
void TestToolTipScreens::tipOpensOnTheWidgetsScreen()
{
    QFETCH(MakeWidget, make);
    QFETCH(int, offset);
    const std::optional<twoscreens::Pair> screens = twoscreens::sideBySide();
    if (!screens)
        QSKIP("needs two screens side by side");
    const QRect left = screens->left->geometry();
    const QRect right = screens->right->availableGeometry();

    QWidget window;
    window.setGeometry(left.right() - 599, left.top() + 100, 1050, 300);
    QWidget *widget = make();
    QWidget *placed = widget->parentWidget() ? widget->parentWidget() : widget;
    placed->setParent(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
    if (window.screen() != screens->left)
        QSKIP("the window system moved the window off the left screen");
    placed->adjustSize();
    placed->show();
    const QPoint target = window.mapFromGlobal(QPoint(right.left() + offset, right.top() + 200));
    placed->move(target - (widget->mapTo(&window, QPoint(0, 0)) - placed->pos()));
    const QRect widgetRect = globalRect(widget);
    QVERIFY(right.contains(widgetRect));

    QCursor::setPos(widgetRect.center());
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(widget, &event);
    QToolTipFilter *filter = widget->findChild<QToolTipFilter *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(filter);
    QVERIFY(filter->isToolTipVisible());
    const QRect tip = filter->toolTip()->geometry();
    QVERIFY2(right.contains(tip), qPrintable(QStringLiteral("tip at ") + QDebug::toString(tip)));
    // Beside the widget: no further from it than the gap, and over or under it.
    const int gap = Q_SPACING_SMALL;
    QVERIFY(tip.adjusted(-gap - 1, -gap - 1, gap + 1, gap + 1).intersects(widgetRect));
    QVERIFY(tip.left() <= widgetRect.right() && tip.right() >= widgetRect.left());
}

QTEST_MAIN(TestToolTipScreens)
#include "tst_tooltip_screens.moc"
