#include "applicationchange.h"
#include "menulook.h"
#include "restingpointer.h"
#include "shownplace.h"
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/orbilist.h"

#include <QCursor>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

using namespace varnel;
using Action = varnel::QAction;

namespace {

class Menu : public QOrbilist
{
public:
    using QOrbilist::_closeParentMenus;
    using QOrbilist::_hide;
    using QOrbilist::_itemClicked;
    using QOrbilist::_itemEntered;
    using QOrbilist::_timer;
    using QOrbilist::_view;
    using QOrbilist::mouseMoveEvent;
    using QOrbilist::mousePressEvent;
    using QOrbilist::QOrbilist;
};

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void sendKey(MenuActionListWidget *list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    list->keyPressEvent(&event);
}

void moveMouse(Menu &menu, const QPoint &global)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(menu.mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    menu.mouseMoveEvent(&event);
}

struct Chain
{
    QPointer<Menu> top;
    QPointer<Menu> sub;
    Action *inTop;
    Action *inSub;
};

// A menu of one action and a sub-menu of one action, both on the heap: a test's
// handlers may delete them.
Chain makeChain(QObject *owner)
{
    Chain chain {new Menu("top"), new Menu("sub"), new Action("in top", owner), new Action("in sub", owner)};
    chain.top->addAction(chain.inTop);
    chain.top->addMenu(chain.sub);
    chain.sub->addAction(chain.inSub);
    return chain;
}

QPoint globalCentreOf(MenuActionListWidget *list, QListWidgetItem *row)
{
    return list->viewport()->mapToGlobal(list->visualItemRect(row).center());
}

// Chooses the list's row as a user would, or as an owner handing the list a key:
// "pointer" presses and releases on it through the menu's window, "return" makes it
// current and presses Return through the window, "key call" makes it current and
// hands Return to the list's keyPressEvent.
void chooseRow(QWidget *menu, MenuActionListWidget *list, int row, const QString &way)
{
    if (way == u"pointer") {
        const QPoint at = menu->mapFromGlobal(globalCentreOf(list, list->item(row)));
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        return;
    }
    list->setCurrentRow(row);
    if (way == u"return")
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    else
        sendKey(list, Qt::Key_Return);
}

// A command menu with everything a row's measures come from (sections, an icon,
// shortcuts, a checked action, a sub-menu), and Qt's menu with the same entries.
struct CommandMenus
{
    explicit CommandMenus(QObject *owner)
    {
        auto *copy = new Action(QStringLiteral("Copy"), owner);
        copy->setIcon(QTheme::instance()->icon(QStringLiteral("copy")));
        copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        auto *find = new Action(QStringLiteral("Find in Files..."), owner);
        find->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
        auto *wrap = new Action(QStringLiteral("Word Wrap"), owner);
        wrap->setCheckable(true);
        wrap->setChecked(true);
        menu.addSections({QStringLiteral("edit"), QStringLiteral("view")});
        menu.addActions({copy, find}, QStringLiteral("edit"));
        menu.addAction(wrap, QStringLiteral("view"));
        menu.addMenu(&sub, QStringLiteral("view"));
        sub.addAction(new Action(QStringLiteral("notes.txt"), owner));

        twin.addAction(copy->icon(), copy->text())->setShortcut(copy->shortcut());
        twin.addAction(find->text())->setShortcut(find->shortcut());
        twin.addSeparator();
        ::QAction *twinWrap = twin.addAction(wrap->text());
        twinWrap->setCheckable(true);
        twinWrap->setChecked(true);
        twinSub.addAction(QStringLiteral("notes.txt"));
        twin.addMenu(&twinSub);
    }

    // The menu and its sub-menu open at `at`, above Qt's menu when `withTwin`.
    bool open(const QPoint &at, bool withTwin)
    {
        if (withTwin) {
            twin.popup(at);
            if (!QTest::qWaitForWindowExposed(&twin, testlimits::waitMs))
                return false;
        }
        menu.show(at);
        auto *opener = menu.findChild<SubMenuItemWidget *>();
        if (!opener || !QTest::qWaitForWindowExposed(&menu, testlimits::waitMs))
            return false;
        opener->showSubMenu();
        return QTest::qWaitForWindowExposed(&sub, testlimits::waitMs);
    }

    void close()
    {
        sub.close();
        menu.close();
        twin.close();
    }

    Menu menu;
    Menu sub {QStringLiteral("Open Recent")};
    QMenu twin;
    QMenu twinSub {QStringLiteral("Open Recent")};
};

} // namespace

class TestOrbilistInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void placementAtCorners_data();
    void placementAtCorners();
    void placementWithoutScreenUnderCursor();
    void placedBeforeItShows_data();
    void placedBeforeItShows();
    void sizeOperations();
    void closeChain();
    void closeChainSurvivesCycle();
    void closedBeforeSelectionCleared();
    void closedOnlyFromAnOpenMenu();
    void deletedByAClosedHandler_data();
    void deletedByAClosedHandler();
    void choiceSurvivesDeletion_data();
    void choiceSurvivesDeletion();
    void aboutToShowOncePerShowing();
    void ownActionSurvivesClear();
    void subMenuDelay();
    void subMenuRowWidget();
    void clickingRows();
    void pointerBackOnParent();
    void menuBarHandOver();
    void clicksOnTheBand();
    void keyboardWalk_data();
    void keyboardWalk();
    void keyboardOpensClosesAndTriggers();
    void keysOutsideTheMenuKeyboardChooseNothing();
    void throwingPredicate();
    void fontAndStyleChanges_data();
    void fontAndStyleChanges();

