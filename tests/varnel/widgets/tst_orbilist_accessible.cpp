/*
 * Checks that the entries of the rounded menus read to a screen reader as Qt's own menu and list
 * entries do, follow their actions, vanish with their rows and act when chosen. With platform
 * accessibility switched on, record() receives Qt's accessibility events and turns focus events
 * into text, stored in the global list heard. Tests that compare walks send the same keys to a
 * QMenu and a rounded menu, collect what was heard with takeHeard(), and compare the readings.
 * takeHeard() empties the list, so calling it before the keys discards what opening a menu
 * announced.
 */
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/completermenu.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/orbilist.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMetaEnum>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// Qt reports accessibility events only while its platform accessibility is active,
// as it is with a screen reader running; Qt's own tests switch it on the same way.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <utility>

using namespace varnel;
using Action = varnel::QAction;

namespace {

// A Focus event as a screen reader takes it: the entry it names, read at once.
struct Heard
{
    // Guarded, because a widget may be destroyed while its events still wait in the list; it then
    // matches no container in takeHeard().
    QPointer<QObject> object;
    // Index of the entry within object; -1 means the event names the object itself and no entry of
    // it.
    int child = -1;
    // Not owned, and dangling once the row is gone, so the tests only compare it as a pointer
    // while the menu still lives.
    QAccessibleInterface *entry = nullptr;
    // Text made by describe() while the event is handled, so later changes of state do not alter
    // what was heard.
    QString reading;
};

// Global because Qt's update handler is a plain function pointer and carries no context to reach
// the test object.
QList<Heard> heard;

// Role, name and the states a screen reader speaks, then the entry's children and
// actions: what a user hears of an entry.
QString describe(QAccessibleInterface *entry)
{
    // A word of its own for a missing entry makes a comparison fail with readable text instead of
    // crashing.
    if (!entry)
        return QStringLiteral("nothing");
    // The state is a snapshot, taken anew on each call; a second describe() of the same entry
    // shows what changed in between.
    const QAccessible::State s = entry->state();
    QStringList words {
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(entry->role())),
        u'\'' + entry->text(QAccessible::Name) + u'\''};
    // The table's order is the order of the words, and rowsFollowTheirActions() compares whole
    // strings. A checked, disabled entry gives "MenuItem 'Wrap lines' checkable checked disabled
    // actions:Press", so moving a line here breaks those literals.
    const std::pair<bool, const char *> states[] = {
        {s.checkable, "checkable"},   {s.checked, "checked"},     {s.disabled, "disabled"},
        {s.focused, "focused"},       {s.invisible, "invisible"}, {s.hasPopup, "hasPopup"},
        {s.selectable, "selectable"}, {s.selected, "selected"},   {s.focusable, "focusable"},
    };
    for (const auto &[on, name] : states) {
        if (on)
            words.append(QString::fromLatin1(name));
    }
    // Children contribute their role only, without descending further. That is enough to tell an
    // entry with a sub-menu from one without, whatever the sub-menu holds. A null child reads as
    // NoRole.
    for (int i = 0; i < entry->childCount(); ++i) {
        QAccessibleInterface *child = entry->child(i);
        words.append(QStringLiteral("child:")
                     + QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(
                         child ? child->role() : QAccessible::NoRole)));
    }
    // The interface is optional: an entry that offers none gets no "actions:" word at all, which
    // differs from an empty list of names.
    if (QAccessibleActionInterface *actions = entry->actionInterface())
        words.append(QStringLiteral("actions:") + actions->actionNames().join(u'/'));
    return words.join(u' ');
}

// Installed as Qt's update handler by initTestCase(). It must read the entry here, since the event
// is valid only during the call.
void record(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus)
        return;
    // An event for the object itself is stored with a null entry and reads "nothing"; takeHeard()
    // later drops it by its negative child index.
    QAccessibleInterface *entry = event->child() >= 0 ? event->accessibleInterface() : nullptr;
    heard.append({event->object(), event->child(), entry, describe(entry)});
}

