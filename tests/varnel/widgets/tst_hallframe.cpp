/*
 * Drives a QHallframe through adding, showing, hiding, removing and deleting panels and buttons,
 * and checks that its bars, stacks and docks stay in step. Many tests use a Frame, which names
 * panels by short strings and turns the window's fields into texts such as "L[b]+ R[]- BL[] BR[g]
 * B+", so that one comparison covers checked buttons and open docks together. Four groups have a
 * button list and a stack apiece, but the two bottom ones share one dock, and a side bar holds a
 * top and a bottom group with a spacer between. A panel has to be added before it is shown or
 * removed, or the window throws KeyError.
 */
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/hallframe.h"
#include "varnel/widgets/toolbar.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTest>
#include <QWidgetAction>

#include <memory>

using namespace varnel;
using Area = QHallframe::Area;

namespace {

// A window with named panels and readers of its state in short texts.
struct Frame
{
    // Declared first, so it is destroyed last: the destructor body and the other members are done
    // before the window deletes the panels it has taken as children.
    QHallframe window;
    // QPointer, because a panel may be deleted by a test or together with a parent, and the entry
    // then reads as null instead of dangling.
    QHash<QString, QPointer<QWidget>> panels;
    // Widgets used only as `before`, never added.
    std::vector<std::unique_ptr<QWidget>> strangers;

    ~Frame()
    {
        // Panels that the window never took.
        for (const QPointer<QWidget> &panel : std::as_const(panels)) {
            // A panel with a parent is left to that parent. This also holds for a removed panel,
            // which stays a child of its stack, so only widgets that were created and never handed
            // over are freed here.
            if (panel && !panel->parent())
                delete panel.data();
        }
    }

    // Makes the panel at its first mention and returns the same widget for that name afterwards. A
    // test that deletes a panel takes its entry out of the hash first; asking for the name after
    // that creates a new, unrelated label, so check panels.contains() where that matters.
    QWidget *panel(const QString &name)
    {
        if (!panels.contains(name)) {
            auto *label = new QLabel(name);
            // The name "_" stands for a panel with an empty object name. It stays the hash key, so
            // the panel can still be found, and bar() and names() print an empty name as "_"
            // again.
            label->setObjectName(name == QLatin1String("_") ? QString() : name);
            panels.insert(name, label);
        }
        return panels.value(name);
    }

    QWidget *stranger(const QString &objectName)
    {
        // The Frame owns these widgets and keeps them until it is destroyed, so the returned
        // pointer stays valid for the whole test.
        strangers.push_back(std::make_unique<QWidget>());
        strangers.back()->setObjectName(objectName);
        return strangers.back().get();
    }

    static Area area(const QString &code)
    {
        if (code == QLatin1String("L"))
            return Area::Left;
        if (code == QLatin1String("R"))
            return Area::Right;
        if (code == QLatin1String("BL"))
            return Area::BottomLeft;
        // No check of the code: whatever is not L, R or BL ends up here, a mistyped area included.
        return Area::BottomRight;
    }

    // "AREA NAME" or "AREA NAME <BEFORE": BEFORE is a panel's name, or "?NAME" for a
    // widget of that object name that is no panel ("?" alone: an empty name).
    QGadgetkey *add(const QString &op)
    {
        // "L d <b" splits into "L", "d" and "<b"; dropping the "<" leaves "b", a panel. "L e
        // <?nowhere" leaves "?nowhere", so a stranger named "nowhere" is made, and "<?" leaves
        // "?", which gives a stranger with an empty name. Names cannot contain spaces, as the
        // split would cut them.
        const QStringList parts = op.split(QLatin1Char(' '));
        QWidget *before = nullptr;
        if (parts.size() > 2) {
            const QString ref = parts[2].mid(1);
            before = ref.startsWith(QLatin1Char('?')) ? stranger(ref.mid(1)) : panel(ref);
        }
        return window.addDockWidget(area(parts[0]), panel(parts[1]), QIcon(), before);
    }

    // Null both for a panel the window does not hold and for one whose button was deleted. An
    // unknown name also creates a panel, through panel().
    QGadgetkey *button(const QString &name) { return window._widgetButtons.value(panel(name)); }

    // The bar's items in order: button names ("_" for an empty one), "|" for the spacer.
    QString bar(const ::QToolBar *toolBar) const
    {
        QStringList items;
        const QList<::QAction *> actions = toolBar->actions();
        for (::QAction *action : actions) {
            // The spacers are told by their action, not by name, as their widget's name would not
            // set them apart from a button with an empty one.
            if (action == window._leftSpacerAction || action == window._rightSpacerAction) {
                items << QStringLiteral("|");
                continue;
            }
            const QWidget *widget = toolBar->widgetForAction(action);
            if (!widget) {
                items << QStringLiteral("?"); // an entry whose widget is gone
                continue;
            }
            items << (widget->objectName().isEmpty() ? QStringLiteral("_") : widget->objectName());
        }
        return items.join(QLatin1Char(' '));
    }

    // "-" for a panel whose button is gone.
    static QString names(const QList<QGadgetkey *> &buttons)
    {
        // Follows the order of the group's list, which is that of its pages and can differ from
        // the order on the bar: after a, b, c and "L d <b" the bar reads "a d b c |" while the
        // list reads "a b c d".
        QStringList items;
        for (const QGadgetkey *button : buttons) {
            if (!button)
                items << QStringLiteral("-");
            else
                items << (button->objectName().isEmpty() ? QStringLiteral("_") : button->objectName());
        }
        return items.join(QLatin1Char(' '));
    }