private:
    QObject *_owner = nullptr;
};

void TestOrbilistInteraction::init()
{
    _owner = new QObject;
    restingpointer::park();
}

void TestOrbilistInteraction::cleanup()
{
    delete _owner;
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

void TestOrbilistInteraction::placement_data()
{
    // Expected position in terms of the area r, the band m and the window size (W, H).
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("where");
    const QRect r = screenArea();
    QTest::newRow("middle") << r.center() << "middle";
    QTest::newRow("right edge") << QPoint(r.right() - 5, r.center().y()) << "right";
    QTest::newRow("left of the area") << QPoint(r.left() - 40, r.center().y()) << "left";
    QTest::newRow("bottom edge") << QPoint(r.center().x(), r.bottom() - 5) << "bottom";
    QTest::newRow("above the area") << QPoint(r.center().x(), r.top() - 40) << "top";
    QTest::newRow("bottom-right corner") << r.bottomRight() << "bottom-right";
    QTest::newRow("top-left corner") << QPoint(r.left() - 10, r.top() - 10) << "top-left";
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    QTest::newRow("largest int both ways") << QPoint(MAX, MAX) << "bottom-right";
    QTest::newRow("smallest int both ways") << QPoint(MIN, MIN) << "top-left";
    QTest::newRow("largest x, smallest y") << QPoint(MAX, MIN) << "top-right";
    QTest::newRow("smallest x, largest y") << QPoint(MIN, MAX) << "bottom-left";
}

void TestOrbilistInteraction::placement()
{
    QFETCH(QPoint, pos);
    QFETCH(QString, where);
    Menu menu;
    for (int i = 0; i < 6; ++i)
        menu.addAction(new Action(QStringLiteral("Action number %1").arg(i), _owner));
    menu.show(QPoint(0, 0)); // fixes the size the next placement works with
    menu.hide();

    const QRect r = screenArea();
    const QMargins m = menu.layout()->contentsMargins();
    const QSize size = menu.layout()->sizeHint();
    QCOMPARE(size, QSize(menu.width() + m.left() + m.right(), menu.height() + m.top() + m.bottom()));
    const int w = size.width();
    const int h = size.height();
    QPoint expected;
    if (where.contains("right"))
        expected.setX(r.right() - w + m.right());
    else if (where.contains("left"))
        expected.setX(r.left() - m.left());
    else
        expected.setX(pos.x() - m.left());
    if (where.contains("bottom"))
        expected.setY(r.bottom() - h + m.bottom());
    else if (where.contains("top"))
        expected.setY(r.top() - m.top());
    else
        expected.setY(pos.y() - m.top());
    QCOMPARE(menu.adjustPosition(pos), expected);

    menu.show(pos);
    QCOMPARE(menu.geometry().topLeft(), expected);
    const QPoint listTopLeft = menu._view->mapToGlobal(QPoint(0, 0));
    if (where == "middle")
        QCOMPARE(listTopLeft, pos);
    // The list itself stays inside the area, one column/row short at the right and bottom.
    QVERIFY(listTopLeft.x() >= r.left() && listTopLeft.y() >= r.top());
    QVERIFY(listTopLeft.x() + menu.width() - 1 <= r.right() - 1);
    QVERIFY(listTopLeft.y() + menu.height() - 1 <= r.bottom() - 1);
}

// The menu is placed at the size it is shown with: on its first showing, and after
// rows were added since the last one.
void TestOrbilistInteraction::placementAtCorners_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<bool>("grown");
    const QRect r = screenArea();
    const QList<QPair<const char *, QPoint>> corners = {{"top-left", r.topLeft()},
                                                        {"top-right", r.topRight()},
                                                        {"bottom-left", r.bottomLeft()},
                                                        {"bottom-right", r.bottomRight()}};
    for (const auto &[name, point] : corners) {
        QTest::addRow("%s, first showing", name) << point << false;
        QTest::addRow("%s, rows added", name) << point << true;
    }
}

void TestOrbilistInteraction::placementAtCorners()
{
    QFETCH(QPoint, corner);
    QFETCH(bool, grown);
    Menu menu;
    menu.addAction(new Action(QStringLiteral("one row"), _owner));
    if (grown) {
        menu.show(screenArea().center());
        menu.hide();
        for (int i = 0; i < 12; ++i)
            menu.addAction(new Action(QStringLiteral("a further, longer row %1").arg(i), _owner));
    }
    menu.show(corner);

    // Where the size it now has puts it, and its list inside the area: every row can be reached.
    QCOMPARE(menu.geometry().topLeft(), menu.adjustPosition(corner));
    const QRect list(menu._view->mapToGlobal(QPoint(0, 0)), menu._view->size());
    QVERIFY2(screenArea().contains(list),
             qPrintable(QStringLiteral("list at %1,%2 size %3x%4")
                            .arg(list.x())
                            .arg(list.y())
                            .arg(list.width())
                            .arg(list.height())));
    // As close to the corner as the area allows.
    const QRect r = screenArea();
    QCOMPARE(list.left(), corner.x() == r.left() ? r.left() : r.right() - list.width());
    QCOMPARE(list.top(), corner.y() == r.top() ? r.top() : r.bottom() - list.height());
}