// What was heard of entries of the container `object` since the last call.
QList<Heard> takeHeard(const QObject *object)
{
    // Keeps the order of arrival, so the first element belongs to the first key pressed since the
    // last call.
    QList<Heard> of;
    for (const Heard &h : std::as_const(heard)) {
        if (h.object == object && h.child >= 0)
            of.append(h);
    }
    // Drops the events of other objects too, so events of two containers cannot be collected by
    // two calls in a row.
    heard.clear();
    return of;
}

// Reduces events to their texts, as entries and child indexes of two different menus can never be
// equal.
QStringList readings(const QList<Heard> &list)
{
    QStringList texts;
    for (const Heard &h : list)
        texts.append(h.reading);
    return texts;
}

MenuActionListWidget *listOf(const QMenu *menu)
{
    // Takes the first such list below the menu; callers that pass a popup which may be missing get
    // null back.
    return menu ? menu->findChild<MenuActionListWidget *>() : nullptr;
}

// The entry a screen reader finds where the keyboard focus is.
QAccessibleInterface *focusedEntry()
{
    // Without a focus widget the query yields null, and so does this function. Otherwise the
    // container itself is asked which of its entries has the focus.
    QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return focus ? focus->focusChild() : nullptr;
}

void pressKey(QWidget *window, Qt::Key key)
{
    // Goes to the native window rather than a chosen widget, so the key takes Qt's usual route to
    // whatever has the focus. The window handle exists only once the widget has been shown, so
    // callers wait for exposure first.
    QTest::keyClick(window->windowHandle(), key);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and calls a slot with the
// suffix _data first to fill the table for the test of the same name.
class TestOrbilistAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Called before each test function and again before each row of its data.
    void init();
    void currentRowReadsAsQMenuEntry_data();
    void currentRowReadsAsQMenuEntry();
    void comboBoxListReadsAsMenuEntries();
    void plainRowsStayListItems();
    void rowsFollowTheirActions();
    void entriesGoWithTheirRowsAndMenu();
    void actionsChooseAsTheKeyboardDoes_data();
    void actionsChooseAsTheKeyboardDoes();

private:
    // Belongs to Qt's platform integration and is not deleted here; kept so that cleanupTestCase()
    // can undo setActive().
    QPlatformAccessibility *_platform = nullptr;
};

void TestOrbilistAccessible::initTestCase()
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    _platform = integration ? integration->accessibility() : nullptr;
    QVERIFY(_platform);
    // The handler is in place before accessibility becomes active, so no event is missed in
    // between.
    QAccessible::installUpdateHandler(record);
    _platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void TestOrbilistAccessible::cleanupTestCase()
{
    // The reverse of initTestCase(): no more events are asked for, and then Qt goes back to its
    // own handling.
    _platform->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
}

void TestOrbilistAccessible::init()
{
    // Events left by the previous test or data row, such as those from closing its menus, would
    // otherwise count for the next one.
    heard.clear();
}

void TestOrbilistAccessible::currentRowReadsAsQMenuEntry_data()
{
    // Columns and the values of each row must agree in order and type with the QFETCH calls of the
    // test.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("subMenu");

    QTest::newRow("checkable checked") << "Wrap lines" << true << true << true << true << false;
    QTest::newRow("checkable unchecked") << "Show spaces" << true << false << true << true << false;
    QTest::newRow("disabled") << "Paste" << false << false << false << true << false;
    QTest::newRow("disabled checked") << "Read only" << true << true << false << true << false;
    QTest::newRow("invisible") << "Hidden" << false << false << true << false << false;
    QTest::newRow("sub-menu") << "Recent files" << false << false << true << true << true;
    QTest::newRow("plain") << "Reload" << false << false << true << true << false;
}