    // Which buttons are checked, per group, and which docks are shown.
    QString state() const
    {
        // Lists all checked buttons instead of stopping at the first, so a group with two checked
        // at once shows up as "[a,b]" and fails the comparison. The null test skips entries whose
        // button was deleted.
        auto checked = [](const QList<QGadgetkey *> &buttons) {
            QStringList on;
            for (const QGadgetkey *button : buttons) {
                if (button && button->isChecked())
                    on << button->objectName();
            }
            return on.join(QLatin1Char(','));
        };
        // isHidden() and not isVisible(): most tests never show the window, and a child of an
        // unshown window is never visible, while isHidden() still tells whether the dock itself
        // was hidden.
        auto shown
            = [](const QWidget *w) { return w->isHidden() ? QStringLiteral("-") : QStringLiteral("+"); };
        // The bottom dock has a single mark at the end because BL and BR share it; "BL[g] BR[] B+"
        // means the dock is open for the left half alone.
        return QStringLiteral("L[%1]%2 R[%3]%4 BL[%5] BR[%6] B%7")
            .arg(checked(window._leftTopButtons), shown(window._leftDock), checked(window._rightTopButtons),
                 shown(window._rightDock), checked(window._leftBottomButtons),
                 checked(window._rightBottomButtons), shown(window._bottomDock));
    }

    // The parts of the window that belong to one area code. These are plain pointers into the
    // window, so a Group must not outlive its Frame.
    struct Group
    {
        QList<QGadgetkey *> *buttons;
        QStackedWidget *stacked;
        QDockWidget *dock;
        ::QToolBar *bar;
    };

    Group group(const QString &code)
    {
        if (code == QLatin1String("L"))
            return {&window._leftTopButtons, window._leftStacked, window._leftDock, window._leftToolBar};
        if (code == QLatin1String("R"))
            return {&window._rightTopButtons, window._rightStacked, window._rightDock, window._rightToolBar};
        // A bottom group takes its dock from the bottom but its bar from the side: BL shares the
        // left bar with L, and BR the right bar with R.
        if (code == QLatin1String("BL"))
            return {&window._leftBottomButtons, window._leftBottomStacked, window._bottomDock,
                    window._leftToolBar};
        return {&window._rightBottomButtons, window._rightBottomStacked, window._bottomDock,
                window._rightToolBar};
    }

    // The group's checked buttons and whether its dock shows: "[b]+".
    QString groupState(const QString &code)
    {
        // Reads one group only, which lets a test run the same expectation for any area. For BL
        // and BR the sign tells about the shared dock, so it can be "+" because of the other half.
        const Group g = group(code);
        QStringList on;
        for (const QGadgetkey *button : std::as_const(*g.buttons)) {
            if (button && button->isChecked())
                on << button->objectName();
        }
        return QStringLiteral("[%1]%2").arg(on.join(QLatin1Char(',')),
                                            g.dock->isHidden() ? QStringLiteral("-") : QStringLiteral("+"));
    }

    // The i-th button of every group belongs to page i of the group's stack.
    bool pairingHolds() const
    {
        const std::pair<const QList<QGadgetkey *> *, const QStackedWidget *> groups[] = {
            {&window._leftTopButtons, window._leftStacked},
            {&window._rightTopButtons, window._rightStacked},
            {&window._leftBottomButtons, window._leftBottomStacked},
            {&window._rightBottomButtons, window._rightBottomStacked},
        };
        for (const auto &[buttons, stacked] : groups) {
            // Checked first, so that at(i) below stays within the list.
            if (buttons->size() != stacked->count())
                return false;
            for (int i = 0; i < stacked->count(); ++i) {
                // A panel whose button was deleted still counts as paired: its hash value and its
                // list entry are then both null and compare equal. A page whose widget is missing
                // from the hash breaks the rule.
                const auto entry = window._widgetButtons.constFind(stacked->widget(i));
                if (entry == window._widgetButtons.cend() || *entry != buttons->at(i))
                    return false;
            }
        }
        return true;
    }
};

} // namespace