void TestOrbilistInteraction::placementWithoutScreenUnderCursor()
{
    Menu menu;
    menu.addAction(new Action("a", _owner));
    menu.show(QPoint(0, 0));
    menu.hide();
    QCursor::setPos(-20000, -20000);
    if (QGuiApplication::screenAt(QCursor::pos()))
        QSKIP("the platform keeps the cursor on a screen");
    const QMargins m = menu.layout()->contentsMargins();
    const QPoint pos = screenArea().center();
    QCOMPARE(menu.adjustPosition(pos), pos - QPoint(m.left(), m.top()));
}

// The window stands where it is asked for, at its size, from the moment it shows, on
// every showing and for a sub-menu beside its row: a window system that places a
// pop-up only when it maps it (Wayland) keeps it where it stood then. A sub-menu is
// by then a pop-up of its parent menu's window, which Wayland places it relative to
// and ends it with.
void TestOrbilistInteraction::placedBeforeItShows_data()
{
    QTest::addColumn<QString>("showing");
    QTest::newRow("first showing") << "first";
    QTest::newRow("again, elsewhere") << "again";
    QTest::newRow("again, grown") << "grown";
    QTest::newRow("sub-menu") << "sub-menu";
}

void TestOrbilistInteraction::placedBeforeItShows()
{
    QFETCH(QString, showing);
    const ShownPlaces shown;
    Menu top("top"), sub("sub");
    top.addAction(new Action("first", _owner));
    top.addMenu(&sub);
    sub.addAction(new Action("in sub", _owner));
    const QRect r = screenArea();
    if (showing == u"again" || showing == u"grown") {
        top.show(r.topLeft() + QPoint(30, 30));
        top.hide();
        if (showing == u"grown") {
            for (int i = 0; i < 5; ++i)
                top.addAction(new Action(QStringLiteral("a further, longer row %1").arg(i), _owner));
        }
    }
    QPoint pos = r.center() - QPoint(150, 150);
    top.show(pos);
    Menu *menu = &top;
    if (showing == u"sub-menu") {
        auto *row = top.findChild<SubMenuItemWidget *>();
        QVERIFY(row);
        pos = row->mapToGlobal(QPoint(row->width(), 0));
        row->showSubMenu();
        menu = &sub;
    }
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->_view->mapToGlobal(QPoint(0, 0)), pos);
    const QRect placed = static_cast<QWidget *>(menu)->geometry();
    QCOMPARE(shown.at(menu).widget, placed);
    QCOMPARE(shown.at(menu).window, placed);
    if (menu == &sub)
        QCOMPARE(sub.windowHandle()->transientParent(), top.windowHandle());
}

void TestOrbilistInteraction::sizeOperations()
{
    Menu menu;
    menu.addAction(new Action("a", _owner));
    menu.show(screenArea().center());
    const QSize window = static_cast<QWidget &>(menu).size();
    const QMargins m = menu.layout()->contentsMargins();
    QCOMPARE(window, QSize(menu.width() + m.left() + m.right(), menu.height() + m.top() + m.bottom()));
    QCOMPARE(menu.minimumSize(), menu._view->minimumSize());
    QCOMPARE(menu.maximumHeight(), menu._view->maximumHeight());

    const QList<std::function<void()>> refused = {
        [&] { menu.setMinimumHeight(10); },        [&] { menu.setMinimumSize(10, 10); },
        [&] { menu.setMinimumSize(QSize(1, 1)); }, [&] { menu.setFixedSize(QSize(1, 1)); },
        [&] { menu.setFixedSize(5, 5); },          [&] { menu.setMaximumSize(5, 5); },
        [&] { menu.setMaximumSize(QSize(5, 5)); }, [&] { menu.setMaximumWidth(5); },
        [&] { menu.setMaximumHeight(5); },
    };
    for (const auto &call : refused) {
        bool thrown = false;
        try {
            call();
        } catch (const NotImplementedError &error) {
            thrown = error.message().isEmpty();
        }
        QVERIFY(thrown);
        QCOMPARE(static_cast<QWidget &>(menu).size(), window);
    }

    menu.setMinimumWidth(500);
    QCOMPARE(menu._view->minimumWidth(), 500);
    menu.adjustSize();
    QCOMPARE(menu.width(), 500);
    QCOMPARE(static_cast<QWidget &>(menu).width(), 500 + m.left() + m.right());

    menu.setMaxVisibleItems(7);
    QCOMPARE(menu._view->maxVisibleItems(), qint64(7));
}

void TestOrbilistInteraction::closeChain()
{
    Menu top("top"), middle("middle"), inner("inner");
    middle.addMenu(&inner);
    top.addMenu(&middle);
    QStringList order;
    for (Menu *m : {&top, &middle, &inner})
        connect(m, &QOrbilist::closed, this, [&order, m] { order.append(m->title()); });

    top.show(QPoint(100, 100));
    middle.show(QPoint(300, 100));
    QVERIFY(top._view->item(0)->isSelected()); // the opener row shows as selected
    inner.show(QPoint(500, 100));

    inner._hide(false); // a sub-menu alone: hidden, nothing emitted, parents stay
    QVERIFY(!inner.isVisible() && middle.isVisible() && top.isVisible());
    QVERIFY(order.isEmpty());

    inner.show(QPoint(500, 100));
    inner._hide(true);
    QCOMPARE(order, (QStringList {"inner", "middle", "top"}));
    QVERIFY(!top.isVisible() && !middle.isVisible() && !inner.isVisible());
    QVERIFY(!top._closeParentMenus && !middle._closeParentMenus && !inner._closeParentMenus);

    // A top menu closes alone.
    order.clear();
    top.show(QPoint(100, 100));
    top._hide(false);
    QCOMPARE(order, QStringList {"top"});
}