// Walked by Down, the rounded menu and QMenu, holding the same actions, are heard the
// same: each Down announces the entry reached, read as QMenu's entry for that action.
void TestOrbilistAccessible::currentRowReadsAsQMenuEntry()
{
    QFETCH(QString, text);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, subMenu);

    // Declared before the menus, so it is destroyed after them and the actions outlive the menus
    // showing them.
    QObject owner;
    auto *open = new Action(QStringLiteral("Open"), &owner);
    auto *entry = new Action(text, &owner);
    entry->setCheckable(checkable);
    entry->setChecked(checked);
    entry->setEnabled(enabled);
    entry->setVisible(visible);
    auto *close = new Action(QStringLiteral("Close"), &owner);

    // The rounded menu starts with a section, whose separator row is hidden.
    QOrbilist menu;
    QOrbilist sub(text);
    sub.addAction(new Action(QStringLiteral("first.txt"), &owner));
    // The rows become: 0 the hidden separator of "file", 1 Open, 2 the separator of "view", 3 the
    // entry under test, 4 Close.
    menu.addSection(QStringLiteral("file"));
    menu.addAction(open, QStringLiteral("file"));
    menu.addSection(QStringLiteral("view"));
    if (subMenu)
        menu.addMenu(&sub, QStringLiteral("view"));
    else
        menu.addAction(entry, QStringLiteral("view"));
    menu.addAction(close, QStringLiteral("view"));

    // Shares the action objects with the rounded menu, so a difference in the readings can only
    // come from the menus. The sub-menu is a separate one with the same title.
    QMenu qtMenu;
    QMenu qtSub(text);
    qtSub.addAction(QStringLiteral("first.txt"));
    qtMenu.addAction(open);
    qtMenu.addSeparator();
    if (subMenu)
        qtMenu.addMenu(&qtSub);
    else
        qtMenu.addAction(entry);
    qtMenu.addAction(close);

    qtMenu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&qtMenu, testlimits::waitMs));
    // Discards whatever opening announced, so that only the two Downs are counted.
    takeHeard(&qtMenu);
    // The first Down reaches Open, the second the entry, or Close where the entry is disabled or
    // hidden.
    pressKey(&qtMenu, Qt::Key_Down);
    pressKey(&qtMenu, Qt::Key_Down);
    const QList<Heard> qtHeard = takeHeard(&qtMenu);
    QAccessibleInterface *qtMenuEntry = QAccessible::queryAccessibleInterface(&qtMenu);
    // Index 2, after Open at 0 and the separator at 1. Read before the menu closes, because
    // visibility is one of the states described and the rounded entry is read while open as well.
    const QString qtEntry = describe(qtMenuEntry->child(2));
    qtMenu.close();

    menu.show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu, testlimits::waitMs));
    MenuActionListWidget *list = listOf(&menu);
    QVERIFY(list);
    QCOMPARE(QApplication::focusWidget(), list);
    // Kept rather than discarded: opening must announce no entry, which is checked further down.
    const QList<Heard> openingHeard = takeHeard(list);
    pressKey(&menu, Qt::Key_Down);
    pressKey(&menu, Qt::Key_Down);
    const QList<Heard> menuHeard = takeHeard(list);

    // One announcement per Down, each of the entry reached.
    QCOMPARE(qtHeard.size(), 2);
    // The last reading is compared first for a clearer message. With nothing heard, value(-1)
    // gives a default Heard with an empty reading, where at() would assert.
    QCOMPARE(menuHeard.value(menuHeard.size() - 1).reading, qtHeard.at(1).reading);
    QCOMPARE(readings(menuHeard), readings(qtHeard));
    QVERIFY2(openingHeard.isEmpty(), qPrintable(openingHeard.value(0).reading));
    // For "Paste", which is disabled, the second Down must have passed on to Close; for "Reload"
    // it stops at the entry itself. last() is valid, as the comparison above fixed the size at 2.
    QVERIFY(menuHeard.last().reading.contains(enabled && visible ? text : QStringLiteral("Close")));
    // Where the focus is, a screen reader finds the entry that was announced.
    QCOMPARE(focusedEntry(), menuHeard.last().entry);

    // The entry itself, focused or passed over, reads as QMenu's. It is the list's
    // fourth row, after the hidden separator of the first section.
    QAccessibleInterface *container = QAccessible::queryAccessibleInterface(list);
    // The same interface must come back for a row each time, since entries are compared as
    // pointers here and above.
    QAccessibleInterface *ours = container->child(3);
    QCOMPARE(describe(ours), qtEntry);
    QCOMPARE(container->indexOfChild(ours), 3);
    QCOMPARE(ours->parent(), container);
    QCOMPARE(container->indexOfChild(menuHeard.last().entry), menuHeard.last().child);

    // Back to a row already current: announced again, as QMenu does.
    pressKey(&menu, Qt::Key_Up);
    // Up leads to Open and Down returns to the row left, so two announcements are due.
    pressKey(&menu, Qt::Key_Down);
    QCOMPARE(takeHeard(list).size(), 2);
    menu.close();
}