class TestHallframe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction_state()
    {
        QHallframe window;
        QCOMPARE(window.toolBar()->objectName(), QStringLiteral("top-tool-bar"));
        QVERIFY(!window.toolBar()->isHidden());
        QCOMPARE(window.toolBar()->actions().size(), 0);
        QCOMPARE(window._leftToolBar->objectName(), QStringLiteral("left-tool-bar"));
        QCOMPARE(window._rightToolBar->objectName(), QStringLiteral("right-tool-bar"));
        // With no panels a side bar holds its spacer alone, and that is the state in which it is
        // hidden; the single action counted here is that spacer.
        for (varnel::QToolBar *bar : {window._leftToolBar, window._rightToolBar}) {
            QVERIFY(bar->isHidden());
            QCOMPARE(bar->orientation(), Qt::Vertical);
            QVERIFY(!bar->isMovable());
            QCOMPARE(bar->actions().size(), 1);
        }
        QCOMPARE(window._leftToolBar->actions().first(), window._leftSpacerAction);
        QCOMPARE(window._rightToolBar->actions().first(), window._rightSpacerAction);
        QCOMPARE(window.toolBarArea(window._leftToolBar), Qt::LeftToolBarArea);
        QCOMPARE(window.toolBarArea(window._rightToolBar), Qt::RightToolBarArea);
        QCOMPARE(window.toolBarArea(window.toolBar()), Qt::TopToolBarArea);

        for (QDockWidget *dock : {window._leftDock, window._rightDock, window._bottomDock}) {
            QVERIFY(dock->isHidden());
            // The user can neither close, move nor float the docks, so the buttons and the
            // window's own methods are what opens and closes them.
            QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
            QVERIFY(dock->titleBarWidget());
            QCOMPARE(dock->parentWidget(), &window);
        }
        QCOMPARE(window.dockWidgetArea(window._leftDock), Qt::LeftDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(window._rightDock), Qt::RightDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(window._bottomDock), Qt::BottomDockWidgetArea);
        QCOMPARE(window._leftDock->widget(), window._leftStacked);
        QCOMPARE(window._bottomDock->widget(), window._bottomSplitter);
        QCOMPARE(window._bottomSplitter->widget(0), window._leftBottomStacked);
        QCOMPARE(window._bottomSplitter->widget(1), window._rightBottomStacked);
        // The width is kept aside from the start, because the splitter's own handle is set to 0
        // while only one bottom half is shown.
        QVERIFY(window._bottomSplitterHandleWidth > 0);
        QCOMPARE(window._bottomSplitterHandleWidth, window._bottomSplitter->handleWidth());
        QVERIFY(!window.centralWidget());
        QVERIFY(window._widgetButtons.isEmpty());
    }

    void addDockWidget_placesButtons_data()
    {
        // leftBar is the order on screen and leftTop and leftBottom are the lists in adding order,
        // so a row can show that `before` moves a button on the bar without moving its page.
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("leftBar");
        QTest::addColumn<QString>("rightBar");
        QTest::addColumn<QString>("leftTop");
        QTest::addColumn<QString>("leftBottom");

        const QStringList abc = {"L a", "L b", "L c"};
        QTest::newRow("in adding order") << abc << "a b c |"
                                         << "|"
                                         << "a b c"
                                         << "";
        QTest::newRow("D before B") << abc + QStringList {"L d <b"} << "a d b c |"
                                    << "|"
                                    << "a b c d"
                                    << "";
        // In a top group a `before` that is not found puts the button at the very front, whereas
        // the bottom group, further down, puts it last.
        QTest::newRow("unknown before goes first") << abc + QStringList {"L e <?nowhere"} << "e a b c |"
                                                   << "|"
                                                   << "a b c e"
                                                   << "";
        QTest::newRow("before with an empty group") << QStringList {"L a <?nowhere"} << "a |"
                                                    << "|"
                                                    << "a"
                                                    << "";
        QTest::newRow("bottom without before goes last") << QStringList {"L a", "BL g", "BL h"} << "a | g h"
                                                         << "|"
                                                         << "a"
                                                         << "g h";
        QTest::newRow("bottom with unknown before goes last")
            << QStringList {"BL g", "L a", "BL h <?nowhere"} << "a | g h"
            << "|"
            << "a"
            << "g h";
        QTest::newRow("bottom before a bottom button") << QStringList {"BL g", "BL h <g"} << "| h g"
                                                       << "|"
                                                       << ""
                                                       << "g h";
        // The spacer has an empty name, so a `before` with an empty name matches it. For a top
        // panel that means the end of the top group, the same place as with no `before` at all.
        QTest::newRow("empty before finds the spacer, top")
            << QStringList {"L a", "L b", "BL g", "L c <?"} << "a b c | g"
            << "|"
            << "a b c"
            << "g";
        // The same match puts a bottom panel's button above the spacer: the bar reads "a h | g",
        // although h is still listed in the bottom group as "g h". Position on the bar and
        // membership of a group are separate things.
        QTest::newRow("empty before finds the spacer, bottom")
            << QStringList {"L a", "BL g", "BL h <?"} << "a h | g"
            << "|"
            << "a"
            << "g h";
        // The reverse case: b belongs to the top group and has its page there, yet its button
        // stands below the spacer, in front of g.
        QTest::newRow("before a button of the other group")
            << QStringList {"L a", "BL g", "L b <g"} << "a | b g"
            << "|"
            << "a b"
            << "g";
        // The two list columns are about the left side, so they stay empty here; the right side is
        // checked by its bar text and by pairingHolds().
        QTest::newRow("right side") << QStringList {"R a", "BR g", "R b <a"} << "|"
                                    << "b a | g"
                                    << ""
                                    << "";
    }

    void addDockWidget_placesButtons()
    {
        QFETCH(QStringList, ops);
        QFETCH(QString, leftBar);
        QFETCH(QString, rightBar);
        QFETCH(QString, leftTop);
        QFETCH(QString, leftBottom);

        Frame f;
        for (const QString &op : ops) {
            QGadgetkey *button = f.add(op);
            // A new button starts unchecked: adding a panel does not show it. It carries no text
            // and no tooltip, which the host has to set if it wants them.
            QVERIFY(button->isCheckable());
            QVERIFY(!button->isChecked());
            QCOMPARE(button->text(), QString());
            QCOMPARE(button->toolTip(), QString());
        }
        QCOMPARE(f.bar(f.window._leftToolBar), leftBar);
        QCOMPARE(f.bar(f.window._rightToolBar), rightBar);
        QCOMPARE(Frame::names(f.window._leftTopButtons), leftTop);
        QCOMPARE(Frame::names(f.window._leftBottomButtons), leftBottom);
        QVERIFY(f.pairingHolds());
        // A bar text of just "|" means that the spacer is alone, and exactly then the bar must be
        // hidden.
        QCOMPARE(f.window._leftToolBar->isHidden(), leftBar == QLatin1String("|"));
        QCOMPARE(f.window._rightToolBar->isHidden(), rightBar == QLatin1String("|"));
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[] BR[] B-"));
    }

    void addDockWidget_sharedNames_pickTheTopmost()
    {
        Frame f;
        // Added directly instead of through add(), because Frame keeps one panel per name and
        // would return the first "a" again.
        auto *twin = new QLabel;
        twin->setObjectName(QStringLiteral("a"));
        f.add(QStringLiteral("L a"));
        f.add(QStringLiteral("L b"));
        f.window.addDockWidget(Area::Left, twin);
        f.add(QStringLiteral("L c <a"));
        // Of the two buttons named "a" the search takes the one nearest the top, so c lands at the
        // front. That moves the first "a" to index 1, the action expected next.
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("c a b a |"));
        QCOMPARE(QHallframe::actionForName(f.window._leftToolBar, QStringLiteral("a")),
                 f.window._leftToolBar->actions().at(1));
        QCOMPARE(QHallframe::actionForName(f.window._leftToolBar, QStringLiteral("none")), nullptr);
    }

    void addDockWidget_icons()
    {
        Frame f;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        const QIcon given(pixmap);
        QGadgetkey *plain = f.window.addDockWidget(Area::Right, f.panel(QStringLiteral("a")), given);
        // Equal cache keys mean that the button holds the very icon it was given, not another one
        // that looks alike.
        QCOMPARE(plain->icon().cacheKey(), given.cacheKey());
        QGadgetkey *themed = f.window.addDockWidget(Area::Right, f.panel(QStringLiteral("b")), given, nullptr,
                                                    QStringLiteral("close"));
        // When an icon name is passed as well, it wins over the given icon.
        QCOMPARE(themed->namedIcon(), QStringLiteral("close"));
        QVERIFY(themed->icon().cacheKey() != given.cacheKey());
        QVERIFY(!themed->icon().isNull());
    }

    void addDockWidget_refusesAndRepeats()
    {
        Frame f;
        QGadgetkey *first = f.add(QStringLiteral("L a"));
        // The same panel again, even for another group: its button, nothing changed.
        QCOMPARE(f.window.addDockWidget(Area::BottomRight, f.panel(QStringLiteral("a"))), first);
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("a |"));
        QVERIFY(f.window._rightToolBar->isHidden());
        QVERIFY(f.pairingHolds());

        // Both refusals must come before anything is changed: the counts below still show the one
        // panel added earlier. The panel b created for the second call stays without a parent, and
        // ~Frame deletes it.
        QVERIFY_THROWS_EXCEPTION(TypeError, f.window.addDockWidget(Area::Left, nullptr));
        QVERIFY_THROWS_EXCEPTION(ValueError, f.window.addDockWidget(Area(7), f.panel(QStringLiteral("b"))));
        QCOMPARE(f.window._widgetButtons.size(), 1);
        QCOMPARE(f.window._leftStacked->count(), 1);
    }

    // Clicking B while A is checked, or showing B from the program, re-enters through
    // the buttons' toggled() and ends in the same state.
    void exclusivity_sameEndState_data()
    {
        // For the bottom left rows the sign moves from the L or R part to the final B, as that
        // group opens the shared bottom dock.
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left, click") << "L" << true << "L[b]+ R[]- BL[] BR[] B-";
        QTest::newRow("left, show") << "L" << false << "L[b]+ R[]- BL[] BR[] B-";
        QTest::newRow("right, click") << "R" << true << "L[]- R[b]+ BL[] BR[] B-";
        QTest::newRow("right, show") << "R" << false << "L[]- R[b]+ BL[] BR[] B-";
        QTest::newRow("bottom left, click") << "BL" << true << "L[]- R[]- BL[b] BR[] B+";
        QTest::newRow("bottom left, show") << "BL" << false << "L[]- R[]- BL[b] BR[] B+";
    }

    void exclusivity_sameEndState()
    {
        QFETCH(QString, area);
        QFETCH(bool, click);
        QFETCH(QString, expected);
        Frame f;
        for (const char *name : {"a", "b", "c"})
            f.add(area + QLatin1Char(' ') + QLatin1String(name));
        // Opens page 0 first, so that the step under test is a switch from a to b and not a first
        // opening. Panels a, b and c are pages 0, 1 and 2.
        f.window.showDockWidget(f.panel(QStringLiteral("a")));
        QStackedWidget *stacked = area == QLatin1String("L") ? f.window._leftStacked
            : area == QLatin1String("R")                     ? f.window._rightStacked
                                                             : f.window._leftBottomStacked;
        QCOMPARE(stacked->currentIndex(), 0);

        if (click)
            f.button(QStringLiteral("b"))->click();
        else
            f.window.showDockWidget(f.panel(QStringLiteral("b")));
        QCOMPARE(f.state(), expected);
        QCOMPARE(stacked->currentIndex(), 1);

        // Showing it again changes nothing.
        f.window.showDockWidget(f.panel(QStringLiteral("b")));
        QCOMPARE(f.state(), expected);
    }

    void hiding_andClickingTheCheckedButton()
    {
        Frame f;
        for (const char *op : {"L a", "L b", "BR g"})
            f.add(QLatin1String(op));
        f.window.showDockWidget(f.panel(QStringLiteral("b")));
        f.window.showDockWidget(f.panel(QStringLiteral("g")));
        // Groups in different docks do not exclude one another: b stays checked on the left while
        // g is open at the bottom.
        QCOMPARE(f.state(), QStringLiteral("L[b]+ R[]- BL[] BR[g] B+"));

        // Hiding a panel that is not shown changes nothing.
        f.window.hideDockWidget(f.panel(QStringLiteral("a")));
        QCOMPARE(f.state(), QStringLiteral("L[b]+ R[]- BL[] BR[g] B+"));
        // Hiding the shown one leaves its page current.
        f.window.hideDockWidget(f.panel(QStringLiteral("b")));
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[] BR[g] B+"));
        // Index 1 is b. Hiding closes the dock but does not turn the page.
        QCOMPARE(f.window._leftStacked->currentIndex(), 1);
        // A click on the checked button closes its dock.
        f.button(QStringLiteral("g"))->click();
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[] BR[] B-"));
        // The stack still stands on b here, so this click has to turn the page to a as well as
        // open the dock.
        f.button(QStringLiteral("a"))->click();
        QCOMPARE(f.state(), QStringLiteral("L[a]+ R[]- BL[] BR[] B-"));
        f.button(QStringLiteral("a"))->click();
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[] BR[] B-"));

        // An unknown widget and a null pointer are refused alike with KeyError.
        QVERIFY_THROWS_EXCEPTION(KeyError, f.window.showDockWidget(f.stranger(QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(KeyError, f.window.setDockWidgetVisible(nullptr, true));
    }

    void bottomSplitter_keepsItsHandle()
    {
        Frame f;
        for (const char *op : {"BL g", "BL h", "BR k"})
            f.add(QLatin1String(op));
        QSplitter *splitter = f.window._bottomSplitter;
        // Read before any panel is shown, while the splitter still has its normal width; later
        // steps compare with this value.
        const int width = splitter->handleWidth();
        QVERIFY(width > 0);
        // Every nested evaluation keeps the width to come back to.
        QList<int> stored;
        for (QGadgetkey *button : f.window._widgetButtons) {
            connect(button, &QAbstractButton::toggled, &f.window,
                    [&] { stored << f.window._bottomSplitterHandleWidth; });
        }
        // The loop takes in handle 0 too, which QSplitter keeps hidden; with two halves the one
        // the user can drag is handle 1.
        auto handlesEnabled = [splitter](bool enabled) {
            for (int i = 0; i < splitter->count(); ++i) {
                if (splitter->handle(i)->isEnabled() != enabled)
                    return false;
            }
            return true;
        };
        QWidget *left = f.window._leftBottomStacked;
        QWidget *right = f.window._rightBottomStacked;

        // With only one half shown there is nothing to drag against, so the handle has to shrink
        // to 0 and be disabled.
        f.window.showDockWidget(f.panel(QStringLiteral("g")));
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[g] BR[] B+"));
        QVERIFY(!left->isHidden());
        QVERIFY(right->isHidden());
        QCOMPARE(splitter->handleWidth(), 0);
        QVERIFY(handlesEnabled(false));
        QVERIFY(splitter->childrenCollapsible());

        f.window.showDockWidget(f.panel(QStringLiteral("k")));
        QVERIFY(!left->isHidden());
        QVERIFY(!right->isHidden());
        // With both halves shown the kept width comes back. Collapsing is switched off as well, so
        // that dragging the handle cannot squeeze a checked panel down to nothing.
        QCOMPARE(splitter->handleWidth(), width);
        QVERIFY(handlesEnabled(true));
        QVERIFY(!splitter->childrenCollapsible());

        f.window.hideDockWidget(f.panel(QStringLiteral("g")));
        QVERIFY(left->isHidden());
        QCOMPARE(splitter->handleWidth(), 0);
        // Closing the last bottom panel hides the dock and leaves the halves as they were: the
        // right one is still not hidden within the closed dock, and the handle stays at 0.
        f.window.hideDockWidget(f.panel(QStringLiteral("k")));
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[] BR[] B-"));
        QCOMPARE(splitter->handleWidth(), 0);
        QVERIFY(!right->isHidden());

        // Reopen, switch on one side (two disables in a row), then open the other.
        f.button(QStringLiteral("g"))->click();
        f.button(QStringLiteral("g"))->click();
        f.button(QStringLiteral("g"))->click();
        f.button(QStringLiteral("h"))->click();
        // h replaced g within the left half while the right half stayed closed, so the handle must
        // still be 0 here and may only return with k.
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[h] BR[] B+"));
        QCOMPARE(f.window._leftBottomStacked->currentIndex(), 1);
        QCOMPARE(splitter->handleWidth(), 0);
        f.button(QStringLiteral("k"))->click();
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[h] BR[k] B+"));
        QCOMPARE(splitter->handleWidth(), width);
        QVERIFY(!stored.isEmpty());
        // A 0 would mean that the width was saved again while the handle was already shrunk; the
        // normal width would then be lost and the handle could not come back.
        QVERIFY(!stored.contains(0));
    }

    void removeDockWidget_cases()
    {
        Frame f;
        for (const char *op : {"L a", "L b", "L c <a", "BL g", "R r"})
            f.add(QLatin1String(op));
        // c comes first on the bar but last in the group's list, which reads "a b c". Taking the
        // position from one and using it on the other would remove the wrong button or page, which
        // the checks after the removal would show.
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("c a b | g"));
        f.window.showDockWidget(f.panel(QStringLiteral("b")));
        // A QPointer, to find out whether the button outlives the removal; after it, f.button() no
        // longer finds the button.
        QPointer<QGadgetkey> cButton = f.button(QStringLiteral("c"));

        // A button placed with `before` leaves as its own.
        f.window.removeDockWidget(f.panel(QStringLiteral("c")));
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("a b | g"));
        QCOMPARE(Frame::names(f.window._leftTopButtons), QStringLiteral("a b"));
        QVERIFY(f.pairingHolds());
        QCOMPARE(f.state(), QStringLiteral("L[b]+ R[]- BL[] BR[] B-"));
        // Neither the panel nor the button is deleted; the button is of no use.
        QCOMPARE(f.panel(QStringLiteral("c"))->parentWidget(), f.window._leftStacked);
        QVERIFY(cButton);
        QVERIFY(cButton->isHidden());
        // Checking a button of a removed panel must have no effect: b stays checked and the dock
        // stays as it is.
        cButton->setChecked(true);
        QCOMPARE(f.state(), QStringLiteral("L[b]+ R[]- BL[] BR[] B-"));

        // Removing the shown panel leaves its dock open on the next page, unchecked.
        f.window.removeDockWidget(f.panel(QStringLiteral("b")));
        // "L[]+" is a state that hiding never gives: the dock is open and no button is checked.
        // Removal neither closes the dock nor checks the button of the page that follows.
        QCOMPARE(f.state(), QStringLiteral("L[]+ R[]- BL[] BR[] B-"));
        QCOMPARE(f.window._leftStacked->currentWidget(), f.panel(QStringLiteral("a")));
        f.window.removeDockWidget(f.panel(QStringLiteral("a")));
        QCOMPARE(f.window._leftStacked->count(), 0);
        // Even an empty stack leaves the dock open; emptiedDock_staysQuiet lays out a dock in that
        // state.
        QCOMPARE(f.state(), QStringLiteral("L[]+ R[]- BL[] BR[] B-"));

        // The bar stays while its bottom group has buttons; the last one hides it.
        QVERIFY(!f.window._leftToolBar->isHidden());
        f.window.removeDockWidget(f.panel(QStringLiteral("g")));
        QVERIFY(f.window._leftToolBar->isHidden());
        QVERIFY(!f.window._rightToolBar->isHidden());

        // The panel g is still a child of its stack, but having been removed it counts as unknown,
        // so a second removal throws just as for a stranger.
        QVERIFY_THROWS_EXCEPTION(KeyError, f.window.removeDockWidget(f.panel(QStringLiteral("g"))));
        QVERIFY_THROWS_EXCEPTION(KeyError, f.window.showDockWidget(f.panel(QStringLiteral("g"))));
        QVERIFY_THROWS_EXCEPTION(KeyError, f.window.removeDockWidget(nullptr));
        QCOMPARE(Frame::names(f.window._rightTopButtons), QStringLiteral("r"));

        // A removed panel can come back.
        f.add(QStringLiteral("L a"));
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("a |"));
        QVERIFY(f.pairingHolds());
    }

    void deletedPanel_leavesItsGroup()
    {
        Frame f;
        for (const char *op : {"L a", "L b", "L c"})
            f.add(QLatin1String(op));
        f.window.showDockWidget(f.panel(QStringLiteral("c")));
        // take() drops the name from the hash before the widget dies, so that a later panel("b")
        // cannot hand back a null entry.
        delete f.panels.take(QStringLiteral("b")).data();
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("a c |"));
        QCOMPARE(f.window._widgetButtons.size(), 2);
        QVERIFY(f.pairingHolds());
        // With b gone, c has moved from page 2 to page 1. Clicking both remaining buttons shows
        // that they find their pages after the shift and do not use an old index.
        f.button(QStringLiteral("a"))->click();
        QCOMPARE(f.window._leftStacked->currentWidget(), f.panel(QStringLiteral("a")));
        f.button(QStringLiteral("c"))->click();
        QCOMPARE(f.window._leftStacked->currentWidget(), f.panel(QStringLiteral("c")));

        // A removed panel's deletion concerns the window no more.
        f.window.removeDockWidget(f.panel(QStringLiteral("a")));
        delete f.panels.take(QStringLiteral("a")).data();
        // Only c is left, once: deleting a after its removal must not take out a second entry.
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("c |"));
        QVERIFY(f.pairingHolds());
    }

    // The host deletes the button of the shown panel: the window forgets the button
    // as it goes; its panel stays in the group without one, and the rest works on.
    void deletedButton_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("buttons"); // the group's list afterwards
        QTest::addColumn<QString>("state"); // checked buttons and dock afterwards
        QTest::addColumn<QString>("current"); // the group's current page afterwards
        for (const char *area : {"L", "BR"}) {
            // The button of a is deleted while its panel is shown. Its place in the list stays as
            // "-", because page 0 is still there and the list must match the stack; showing b
            // afterwards is an ordinary switch.
            QTest::addRow("%s, other panel shown", area) << area << "show b"
                                                         << "- b"
                                                         << "[b]+"
                                                         << "b";
            // Without a button there is nothing to check, so both showing and hiding a have no
            // effect: the dock stays open on page a.
            QTest::addRow("%s, its panel shown", area) << area << "show a"
                                                       << "- b"
                                                       << "[]+"
                                                       << "a";
            // Removing or deleting the panel takes away its page, and only then does the "-" leave
            // the list. The dock stays open on b, unchecked, as after any removal of a shown
            // panel.
            QTest::addRow("%s, its panel removed", area) << area << "remove a"
                                                         << "b"
                                                         << "[]+"
                                                         << "b";
            QTest::addRow("%s, its panel deleted", area) << area << "delete a"
                                                         << "b"
                                                         << "[]+"
                                                         << "b";
            // A panel held without a button is not returned as a repeat. It leaves its old place
            // and joins at the end with a new button, hence "b a", while b has become the current
            // page and nothing is checked.
            QTest::addRow("%s, its panel added again", area) << area << "add a"
                                                             << "b a"
                                                             << "[]+"
                                                             << "b";
        }
    }

    void deletedButton()
    {
        QFETCH(QString, area);
        QFETCH(QString, then);
        QFETCH(QString, buttons);
        QFETCH(QString, state);
        QFETCH(QString, current);
        Frame f;
        f.add(area + QStringLiteral(" a"));
        f.add(area + QStringLiteral(" b"));
        const Frame::Group g = f.group(area);
        f.window.showDockWidget(f.panel(QStringLiteral("a")));
        // From here on f.button("a") is null, though the panel is still held by the window.
        delete f.button(QStringLiteral("a"));

        if (then == QLatin1String("show b")) {
            f.window.showDockWidget(f.panel(QStringLiteral("b")));
        } else if (then == QLatin1String("show a")) {
            f.window.showDockWidget(f.panel(QStringLiteral("a")));
            f.window.hideDockWidget(f.panel(QStringLiteral("a")));
        } else if (then == QLatin1String("remove a")) {
            f.window.removeDockWidget(f.panel(QStringLiteral("a")));
            // Removal without a button treats the panel as usual: it is not deleted and stays a
            // child of the stack.
            QCOMPARE(f.panel(QStringLiteral("a"))->parentWidget(), g.stacked);
        } else if (then == QLatin1String("delete a")) {
            delete f.panels.take(QStringLiteral("a")).data();
        } else {
            QGadgetkey *again = f.add(area + QStringLiteral(" a"));
            QVERIFY(again);
            QCOMPARE(f.button(QStringLiteral("a")), again);
        }
        QCOMPARE(Frame::names(*g.buttons), buttons);
        // The deleted button's entry left its bar with it.
        const QString onBar = QString(buttons).remove(QStringLiteral("- "));
        // The list keeps a "-" for the page but the bar has no gap: "- b" becomes "b", which gives
        // "b |" for L and "| b" for BR, where the buttons stand below the spacer.
        QCOMPARE(f.bar(g.bar),
                 area == QLatin1String("L") ? onBar + QStringLiteral(" |") : QStringLiteral("| ") + onBar);
        QCOMPARE(f.groupState(area), state);
        QCOMPARE(g.stacked->currentWidget()->objectName(), current);
        QVERIFY(f.pairingHolds());
        QVERIFY(!g.bar->isHidden());

        // The other button still switches its panel on and off.
        f.window.hideDockWidget(f.panel(QStringLiteral("b")));
        // In all cases but "show b" the dock is open here with no button checked. Hiding b must
        // close it even though b is unchecked; compare hiding_andClickingTheCheckedButton, where
        // hiding a panel that is not shown leaves the dock open because another button is checked.
        QCOMPARE(f.groupState(area), QStringLiteral("[]-"));
        f.button(QStringLiteral("b"))->click();
        QCOMPARE(f.groupState(area), QStringLiteral("[b]+"));
        QCOMPARE(g.stacked->currentWidget(), f.panel(QStringLiteral("b")));
        f.button(QStringLiteral("b"))->click();
        QCOMPARE(f.groupState(area), QStringLiteral("[]-"));

        // A panel left without a button still leaves like any other.
        if (f.panels.contains(QStringLiteral("a"))
            && f.window._widgetButtons.contains(f.panel(QStringLiteral("a")))) {
            // The condition asks the hash first because panel() would create a new a after "delete
            // a". It holds for the two "show" cases, where a is still without a button, and for
            // "add a", where it has a new one.
            f.window.removeDockWidget(f.panel(QStringLiteral("a")));
            QVERIFY_THROWS_EXCEPTION(KeyError, f.window.showDockWidget(f.panel(QStringLiteral("a"))));
        }
        // Whichever way a went, the group ends with b alone.
        QCOMPARE(Frame::names(*g.buttons), QStringLiteral("b"));
        QVERIFY(f.pairingHolds());
    }

    // A side bar whose last button is deleted hides, whichever group held it.
    void deletedButton_hidesAnEmptySide()
    {
        Frame f;
        for (const char *op : {"L a", "BL g", "R r"})
            f.add(QLatin1String(op));
        delete f.button(QStringLiteral("a"));
        // The top group has no button left, but g in the bottom group still needs the bar.
        QVERIFY(!f.window._leftToolBar->isHidden());
        delete f.button(QStringLiteral("g"));
        QVERIFY(f.window._leftToolBar->isHidden());
        QVERIFY(!f.window._rightToolBar->isHidden());
        QCOMPARE(f.bar(f.window._leftToolBar), QStringLiteral("|"));
        QVERIFY(f.pairingHolds());

        // Their panels are still panels: showing changes nothing, removing works.
        f.window.showDockWidget(f.panel(QStringLiteral("g")));
        // The panel is known, so there is no KeyError, but with no button to check the dock stays
        // closed.
        QCOMPARE(f.state(), QStringLiteral("L[]- R[]- BL[] BR[] B-"));
        f.window.removeDockWidget(f.panel(QStringLiteral("g")));
        f.window.removeDockWidget(f.panel(QStringLiteral("a")));
        // Only r is left; the panels without buttons had kept their entries until they were
        // removed.
        QCOMPARE(f.window._widgetButtons.size(), 1);
        QVERIFY(f.pairingHolds());
    }

    // A host slot on one button's toggled() deletes another button of the group while
    // the window is still switching the group from a to b.
    void deletedButton_inAToggledSlot_data()
    {
        QTest::addColumn<QString>("slotOn"); // the button whose toggled() deletes
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("current");
        // a goes while b is being checked: the switch still completes, and the page of a keeps its
        // place as "-".
        QTest::newRow("b checked, deletes a") << "b"
                                              << "a"
                                              << "- b"
                                              << "[b]+"
                                              << "b";
        // b goes while a is being unchecked on its behalf: the switch has no target left, so the
        // dock closes and the page stays on a.
        QTest::newRow("a unchecked, deletes b") << "a"
                                                << "b"
                                                << "a -"
                                                << "[]-"
                                                << "a";
    }

    void deletedButton_inAToggledSlot()
    {
        QFETCH(QString, slotOn);
        QFETCH(QString, deleted);
        QFETCH(QString, buttons);
        QFETCH(QString, state);
        QFETCH(QString, current);
        Frame f;
        f.add(QStringLiteral("L a"));
        f.add(QStringLiteral("L b"));
        f.window.showDockWidget(f.panel(QStringLiteral("a")));
        // The slot runs at each toggled() of its button. Once the victim is gone the QPointer is
        // null, and deleting null does nothing.
        QPointer<QGadgetkey> victim = f.button(deleted);
        connect(f.button(slotOn), &QAbstractButton::toggled, &f.window, [&victim] { delete victim.data(); });
        f.window.showDockWidget(f.panel(QStringLiteral("b")));
        QVERIFY(!victim);
        QCOMPARE(Frame::names(f.window._leftTopButtons), buttons);
        QCOMPARE(f.groupState(QStringLiteral("L")), state);
        QCOMPARE(f.window._leftStacked->currentWidget()->objectName(), current);
        QVERIFY(f.pairingHolds());
    }

    // A panel added and taken away again and again, in every way, leaves the window
    // holding what it held after the first time: no entry of its bar stays behind.
    void panelCycles_leaveNothingBehind_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("order");
        for (const char *area : {"L", "BR"}) {
            for (const char *order : {"removed, deleted", "panel deleted", "button deleted"})
                QTest::addRow("%s, %s", area, order) << area << order;
        }
    }

    void panelCycles_leaveNothingBehind()
    {
        QFETCH(QString, area);
        QFETCH(QString, order);
        QHallframe window;
        // One life of a panel, ended in one of three orders. Showing it first means that it always
        // goes while its dock is open. The window deletes neither the panel nor the button on
        // removal, so the round deletes both itself.
        auto round = [&] {
            auto *panel = new QLabel(QStringLiteral("panel"));
            panel->setObjectName(QStringLiteral("panel"));
            QGadgetkey *button = window.addDockWidget(Frame::area(area), panel);
            window.showDockWidget(panel);
            if (order == QLatin1String("removed, deleted")) {
                window.removeDockWidget(panel);
                delete panel;
                delete button;
            } else if (order == QLatin1String("panel deleted")) {
                delete panel;
                // The button outlives its panel, so it still has to be deleted here, and that must
                // not disturb a window which has already dropped the panel.
                delete button;
            } else {
                delete button;
                delete panel;
            }
            // Objects handed to deleteLater() wait for an event loop, which does not run here.
            // Without this call they would still be counted as left behind.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        auto count = [&window] {
            // Counts all descendants, and separately the QWidgetActions, which is what a tool bar
            // makes for each widget put on it. A bar entry that outlived its button would show in
            // the second number.
            return std::pair(window.findChildren<QObject *>().size(),
                             window.findChildren<QWidgetAction *>().size());
        };
        round();
        // The baseline is taken after one round, so whatever the window creates once and keeps is
        // not counted as a leak. One object left per round would raise the count by 100.
        const auto first = count();
        for (int i = 0; i < 100; ++i)
            round();
        QCOMPARE(count(), first);
        QCOMPARE(first.second, 2); // the spacers'
        QVERIFY(window._widgetButtons.isEmpty());
        QVERIFY(window._leftToolBar->isHidden());
        QVERIFY(window._rightToolBar->isHidden());
    }

    void emptiedDock_staysQuiet_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("deletePanel");
        for (const char *area : {"L", "R", "BL", "BR"}) {
            QTest::addRow("%s removed", area) << QString::fromLatin1(area) << false;
            QTest::addRow("%s deleted", area) << QString::fromLatin1(area) << true;
        }
    }

    // A shown dock whose last panel goes is laid out with nothing in it; Qt has no
    // complaint about the dock's size.
    void emptiedDock_staysQuiet()
    {
        QFETCH(QString, area);
        QFETCH(bool, deletePanel);
        // Set before the window exists, so that a matching warning at any later point fails the
        // test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QDockWidget")));
        Frame f;
        f.add(area + QStringLiteral(" a"));
        f.window.resize(600, 400);
        f.window.show();
        // The window really has to be on screen: a hidden one would not go through the layout in
        // which such a warning can appear.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, testlimits::waitMs));
        f.window.showDockWidget(f.panel(QStringLiteral("a")));
        QApplication::processEvents();
        if (deletePanel)
            delete f.panels.take(QStringLiteral("a")).data();
        else
            f.window.removeDockWidget(f.panel(QStringLiteral("a")));
        // The new size forces another layout while the dock is open and empty, and processEvents()
        // lets it happen before the test ends.
        f.window.resize(610, 410);
        QApplication::processEvents();
    }

    void close_emitsClosedOnce()
    {
        QHallframe window;
        QSignalSpy closed(&window, &QHallframe::closed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        QVERIFY(window.close());
        // The signal must come once per close, so a host can delete or save in it without guarding
        // against a second call.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window.isVisible());
    }

    void titleBarClose_closesOnce_data()
    {
        QTest::addColumn<bool>("deleteOnClose");
        QTest::newRow("the host deletes the window in closed()") << true;
        QTest::newRow("the host keeps the window") << false;
    }

    void titleBarClose_closesOnce()
    {
        QFETCH(bool, deleteOnClose);
        // Becomes null when the host's slot deletes the window, which is how the end of the test
        // tells the two cases apart.
        QPointer<QHallframe> window = new QHallframe;
        int closed = 0;
        connect(window, &QHallframe::closed, this, [&] {
            ++closed;
            if (deleteOnClose)
                delete window.data();
        });
        // The button's own release handling goes on after its clicked(): the window,
        // and the button with it, must outlive it.
        bool insideClick = false;
        // destroyed() copies insideClick at the moment the window dies. It becomes true only if
        // that happens before mouseClick() has returned, that is, with the button's handler still
        // on the stack.
        bool deletedInsideClick = false;
        connect(window, &QObject::destroyed, this, [&] { deletedInsideClick = insideClick; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, testlimits::waitMs));

        // A press and a release on the button, as the pointer gives them.
        insideClick = true;
        QTest::mouseClick(window->titleBar()->windowButton(QModernTitleBar::WindowButton::Close),
                          Qt::LeftButton);
        insideClick = false;
        QVERIFY(!deletedInsideClick);
        // Waits instead of comparing at once, because the close may arrive from the event loop
        // after the click has returned.
        QTRY_COMPARE_WITH_TIMEOUT(closed, 1, testlimits::waitMs);
        QCOMPARE(window.isNull(), deleteOnClose);
        // Gives a second, queued close the chance to arrive before the count is checked again.
        QApplication::processEvents();
        QCOMPARE(closed, 1);
        if (window)
            QVERIFY(!window->isVisible());
        // Frees the window in the case where the host keeps it; in the other the pointer is
        // already null and this does nothing.
        delete window.data();
    }
};

// Widgets need a QApplication, which this macro creates before it runs the test slots, once per
// row where a slot has a matching _data function.
QTEST_MAIN(TestHallframe)
#include "tst_hallframe.moc"