void TestOrbilistInteraction::closeChainSurvivesCycle()
{
    Menu a("a"), b("b");
    a.addMenu(&b);
    b.addMenu(&a); // each is now the other's sub-menu
    QStringList closings;
    connect(&a, &QOrbilist::closed, this, [&] { closings << QStringLiteral("a"); });
    connect(&b, &QOrbilist::closed, this, [&] { closings << QStringLiteral("b"); });
    a.show(QPoint(100, 100));
    b.show(QPoint(300, 100));
    b._hide(true);
    QVERIFY(!a.isVisible() && !b.isVisible());
    QCOMPARE(closings,
             (QStringList {QStringLiteral("b"), QStringLiteral("a")})); // innermost first, once each
}

void TestOrbilistInteraction::closedBeforeSelectionCleared()
{
    Menu menu;
    menu.addAction(new Action("a", _owner));
    menu.show(QPoint(100, 100));
    menu._view->item(0)->setSelected(true);
    int selectedAtSignal = -1;
    connect(&menu, &QOrbilist::closed, this,
            [&] { selectedAtSignal = int(menu._view->selectedItems().size()); });
    menu.close();
    QCOMPARE(selectedAtSignal, 1);
    QVERIFY(menu._view->selectedItems().isEmpty());
}

// A sub-menu that the host showed on its own closes its chain when an action is
// chosen; its parent, never open, announces nothing.
void TestOrbilistInteraction::closedOnlyFromAnOpenMenu()
{
    Menu top("top"), sub("sub");
    auto *action = new Action("a", _owner);
    sub.addAction(action);
    top.addMenu(&sub);
    QSignalSpy topClosed(&top, &QOrbilist::closed);
    QSignalSpy subClosed(&sub, &QOrbilist::closed);
    QSignalSpy triggered(action, &::QAction::triggered);

    sub.show(QPoint(300, 100));
    sub._itemClicked(sub._view->item(0));
    QCOMPARE(subClosed.count(), 1);
    QCOMPARE(topClosed.count(), 0);
    QCOMPARE(triggered.count(), 1);

    // Closing a hidden menu, or closing twice, announces nothing more.
    top.close();
    sub.close();
    QCOMPARE(topClosed.count(), 0);
    QCOMPARE(subClosed.count(), 1);
    top.show(QPoint(100, 100));
    top.close();
    top.close();
    QCOMPARE(topClosed.count(), 1);
}

void TestOrbilistInteraction::deletedByAClosedHandler_data()
{
    // Which menu's closed() deletes which menu, and how the chain closes.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("how");
    QTest::newRow("top deletes itself, closed by the host") << "top"
                                                            << "top"
                                                            << "close";
    QTest::newRow("top deletes itself, closed alone") << "top"
                                                      << "top"
                                                      << "hide";
    QTest::newRow("top deletes itself, an action chosen in it") << "top"
                                                                << "top"
                                                                << "click top";
    QTest::newRow("sub deletes itself, an action chosen in it") << "sub"
                                                                << "sub"
                                                                << "click sub";
    QTest::newRow("top deletes the open sub") << "top"
                                              << "sub"
                                              << "click sub";
    QTest::newRow("sub deletes the top") << "sub"
                                         << "top"
                                         << "click sub";
    QTest::newRow("top deletes both") << "top"
                                      << "both"
                                      << "click sub";
}

void TestOrbilistInteraction::deletedByAClosedHandler()
{
    QFETCH(QString, handler);
    QFETCH(QString, deleted);
    QFETCH(QString, how);

    Chain made = makeChain(_owner);
    QPointer<Menu> &top = made.top;
    QPointer<Menu> &sub = made.sub;
    Action *inTop = made.inTop;
    Action *inSub = made.inSub;
    QSignalSpy topTriggered(inTop, &::QAction::triggered);
    QSignalSpy subTriggered(inSub, &::QAction::triggered);
    connect(handler == u"top" ? top.data() : sub.data(), &QOrbilist::closed, _owner, [&] {
        if (deleted != u"sub")
            delete top;
        if (deleted != u"top")
            delete sub;
    });

    top->show(QPoint(100, 100));
    if (how.endsWith(u"sub"))
        sub->show(QPoint(300, 100));
    if (how == u"close")
        top->close();
    else if (how == u"hide")
        top->_hide(false);
    else if (how == u"click top")
        top->_itemClicked(top->_view->item(0));
    else
        sub->_itemClicked(sub->_view->item(0));

    QCOMPARE(top.isNull(), deleted != u"sub");
    QCOMPARE(sub.isNull(), deleted != u"top");
    // A chosen action still runs once its chain has closed.
    QCOMPARE(topTriggered.count() + subTriggered.count(), how.startsWith(u"click") ? 1 : 0);
    for (Menu *left : {top.data(), sub.data()}) {
        if (left)
            QVERIFY(!left->isVisible());
    }
    delete top;
    delete sub;
}

void TestOrbilistInteraction::choiceSurvivesDeletion_data()
{
    QTest::addColumn<QString>("deleter");
    QTest::addColumn<QString>("way");
    for (const char *deleter : {"closed() deletes the menu", "triggered() deletes the menu",
                                "the top's closed() deletes the chain"}) {
        for (const char *way : {"pointer", "return", "key call"})
            QTest::addRow("%s, %s", deleter, way) << QString::fromLatin1(deleter) << QString::fromLatin1(way);
    }
}