// The combo box's open list is a rounded menu: its entries read as the entries of a
// QMenu with the same texts.
void TestOrbilistAccessible::comboBoxListReadsAsMenuEntries()
{
    const QStringList texts {QStringLiteral("Word"), QStringLiteral("Line"), QStringLiteral("Character")};
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *combo = new QDropchoiceEx(&window);
    combo->setGeometry(20, 30, 120, 26);
    combo->addItems(texts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));

    QMenu qtMenu;
    for (const QString &text : texts)
        qtMenu.addAction(text);
    qtMenu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&qtMenu, testlimits::waitMs));
    takeHeard(&qtMenu);
    // Three texts, three Downs: Word, Line and Character are reached in turn.
    for (int i = 0; i < texts.size(); ++i)
        pressKey(&qtMenu, Qt::Key_Down);
    const QList<Heard> qtHeard = takeHeard(&qtMenu);
    qtMenu.close();
    QCOMPARE(qtHeard.size(), texts.size());

    combo->showPopup();
    QOrbilist *popup = combo->popupMenu();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup, testlimits::waitMs));
    MenuActionListWidget *list = listOf(popup);
    QCOMPARE(QApplication::focusWidget(), list);
    // Anything announced by opening the popup is left out of this comparison.
    takeHeard(list);
    for (int i = 0; i < texts.size(); ++i)
        pressKey(popup, Qt::Key_Down);
    const QList<Heard> menuHeard = takeHeard(list);
    QCOMPARE(menuHeard.value(menuHeard.size() - 1).reading, qtHeard.last().reading);
    QCOMPARE(readings(menuHeard), readings(qtHeard));
    // Fixes the wording itself, since two equal readings could both be wrong.
    QVERIFY(menuHeard.last().reading.startsWith(QStringLiteral("MenuItem 'Character' focused")));
    QCOMPARE(focusedEntry(), menuHeard.last().entry);
    popup->close();
}

// The completion menu's plain rows keep what Qt's list gives its items.
void TestOrbilistAccessible::plainRowsStayListItems()
{
    const QStringList texts {QStringLiteral("alpha"), QStringLiteral("beta")};
    QListWidget qtList;
    qtList.addItems(texts);
    qtList.show();
    qtList.setCurrentRow(1);

    CompleterMenu menu;
    menu.setItems(texts);
    menu.show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu, testlimits::waitMs));
    MenuActionListWidget *list = listOf(&menu);
    // Both lists get the same current row, because being current and selected shows in the
    // described states.
    list->setCurrentRow(1);

    QAccessibleInterface *ours = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface *qts = QAccessible::queryAccessibleInterface(&qtList);
    QCOMPARE(ours->role(), QAccessible::List);
    QCOMPARE(ours->childCount(), qts->childCount());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(describe(ours->child(i)), describe(qts->child(i)));
        // Entry rectangles are in screen coordinates, hence mapToGlobal() for the menu's corner.
        QVERIFY(ours->child(i)->rect().intersects(QRect(menu.mapToGlobal(QPoint(0, 0)), menu.size())));
        // A round trip: the point at the centre of an entry must lead back to that same entry.
        QCOMPARE(ours->childAt(ours->child(i)->rect().center().x(), ours->child(i)->rect().center().y()),
                 ours->child(i));
    }
    menu.close();
}