// A host's reaction to a choice may delete the menus it came from, whichever way the
// row was chosen; the chain has closed before the action runs, and the action runs.
void TestOrbilistInteraction::choiceSurvivesDeletion()
{
    QFETCH(QString, deleter);
    QFETCH(QString, way);

    Chain made = makeChain(_owner);
    QPointer<Menu> &top = made.top;
    QPointer<Menu> &sub = made.sub;
    Action *inTop = made.inTop;
    Action *inSub = made.inSub;
    const bool chain = deleter.contains(u"chain");
    Action *chosen = chain ? inSub : inTop;

    QStringList order;
    connect(top, &QOrbilist::closed, _owner, [&] { order << QStringLiteral("top closed"); });
    connect(sub, &QOrbilist::closed, _owner, [&] { order << QStringLiteral("sub closed"); });
    connect(chosen, &::QAction::triggered, _owner, [&] { order << QStringLiteral("triggered"); });
    const auto deleteMenus = [&] {
        delete top;
        if (chain)
            delete sub;
    };
    if (deleter.startsWith(u"triggered"))
        connect(chosen, &::QAction::triggered, _owner, deleteMenus);
    else
        connect(top, &QOrbilist::closed, _owner, deleteMenus);

    top->show(QPoint(100, 100));
    if (chain)
        sub->show(QPoint(300, 100));
    Menu *chooser = chain ? sub.data() : top.data();
    chooseRow(chooser, chooser->_view, 0, way);

    QVERIFY(!top);
    QCOMPARE(sub.isNull(), chain);
    QCOMPARE(order,
             chain ? (QStringList {"sub closed", "top closed", "triggered"})
                   : (QStringList {"top closed", "triggered"}));
    delete sub;
}

// Hosts that fill or change a menu on aboutToShow() get it once per showing, in
// time for the preparation to take in what they did.
void TestOrbilistInteraction::aboutToShowOncePerShowing()
{
    Menu menu;
    auto *first = new Action("first", _owner);
    menu.addAction(first);
    QSignalSpy spy(&menu, &QMenu::aboutToShow);
    QStringList rowsSeen;
    connect(&menu, &QMenu::aboutToShow, _owner, [&] {
        rowsSeen << QString::number(menu._view->count());
        if (menu._view->count() == 1)
            menu.addAction(new Action("added on showing", _owner));
        first->setText(QStringLiteral("renamed"));
    });

    menu.show(QPoint(100, 100));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(menu._view->count(), 2);
    QCOMPARE(menu._view->item(0)->text(), QStringLiteral("renamed"));
    // Prepared after the handler: the added row is sized and in Qt's action list.
    QVERIFY(menu._view->item(1)->sizeHint().isValid());
    QCOMPARE(menu.actions().size(), 2);
    QCOMPARE(menu._view->height(),
             2 * menu._view->item(0)->sizeHint().height() + menu._view->viewportMargins().top()
                 + menu._view->viewportMargins().bottom() + menu._view->contentsMargins().top()
                 + menu._view->contentsMargins().bottom());

    menu.popup(QPoint(100, 100)); // shown again: a new showing
    QCOMPARE(spy.count(), 2);
    menu.hide();
    static_cast<QMenu &>(menu).popup(QPoint(100, 100)); // Qt's own path emits it itself
    QCOMPARE(spy.count(), 3);
    QCOMPARE(rowsSeen, (QStringList {"1", "2", "2"}));
}

// A menu that is its own sub-menu lists its own action in Qt's action list once
// prepared; Qt's clear would delete it.
void TestOrbilistInteraction::ownActionSurvivesClear()
{
    auto *menu = new Menu("self");
    menu->addMenu(menu);
    menu->show(QPoint(100, 100));
    const QPointer<::QAction> own = menu->menuAction();
    QVERIFY(menu->actions().contains(own.data()));
    menu->clear();
    QVERIFY(own);
    QCOMPARE(menu->menuAction(), own.data());
    QVERIFY(menu->actions().isEmpty());

    menu->hide();
    menu->menuAction()->enabledPredicate = [](::QAction *) { return true; };
    QCOMPARE(menu->addMenu(menu), own.data());
    menu->show(QPoint(100, 100));
    menu->hide();
    delete menu;
    QVERIFY(!own);
}

void TestOrbilistInteraction::subMenuDelay()
{
    Menu top, sub("sub");
    auto *a = new Action("a", _owner);
    top.addAction(a);
    top.addMenu(&sub);
    sub.addAction(new Action("inner", _owner));
    top.show(QPoint(100, 100));
    QListWidgetItem *actionRow = top._view->item(0);
    QListWidgetItem *subRow = top._view->item(1);

    // Moving on to another row before the delay ends opens nothing, once the delay
    // has run out.
    top._itemEntered(subRow);
    QVERIFY(top._timer->isActive());
    QCOMPARE(top._timer->interval(), 400);
    top._itemEntered(actionRow);
    QTRY_VERIFY_WITH_TIMEOUT(!top._timer->isActive(), testlimits::waitMs);
    QVERIFY(!sub.isVisible());

    // Entering the row again restarts the full delay: with the event loop held off
    // for longer than the delay, the first wait is due, the restarted one is not.
    top._itemEntered(subRow);
    QTest::qSleep(500);
    QCOMPARE(top._timer->remainingTime(), 0);
    top._itemEntered(subRow);
    QVERIFY(top._timer->remainingTime() > 0);
    QVERIFY(!sub.isVisible());
    top._timer->stop();

    // Resting on the row opens the sub-menu beside it, not at once.
    top._itemEntered(subRow);
    QVERIFY(!sub.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(sub.isVisible(), testlimits::waitMs);
    QWidget *rowWidget = top._view->itemWidget(subRow);
    QCOMPARE(sub._view->mapToGlobal(QPoint(0, 0)), rowWidget->mapToGlobal(QPoint(rowWidget->width(), 0)));
    sub._hide(false);

    // A click opens at once and cancels the pending delay.
    top._itemEntered(subRow);
    top._itemClicked(subRow);
    QVERIFY(sub.isVisible());
    QVERIFY(!top._timer->isActive());
    sub._hide(false);

    // A disabled sub-menu row never starts the delay and a click opens nothing.
    sub.menuAction()->setEnabled(false);
    top._itemEntered(subRow);
    QVERIFY(!top._timer->isActive());
    top._itemClicked(subRow);
    QVERIFY(!sub.isVisible());

    // A delay running while the menu is cleared finds no row to open.
    sub.menuAction()->setEnabled(true);
    top._itemEntered(subRow);
    top.hide();
    top.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!top._timer->isActive(), testlimits::waitMs);
    QVERIFY(!sub.isVisible());
}

void TestOrbilistInteraction::subMenuRowWidget()
{
    Menu top, sub("sub");
    top.addMenu(&sub);
    top.show(QPoint(100, 100));
    auto *widget = qobject_cast<SubMenuItemWidget *>(top._view->itemWidget(top._view->item(0)));
    QVERIFY(widget);
    QCOMPARE(widget->menu(), &sub);
    QSignalSpy requested(widget, &SubMenuItemWidget::showMenuRequested);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).value<QListWidgetItem *>(), top._view->item(0));
    sub.menuAction()->setEnabled(false);
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(requested.count(), 1);

    // Hidden parent: nothing opens.
    top.hide();
    widget->showSubMenu();
    QVERIFY(!sub.isVisible());

    // The chevron: at the right end, Q_MARGIN_MEDIUM in, vertically centred.
    widget->resize(200, 24);
    QImage image(200, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int side = widget->fontMetrics().height();
    const int x0 = 200 - side - Q_MARGIN_MEDIUM;
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 24; ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
    }
    QVERIFY(first >= x0);
    QVERIFY(last < x0 + side);
}

void TestOrbilistInteraction::clickingRows()
{
    Menu top("top"), middle("middle"), inner("inner");
    auto *chosen = new Action("chosen", _owner);
    auto *disabled = new Action("disabled", _owner);
    disabled->setEnabled(false);
    inner.addActions({chosen, disabled});
    middle.addMenu(&inner);
    top.addMenu(&middle);
    QStringList order;
    for (Menu *m : {&top, &middle, &inner})
        connect(m, &QOrbilist::closed, this, [&order, m] { order.append(m->title()); });
    connect(chosen, &::QAction::triggered, this, [&order] { order.append("triggered"); });

    top.show(QPoint(100, 100));
    middle.show(QPoint(300, 100));
    inner.show(QPoint(500, 100));
    inner._itemClicked(inner._view->item(1)); // disabled: nothing closes
    QVERIFY(inner.isVisible());
    QVERIFY(order.isEmpty());
    inner._itemClicked(inner._view->item(0));
    QCOMPARE(order, (QStringList {"inner", "middle", "top", "triggered"}));
}

void TestOrbilistInteraction::pointerBackOnParent()
{
    Menu top, sub("sub");
    top.addAction(new Action("first", _owner));
    top.addMenu(&sub);
    top.addAction(new Action("last", _owner));
    sub.addAction(new Action("inner", _owner));
    QSignalSpy closed(&sub, &QOrbilist::closed);
    top.show(QPoint(100, 100));
    QListWidgetItem *opener = top._view->item(1);
    top._itemClicked(opener);
    QVERIFY(sub.isVisible());

    // Over the opener row, or beside it in the list's margin: stays open.
    const QPoint onOpener = globalCentreOf(top._view, opener);
    moveMouse(sub, onOpener);
    const QPoint besideOpener(top._view->mapToGlobal(QPoint(1, 0)).x(), onOpener.y());
    moveMouse(sub, besideOpener);
    QVERIFY(sub.isVisible());

    // A press on the opener row is dropped.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(sub.mapFromGlobal(onOpener)), QPointF(onOpener),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    sub.mousePressEvent(&press);
    QVERIFY(!press.isAccepted());
    QVERIFY(sub.isVisible());

    // Outside every menu: the sub-menu's selection goes, nothing closes.
    sub._view->item(0)->setSelected(true);
    moveMouse(sub, screenArea().bottomRight() - QPoint(2, 2));
    QVERIFY(sub._view->selectedItems().isEmpty());
    QVERIFY(sub.isVisible());

    // Onto another row of the parent: the sub-menu hides, the parent's selection goes.
    top._view->item(0)->setSelected(true);
    moveMouse(sub, globalCentreOf(top._view, top._view->item(0)));
    QVERIFY(!sub.isVisible());
    QVERIFY(top.isVisible());
    QVERIFY(top._view->selectedItems().isEmpty());
    QCOMPARE(closed.count(), 0);

    // A top menu clears its selection when the pointer leaves its window.
    top._view->item(0)->setSelected(true);
    moveMouse(top, top.geometry().bottomRight() + QPoint(20, 20));
    QVERIFY(top._view->selectedItems().isEmpty());
    QVERIFY(top.isVisible());
}