// An entry reads its action as it is now.
void TestOrbilistAccessible::rowsFollowTheirActions()
{
    QObject owner;
    auto *wrap = new Action(QStringLiteral("Wrap lines"), &owner);
    wrap->setCheckable(true);
    auto *close = new Action(QStringLiteral("Close"), &owner);
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    QOrbilist menu;
    menu.addActions({wrap, close});
    menu.show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu, testlimits::waitMs));

    QAccessibleInterface *container = QAccessible::queryAccessibleInterface(listOf(&menu));
    // Held across the changes below, which shows that one interface reads its action anew instead
    // of keeping a copy. No key is pressed, so "focused" is absent from the expected texts.
    QAccessibleInterface *wrapEntry = container->child(0);
    QCOMPARE(describe(wrapEntry), QStringLiteral("MenuItem 'Wrap lines' checkable actions:Press"));
    wrap->setChecked(true);
    QCOMPARE(describe(wrapEntry), QStringLiteral("MenuItem 'Wrap lines' checkable checked actions:Press"));
    wrap->setEnabled(false);
    QCOMPARE(describe(wrapEntry),
             QStringLiteral("MenuItem 'Wrap lines' checkable checked disabled actions:Press"));
    QCOMPARE(container->child(1)->text(QAccessible::Name), QStringLiteral("Close"));
    QCOMPARE(container->child(1)->text(QAccessible::Accelerator), QStringLiteral("Ctrl+W"));

    menu.close();
    // The menu object still exists after close(), and so does the entry; only its state changes.
    QVERIFY(container->child(1)->state().invisible);
}

// Entries go with their rows, the list's with the menu: nothing a screen reader holds
// on to outlives them (the sanitized build checks what they would touch).
void TestOrbilistAccessible::entriesGoWithTheirRowsAndMenu()
{
    // On the heap, so that the test decides when each object dies.
    auto *menu = new QOrbilist;
    auto *sub = new QOrbilist(QStringLiteral("Sub"));
    auto *first = new Action(QStringLiteral("First"), menu);
    auto *second = new Action(QStringLiteral("Second"), menu);
    menu->addActions({first, second});
    menu->addMenu(sub);
    sub->addAction(new Action(QStringLiteral("Inner"), sub));
    menu->show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(menu, testlimits::waitMs));

    QAccessibleInterface *container = QAccessible::queryAccessibleInterface(listOf(menu));
    // Ids are kept instead of pointers: looking up the id of a deleted interface gives null, while
    // its pointer would dangle.
    const QAccessible::Id containerId = QAccessible::uniqueId(container);
    const QAccessible::Id firstId = QAccessible::uniqueId(container->child(0));
    const QAccessible::Id secondId = QAccessible::uniqueId(container->child(1));
    QAccessibleInterface *subEntry = container->child(2);
    // The entry's child is the sub-menu's own interface, not a new one made for the row.
    QCOMPARE(subEntry->child(0), QAccessible::queryAccessibleInterface(sub));
    // Makes a row current, so that deletion is tried on a menu already in use by the keyboard.
    pressKey(menu, Qt::Key_Down);

    // A deleted action takes its row and entry; the others are kept, at new indexes.
    delete first;
    // The rows First, Second, Sub become Second, Sub: the id of Second now leads to index 0.
    QVERIFY(!QAccessible::accessibleInterface(firstId));
    QCOMPARE(QAccessible::accessibleInterface(secondId), container->child(0));
    QCOMPARE(container->indexOfChild(QAccessible::accessibleInterface(secondId)), 0);
    QCOMPARE(container->child(0)->text(QAccessible::Name), QStringLiteral("Second"));

    // A deleted sub-menu takes its row.
    delete sub;
    // Only Second is left of the three rows.
    QCOMPARE(container->childCount(), 1);

    menu->close();
    menu->clear();
    QVERIFY(!QAccessible::accessibleInterface(secondId));
    QCOMPARE(container->childCount(), 0);
    // With no rows, index 0 is out of range and must give null.
    QCOMPARE(container->child(0), nullptr);

    delete menu;
    QVERIFY(!QAccessible::accessibleInterface(containerId));

    // A menu that its action, chosen through the entry, deletes: nothing touches it,
    // or the entry that went with it, afterwards.
    QPointer<QOrbilist> doomed = new QOrbilist;
    auto *quit = new Action(QStringLiteral("Quit"), doomed);
    // The lambda runs inside doAction(), so the menu, its list, the action and the entry all go
    // while the call is still under way. Qt's class is written ::QAction because varnel has a
    // QAction too and a bare name would be ambiguous.
    connect(quit, &::QAction::triggered, this, [&doomed] { delete doomed.data(); });
    doomed->addAction(quit);
    doomed->show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(doomed, testlimits::waitMs));
    QAccessibleInterface *quitEntry = QAccessible::queryAccessibleInterface(listOf(doomed))->child(0);
    // Taken before the press, as quitEntry must not be used after it.
    const QAccessible::Id quitId = QAccessible::uniqueId(quitEntry);
    quitEntry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!doomed);
    QVERIFY(!QAccessible::accessibleInterface(quitId));
}