void TestOrbilistInteraction::menuBarHandOver()
{
    QMenuBar bar;
    Menu file("File"), edit("Edit");
    file.addAction(new Action("open", _owner));
    bar.addMenu(&file);
    bar.addMenu(&edit);
    bar.resize(300, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, testlimits::waitMs));
    file.setMenuBar(&bar);
    QCOMPARE(file.menuBar(), &bar);
    QSignalSpy closed(&file, &QOrbilist::closed);

    file.show(QPoint(100, 100));
    moveMouse(file, bar.mapToGlobal(bar.actionGeometry(file.menuAction()).center()));
    QVERIFY(file.isVisible());
    moveMouse(file, bar.mapToGlobal(QPoint(295, 15))); // no entry there
    QVERIFY(file.isVisible());
    moveMouse(file, bar.mapToGlobal(bar.actionGeometry(edit.menuAction()).center()));
    QVERIFY(!file.isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(bar.activeAction(), edit.menuAction());
    edit.close();
}

void TestOrbilistInteraction::clicksOnTheBand()
{
    Menu menu;
    int triggered = 0;
    for (int i = 0; i < 4; ++i) {
        auto *action = new Action(QStringLiteral("action %1").arg(i), _owner);
        connect(action, &::QAction::triggered, this, [&] { ++triggered; });
        menu.addAction(action);
    }
    QSignalSpy closed(&menu, &QOrbilist::closed);
    menu.show(QPoint(100, 100));
    QWidget &window = menu;
    // Presses and releases on the band beside the rows choose nothing and keep the menu.
    for (int y = 1; y < window.height(); y += 4) {
        for (int x : {1, window.width() - 2}) {
            QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        }
    }
    QCOMPARE(triggered, 0);
    QVERIFY(menu.isVisible());
    // A press outside closes it.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(window.width() + 50, 10));
    QVERIFY(!menu.isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(triggered, 0);
}

void TestOrbilistInteraction::keyboardWalk_data()
{
    // Rows: separator, a, b (disabled), c (invisible), sub-menu, d. "-" is no current row.
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("down from nothing") << "-" << int(Qt::Key_Down) << 0 << "a";
    QTest::newRow("up from nothing") << "-" << int(Qt::Key_Up) << 0 << "d";
    QTest::newRow("down skips disabled and hidden") << "a" << int(Qt::Key_Down) << 0 << "sub";
    QTest::newRow("down wraps") << "d" << int(Qt::Key_Down) << 0 << "a";
    QTest::newRow("up wraps") << "a" << int(Qt::Key_Up) << 0 << "d";
    QTest::newRow("up skips disabled and hidden") << "sub" << int(Qt::Key_Up) << 0 << "a";
    QTest::newRow("shift+down is down") << "a" << int(Qt::Key_Down) << int(Qt::ShiftModifier) << "sub";
    QTest::newRow("ctrl+down is down") << "a" << int(Qt::Key_Down) << int(Qt::ControlModifier) << "sub";
    QTest::newRow("left on a top menu does nothing") << "a" << int(Qt::Key_Left) << 0 << "a";
    QTest::newRow("right on an action does nothing") << "a" << int(Qt::Key_Right) << 0 << "a";
}

void TestOrbilistInteraction::keyboardWalk()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    Menu menu, sub("sub");
    menu.addSection("s");
    auto *b = new Action("b", _owner);
    b->setEnabled(false);
    auto *c = new Action("c", _owner);
    c->setVisible(false);
    menu.addActions({new Action("a", _owner), b, c}, "s");
    menu.addMenu(&sub, "s");
    menu.addAction(new Action("d", _owner), "s");
    menu.show(QPoint(100, 100));
    MenuActionListWidget *list = menu._view;
    if (start != "-")
        list->setCurrentItem(list->findItems(start, Qt::MatchExactly).value(0));
    else
        list->clearSelection();
    sendKey(list, key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(), expected);
    QVERIFY(list->currentItem()->isSelected());
    QVERIFY(!sub.isVisible());
    QVERIFY(menu.isVisible());
}

void TestOrbilistInteraction::keyboardOpensClosesAndTriggers()
{
    Menu top("top"), sub("sub");
    auto *inner = new Action("inner", _owner);
    sub.addAction(inner);
    top.addMenu(&sub);
    auto *solo = new Action("solo", _owner);
    top.addAction(solo);
    QStringList order;
    connect(&top, &QOrbilist::closed, this, [&] { order.append("top"); });
    connect(&sub, &QOrbilist::closed, this, [&] { order.append("sub"); });
    connect(inner, &::QAction::triggered, this, [&] { order.append("inner"); });

    // Empty list: no key changes anything.
    Menu empty;
    empty.show(QPoint(100, 100));
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Return})
        sendKey(empty._view, key);
    QVERIFY(!empty._view->currentItem());
    QVERIFY(empty.isVisible());
    empty.hide();

    top.show(QPoint(100, 100));
    QCOMPARE(top.focusWidget(), top._view); // where Qt delivers the pop-up's keys
    QTest::keyClick(top.windowHandle(), Qt::Key_Down); // through the window, as a user's key
    QCOMPARE(top._view->currentRow(), 0);
    QVERIFY(top._view->currentItem()->isSelected());
    top._view->setCurrentRow(0);
    sendKey(top._view, Qt::Key_Right);
    QVERIFY(sub.isVisible());
    sendKey(sub._view, Qt::Key_Left); // closes the sub-menu alone
    QVERIFY(!sub.isVisible());
    QVERIFY(top.isVisible());
    QVERIFY(order.isEmpty());

    top._view->setCurrentRow(0);
    sendKey(top._view, Qt::Key_Return); // opens, closes nothing
    QVERIFY(sub.isVisible() && top.isVisible());

    // The keypad's Enter is not the menu's.
    sub._view->setCurrentRow(0);
    sendKey(sub._view, Qt::Key_Enter);
    QVERIFY(order.isEmpty());

    sendKey(sub._view, Qt::Key_Return);
    QCOMPARE(order, (QStringList {"sub", "top", "inner"}));

    // Disabled: nothing.
    order.clear();
    sub.menuAction()->setEnabled(false);
    top.show(QPoint(100, 100));
    top._view->setCurrentRow(0);
    top._view->item(0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    sendKey(top._view, Qt::Key_Right);
    sendKey(top._view, Qt::Key_Return);
    QVERIFY(!sub.isVisible());
}