void TestOrbilistAccessible::actionsChooseAsTheKeyboardDoes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("triggers");
    QTest::addColumn<bool>("opensSubMenu");

    QTest::newRow("press an action") << 0 << QAccessibleActionInterface::pressAction() << true << false;
    QTest::newRow("press a disabled action")
        << 1 << QAccessibleActionInterface::pressAction() << false << false;
    QTest::newRow("show a sub-menu") << 2 << QAccessibleActionInterface::showMenuAction() << false << true;
    // Press on a sub-menu row neither triggers nor opens anything and leaves the menu up; opening
    // is the task of the show-menu action.
    QTest::newRow("press a sub-menu row") << 2 << QAccessibleActionInterface::pressAction() << false << false;
}

// An entry's action does what the menu keyboard does with its row.
void TestOrbilistAccessible::actionsChooseAsTheKeyboardDoes()
{
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(bool, triggers);
    QFETCH(bool, opensSubMenu);

    QObject owner;
    auto *save = new Action(QStringLiteral("Save"), &owner);
    auto *paste = new Action(QStringLiteral("Paste"), &owner);
    paste->setEnabled(false);
    QOrbilist menu;
    // Declared after menu and thus destroyed before it, so the menu sees its sub-menu go first.
    QOrbilist sub(QStringLiteral("Recent"));
    sub.addAction(new Action(QStringLiteral("first.txt"), &owner));
    menu.addActions({save, paste});
    menu.addMenu(&sub);
    QSignalSpy saved(save, &::QAction::triggered);
    QSignalSpy pasted(paste, &::QAction::triggered);
    // Counts the menu's closed signal, due once when an action is triggered and otherwise not at
    // all.
    QSignalSpy closed(&menu, &QOrbilist::closed);
    menu.show(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu, testlimits::waitMs));

    QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(listOf(&menu))->child(row);
    entry->actionInterface()->doAction(action);
    // Checked without running the event loop, so triggering, closing and opening must be complete
    // when doAction() returns. Pressing row 0 gives 1 signal and a closed menu; pressing disabled
    // row 1 gives 0 and an open one.
    QCOMPARE(saved.size() + pasted.size(), triggers ? 1 : 0);
    QCOMPARE(closed.size(), triggers ? 1 : 0);
    QCOMPARE(sub.isVisible(), opensSubMenu);
    QCOMPARE(menu.isVisible(), !triggers);
    sub.close();
    menu.close();
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestOrbilistAccessible)
#include "tst_orbilist_accessible.moc"