// Keys the list does not take reach the menu window itself; none of them may
// choose or open an entry behind the list's back.
void TestOrbilistInteraction::keysOutsideTheMenuKeyboardChooseNothing()
{
    Menu top;
    Menu sub(QStringLiteral("Sub"));
    QStringList triggered;
    auto *first = new Action(QStringLiteral("&Open"), _owner);
    auto *second = new Action(QStringLiteral("Second"), _owner);
    connect(first, &::QAction::triggered, _owner, [&] { triggered << QStringLiteral("first"); });
    connect(second, &::QAction::triggered, _owner, [&] { triggered << QStringLiteral("second"); });
    sub.addAction(new Action(QStringLiteral("Inner"), _owner));
    top.addMenu(&sub);
    top.addActions({first, second});

    top.show(QPoint(100, 100));
    QVERIFY(top.isVisible());
    top._view->setCurrentRow(2);
    for (const int key : {int(Qt::Key_Enter), int(Qt::Key_Enter), int(Qt::Key_Tab), int(Qt::Key_Space)})
        QTest::keyClick(top.windowHandle(), Qt::Key(key));
    QTest::keyClick(top.windowHandle(), Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(top.windowHandle(), Qt::Key_O);
    QVERIFY(triggered.isEmpty());
    QVERIFY(!sub.isVisible());
    QVERIFY(top.isVisible());

    QTest::keyClick(top.windowHandle(), Qt::Key_Escape);
    QVERIFY(!top.isVisible());
}

// A failing predicate reaches the host's own show() call, and the menu stays
// hidden; shown through Qt's base class, the failure must not leave Qt's code.
void TestOrbilistInteraction::throwingPredicate()
{
    Menu menu;
    auto *action = new Action(QStringLiteral("a"), _owner);
    action->visiblePredicate = [](::QAction *) -> bool { throw RuntimeError(QStringLiteral("boom")); };
    menu.addAction(action);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, menu.show(QPoint(100, 100)));
    QVERIFY(!menu.isVisible());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("boom")));
    static_cast<QMenu &>(menu).popup(QPoint(100, 100));
}

void TestOrbilistInteraction::fontAndStyleChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("openAcross");
    for (const char *change :
         {"larger font", "smaller font", "other family", "roomier style", "menu's own font"}) {
        for (const bool sheet : {false, true}) {
            for (const bool openAcross : {false, true}) {
                QTest::addRow("%s, %s, %s", change, sheet ? "sheet built again" : "no sheet",
                              openAcross ? "open across it" : "opened after it")
                    << QString::fromLatin1(change) << sheet << openAcross;
            }
        }
    }
}

// A change of the application's font or style, the way desktops hand them over (with
// the application sheet built again from the new font, or without a sheet), or of a
// font the host set on the menu, leaves a menu made before it, and its sub-menu, as
// menus made after it: opened after the change, or open across it. Qt's menu beside
// it follows too.
void TestOrbilistInteraction::fontAndStyleChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, sheet);
    QFETCH(bool, openAcross);
    ApplicationChange application(change, sheet);
    const bool ownFont = change == u"menu's own font";
    QFont larger = QApplication::font();
    larger.setPixelSize(2 * QFontMetrics(larger).height());

    const QRect r = screenArea();
    const QPoint at = r.topLeft() + QPoint(r.width() / 8, r.height() / 8);
    CommandMenus old(_owner);
    if (openAcross)
        QVERIFY(old.open(at, true));
    const QSize twinBefore = openAcross ? old.twin.size() : old.twin.sizeHint();

    if (ownFont) {
        old.menu.setFont(larger);
        old.twin.setFont(larger);
    } else {
        application.apply();
    }
    if (!openAcross)
        QVERIFY(old.open(at, true));
    // The change reached the widgets: Qt's menu took new measures.
    QVERIFY(old.twin.size() != twinBefore);
    const MenuLook oldMenu = lookOf(&old.menu);
    const MenuLook oldSub = lookOf(&old.sub);
    old.close();

    CommandMenus fresh(_owner);
    if (ownFont)
        fresh.menu.setFont(larger);
    QVERIFY(fresh.open(at, false));
    compareLooks(oldMenu, lookOf(&fresh.menu));
    if (QTest::currentTestFailed())
        return;
    compareLooks(oldSub, lookOf(&fresh.sub));
    fresh.close();
}

QTEST_MAIN(TestOrbilistInteraction)
#include "tst_orbilist_interaction.moc"
