/*
 * Checks a combo box that lists its items in a rounded menu of its own in place of QComboBox's
 * list. showPopup() makes a new menu with one action per item, marked with its row; triggering an
 * action sets the current index and then emits activated(). Between opening and choice the model
 * may change, so many tests change it on purpose and expect the choice to follow the item, not the
 * row it had. init() and cleanup() wrap each test in a shown window with a combo of three items,
 * though some tests build their own combo beside it.
 */
#include "applicationchange.h"
#include "menulook.h"
#include "shownplace.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/orbilist.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

#include <functional>
#include <random>

using namespace varnel;

namespace {

// The entries are read as QMenu keeps them. The leading :: is needed because the using directive
// also brings in varnel::QAction, which makes the bare name ambiguous.
QList<::QAction *> entries(QOrbilist *menu)
{
    return static_cast<QMenu *>(menu)->actions();
}

::QAction *entry(QDropchoiceEx &combo, int row)
{
    // value() gives null for a row outside the list. The combo must have been opened before, as
    // there is no menu until then.
    return entries(combo.popupMenu()).value(row);
}

// A model that tells how many persistent indexes it keeps.
class CountingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // persistentIndexList() is protected in QAbstractItemModel, so counting the indexes takes a
    // subclass.
    qsizetype persistentIndexes() const { return persistentIndexList().size(); }
};

} // namespace

class TestDropchoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void noMenuBeforeTheFirstOpening();
    void oneEntryPerItemWithItsTextOnly();
    void emptyComboStillOpensAMenu();
    void reopeningDeletesThePreviousMenu();
    void eachOpeningListsTheItemsAsTheyAre_data();
    void eachOpeningListsTheItemsAsTheyAre();
    void choosingAnEntrySetsTheIndexThenActivates();
    void choosingTheCurrentEntryOnlyActivates();
    void choosingThroughTheMenuKeyboard();
    void choiceIsToldAsQComboBoxTellsIt_data();
    void choiceIsToldAsQComboBoxTellsIt();
    void comboDeletedOnItsChoice();
    void staleOrSenderlessChoicesDoNothing();
    void choiceTakesTheItemClickedWhateverTheModelDid_data();
    void choiceTakesTheItemClickedWhateverTheModelDid();
    void entriesFollowTheirItems_data();
    void entriesFollowTheirItems();
    void openingMarksNoItem();
    void menuOpensUnderTheCombo();
    void mouseOpensTheRoundedMenu();
    void menuGoesWithTheCombo();
    void fontChangeWhileOpen_data();
    void fontChangeWhileOpen();

private:
    // The window owns the combo as its child, so the second pointer is not to be deleted in
    // cleanup().
    QWidget *_window = nullptr;
    QDropchoiceEx *_combo = nullptr;
};

void TestDropchoice::init()
{
    _window = new QWidget;
    _window->setGeometry(100, 100, 300, 200);
    _combo = new QDropchoiceEx(_window);
    _combo->setGeometry(20, 30, 120, 26);
    _combo->addItems({QStringLiteral("Word"), QStringLiteral("Line"), QStringLiteral("Character")});
    _window->show();
    // Menu positions, keys and clicks in the tests rely on a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window, testlimits::waitMs));
}

void TestDropchoice::cleanup()
{
    // A combo that a test has deleted itself has already left the window's children, so it isn't
    // deleted twice.
    delete _window;
}

void TestDropchoice::noMenuBeforeTheFirstOpening()
{
    QVERIFY(!_combo->popupMenu());
    QCOMPARE(_combo->parentWidget(), _window);
}

void TestDropchoice::oneEntryPerItemWithItsTextOnly()
{
    // Rows 1 and 2 get an icon, data and a disabled state, so that the checks below would notice
    // if any of these were carried over into an entry.
    _combo->setItemIcon(1, QIcon(QPixmap(8, 8)));
    _combo->setItemData(1, 42);
    auto *model = qobject_cast<QStandardItemModel *>(_combo->model());
    QVERIFY(model);
    model->item(2)->setEnabled(false);

    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    QVERIFY(menu && menu->isVisible());
    // Without a parent the menu isn't deleted by Qt's object tree; menuGoesWithTheCombo() checks
    // that the combo takes it along.
    QVERIFY(!menu->parent());
    const QList<::QAction *> actions = entries(menu);
    QCOMPARE(actions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        ::QAction *a = actions[i];
        QVERIFY(qobject_cast<varnel::QAction *>(a));
        QCOMPARE(a->text(), _combo->itemText(i));
        QCOMPARE(a->property(QDropchoiceEx::COMBO_INDEX_PROPERTY).toInt(), i);
        QVERIFY(a->icon().isNull());
        QVERIFY(!a->data().isValid());
        QVERIFY(!a->isCheckable());
        QVERIFY(a->isEnabled()); // a disabled item still gives an enabled entry
    }
    menu->close();
}

void TestDropchoice::emptyComboStillOpensAMenu()
{
    QDropchoiceEx empty;
    empty.show();
    // QComboBox::showPopup() returns at once when there are no items. Here a menu has to exist all
    // the same, just without entries.
    empty.showPopup();
    QVERIFY(empty.popupMenu());
    QVERIFY(entries(empty.popupMenu()).isEmpty());
    QCOMPARE(empty.currentIndex(), -1);
    empty.popupMenu()->close();
}

void TestDropchoice::reopeningDeletesThePreviousMenu()
{
    _combo->showPopup();
    QPointer<QOrbilist> first = _combo->popupMenu();
    QSignalSpy closed(first.data(), &QOrbilist::closed);
    _combo->showPopup();
    // The old menu is closed within the second showPopup() but deleted later: closed() has arrived
    // by now, while the QPointer turns null only once the posted deletion is sent below.
    QCOMPARE(closed.size(), 1);
    QVERIFY(_combo->popupMenu() != first);
    QVERIFY(_combo->popupMenu()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    _combo->popupMenu()->close();
}

void TestDropchoice::eachOpeningListsTheItemsAsTheyAre_data()
{
    using Change = std::function<void(QComboBox *)>;
    QTest::addColumn<Change>("change");
    // The items are "Word", "Line", "Character", with "Line" current.
    QTest::newRow("items added") << Change([](QComboBox *combo) { combo->addItems({"Paragraph", "Page"}); });
    QTest::newRow("item inserted in front")
        << Change([](QComboBox *combo) { combo->insertItem(0, QStringLiteral("Block")); });
    QTest::newRow("item in front removed") << Change([](QComboBox *combo) { combo->removeItem(0); });
    QTest::newRow("current item removed") << Change([](QComboBox *combo) { combo->removeItem(1); });
    QTest::newRow("current item renamed")
        << Change([](QComboBox *combo) { combo->setItemText(1, QStringLiteral("Row")); });
    QTest::newRow("thousands added, every other removed") << Change([](QComboBox *combo) {
        for (int i = 0; i < 2000; ++i)
            combo->addItem(QStringLiteral("Symbol_%1").arg(i));
        // Going down from the end keeps the rows still to be visited in place. Of 2003 items the
        // even rows 2002 to 0 go, 1002 in number, and 1001 stay; "Line" moves from row 1 to row 0
        // and is still there to be current.
        for (int i = combo->count() - 1; i >= 0; i -= 2)
            combo->removeItem(i);
        combo->setItemText(combo->count() - 1, QStringLiteral("Last"));
    });
}

// After the items changed between two openings, the list shows every item as it is,
// in order, and its entries choose them: the current one told only as activated.
void TestDropchoice::eachOpeningListsTheItemsAsTheyAre()
{
    QFETCH(std::function<void(QComboBox *)>, change);
    _combo->setCurrentIndex(1);
    // A first opening before the change, so that a menu filled with the old items exists and a
    // list reused from it would show.
    _combo->showPopup();
    _combo->popupMenu()->close();
    change(_combo);

    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    auto *list = menu->findChild<MenuActionListWidget *>();
    QStringList items;
    for (int i = 0; i < _combo->count(); ++i)
        items.append(_combo->itemText(i));
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    QCOMPARE(rows, items);
    // The entries exist twice, as rows of the list widget that the user sees and as actions of the
    // menu that carry out the choice. Both must agree with the combo, or a click would choose
    // something other than what it shows.
    QStringList texts;
    for (const ::QAction *action : entries(menu))
        texts.append(action->text());
    QCOMPARE(texts, items);

    // The change may have moved the current item: with "Block" inserted in front it goes from row
    // 1 to 2, with "Word" removed to 0.
    const int current = _combo->currentIndex();
    QVERIFY(current >= 0);
    QSignalSpy changed(_combo, &QComboBox::currentIndexChanged);
    QSignalSpy activated(_combo, &QComboBox::activated);
    const auto choose = [list](int row) {
        list->setCurrentRow(row);
        // Handed straight to the list, so the result doesn't depend on keyboard focus or on which
        // window is active.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        list->keyPressEvent(&event);
    };
    choose(current);
    QVERIFY(!menu->isVisible());
    QCOMPARE(_combo->currentIndex(), current);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), current);

    const int last = _combo->count() - 1;
    _combo->showPopup();
    list = _combo->popupMenu()->findChild<MenuActionListWidget *>();
    choose(last);
    QCOMPARE(_combo->currentIndex(), last);
    QCOMPARE(_combo->currentText(), items.last());
    QCOMPARE(changed.size(), current == last ? 0 : 1);
}

void TestDropchoice::choosingAnEntrySetsTheIndexThenActivates()
{
    QSignalSpy changed(_combo, &QComboBox::currentIndexChanged);
    QSignalSpy activated(_combo, &QComboBox::activated);
    _combo->showPopup();
    // The choice is complete when trigger() returns, so the index and both spies can be read
    // without waiting.
    entry(*_combo, 2)->trigger();
    QCOMPARE(_combo->currentIndex(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
}

void TestDropchoice::choosingTheCurrentEntryOnlyActivates()
{
    _combo->setCurrentIndex(1);
    QSignalSpy changed(_combo, &QComboBox::currentIndexChanged);
    QSignalSpy activated(_combo, &QComboBox::activated);
    _combo->showPopup();
    entry(*_combo, 1)->trigger();
    QCOMPARE(_combo->currentIndex(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
}

void TestDropchoice::choosingThroughTheMenuKeyboard()
{
    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    auto *list = menu->findChild<MenuActionListWidget *>();
    // Nothing is selected at first, so the first Down takes row 0, the second row 1, and Return
    // chooses row 1.
    for (const int key : {int(Qt::Key_Down), int(Qt::Key_Down), int(Qt::Key_Return)}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        list->keyPressEvent(&event);
    }
    QVERIFY(!menu->isVisible()); // the menu hides before the entry triggers
    QCOMPARE(_combo->currentIndex(), 1);
}

void TestDropchoice::choiceIsToldAsQComboBoxTellsIt_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("expected");
    // The items are "Word", "Line", "Character".
    const QStringList toCharacter {"currentIndexChanged(2)", "currentTextChanged(Character)", "activated(2)",
                                   "textActivated(Character)"};
    // When the chosen row is current already the index doesn't change: the two change signals drop
    // out and the two activations stay.
    const QStringList characterAgain {"activated(2)", "textActivated(Character)"};
    QTest::newRow("another row, keys") << 0 << 2 << "keys" << toCharacter;
    QTest::newRow("the current row, keys") << 2 << 2 << "keys" << characterAgain;
    QTest::newRow("another row, pointer") << 0 << 2 << "pointer" << toCharacter;
    QTest::newRow("the current row, pointer") << 2 << 2 << "pointer" << characterAgain;
    QTest::newRow("the first row, pointer")
        << 1 << 0 << "pointer"
        << QStringList {"currentIndexChanged(0)", "currentTextChanged(Word)", "activated(0)",
                        "textActivated(Word)"};
}

// A host that follows activated() or textActivated() hears the user's choice in the
// rounded menu as it would in QComboBox's own list: opened with F4, a row taken with
// Down and Return or with a click.
void TestDropchoice::choiceIsToldAsQComboBoxTellsIt()
{
    QFETCH(int, current);
    QFETCH(int, chosen);
    QFETCH(QString, way);
    QFETCH(QStringList, expected);
    // A plain QComboBox with the same items sets the standard. Its signals are compared with the
    // expected ones first, then those of the rounded combo with its signals, so a difference shows
    // on which side it lies.
    auto *qt = new QComboBox(_window);
    qt->setGeometry(160, 30, 120, 26);
    qt->addItems({QStringLiteral("Word"), QStringLiteral("Line"), QStringLiteral("Character")});
    qt->show();

    const auto play = [&](QComboBox *combo) -> QStringList {
        // Done before the listeners are connected, so this change stays out of the log.
        combo->setCurrentIndex(current);
        QStringList log;
        // Context of the connections below. It is declared after the log and so destroyed before
        // it, which cuts the connections while the log they write to still exists.
        QObject listener;
        connect(combo, &QComboBox::currentIndexChanged, &listener,
                [&log](int row) { log << QStringLiteral("currentIndexChanged(%1)").arg(row); });
        connect(combo, &QComboBox::currentTextChanged, &listener,
                [&log](const QString &text) { log << QStringLiteral("currentTextChanged(%1)").arg(text); });
        connect(combo, &QComboBox::activated, &listener,
                [&log](int row) { log << QStringLiteral("activated(%1)").arg(row); });
        connect(combo, &QComboBox::textActivated, &listener,
                [&log](const QString &text) { log << QStringLiteral("textActivated(%1)").arg(text); });

        QTest::keyClick(combo, Qt::Key_F4);
        auto *own = qobject_cast<QDropchoiceEx *>(combo);
        QWidget *popup = own ? static_cast<QWidget *>(own->popupMenu()) : combo->view()->window();
        // QVERIFY returns without a value and can't be used in a lambda that returns a list. The
        // text given back instead makes the comparison fail and says why.
        if (!popup || !QTest::qWaitForWindowExposed(popup, testlimits::waitMs))
            return {QStringLiteral("no list shown")};
        // The number of Downs differs: from row 0 to row 2 Qt's list needs two, the rounded one
        // three, as it starts before its first row.
        if (own) {
            auto *list = popup->findChild<MenuActionListWidget *>();
            if (way == QLatin1String("keys")) {
                // The rounded menu opens with no row selected: the first Down takes
                // the first row.
                for (int i = 0; i <= chosen; ++i)
                    QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
                QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
            } else {
                // The row's rectangle is in viewport coordinates; its centre goes through global
                // ones to those of the pop-up, which a click on the window handle expects.
                const QRect row = list->visualItemRect(list->item(chosen));
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  popup->mapFromGlobal(list->viewport()->mapToGlobal(row.center())));
            }
        } else {
            QAbstractItemView *view = combo->view();
            if (way == QLatin1String("keys")) {
                // Qt's list opens on the current row.
                for (int i = current; i < chosen; ++i)
                    QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
                QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
            } else {
                const QRect row = view->visualRect(view->model()->index(chosen, 0));
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  popup->mapFromGlobal(view->viewport()->mapToGlobal(row.center())));
            }
        }
        // A list may take a moment to hide after the choice. Waiting also keeps an open pop-up
        // from taking the keys meant for the next combo.
        if (!QTest::qWaitFor([popup] { return !popup->isVisible(); }, testlimits::waitMs))
            log << QStringLiteral("list still shown");
        return log;
    };
    const QStringList qts = play(qt);
    QCOMPARE(qts, expected);
    QCOMPARE(play(_combo), qts);
    QCOMPARE(_combo->currentIndex(), qt->currentIndex());
}

// A host may close the combo's dialog on the choice: nothing touches the combo after.
void TestDropchoice::comboDeletedOnItsChoice()
{
    QPointer<QDropchoiceEx> combo = _combo;
    QStringList heard;
    connect(_combo, &QComboBox::activated, _window, [&heard, combo](int row) {
        heard << QString::number(row);
        // Deletes the combo inside its own signal, so the code that emits it has to find out
        // whether the combo still exists before it goes on.
        delete combo.data();
    });
    connect(_combo, &QComboBox::textActivated, _window, [&heard](const QString &text) { heard << text; });
    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    QVERIFY(!combo);
    // Just the row: textActivated() follows activated() and must not be emitted any more once the
    // combo is gone.
    QCOMPARE(heard, QStringList {QStringLiteral("0")});
}

void TestDropchoice::staleOrSenderlessChoicesDoNothing()
{
    _combo->setCurrentIndex(0);
    QSignalSpy activated(_combo, &QComboBox::activated);
    _combo->showPopup();
    ::QAction *last = entry(*_combo, 2);
    // The open menu isn't filled again, so its third entry outlives the item it stands for.
    _combo->removeItem(2);
    last->trigger();
    QCOMPARE(_combo->currentIndex(), 0);

    // Called directly there is no sender; an action without an index reads -1.
    QVERIFY(QMetaObject::invokeMethod(_combo, "_onMenuItemSelected"));
    QCOMPARE(_combo->currentIndex(), 0);
    ::QAction stranger;
    QObject::connect(&stranger, SIGNAL(triggered()), _combo, SLOT(_onMenuItemSelected()));
    stranger.trigger();
    QCOMPARE(_combo->currentIndex(), 0);
    // The current index is 0 throughout, so a mistaken choice of row 0 wouldn't show in it. This
    // spy is what proves that nothing was chosen.
    QCOMPARE(activated.size(), 0);
    _combo->popupMenu()->close();
}

void TestDropchoice::choiceTakesTheItemClickedWhateverTheModelDid_data()
{
    // clicked is the row at the time of opening, expectedIndex the current row after the change
    // and the choice.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QString>("expectedText");
    // The items are "a", "b", "c" with "a" current when the list opens.
    QTest::newRow("row in front removed") << "remove 0" << 1 << 0 << "b";
    QTest::newRow("row inserted in front") << "insert 0" << 1 << 2 << "b";
    // Descending order turns a, b, c into c, b, a, so "c", listed at row 2, is found at row 0.
    QTest::newRow("rows sorted") << "sort" << 2 << 0 << "c";
    // The item is gone, so the choice does nothing and "a" stays current.
    QTest::newRow("clicked row removed") << "remove 1" << 1 << 0 << "a";
    // The new "b" has the old text but is another item, so it must not be chosen. Row 0 is current
    // because the first item added to an empty combo becomes so.
    QTest::newRow("items cleared and refilled") << "refill" << 1 << 0 << "a";
    QTest::newRow("another model") << "model" << 1 << 0 << "x";
    // "c" goes to the front, which gives c, a, b: the clicked "b" moves from row 1 to row 2.
    QTest::newRow("clicked row moved up") << "move up" << 1 << 2 << "b";
    QTest::newRow("clicked row moved down") << "move down" << 0 << 2 << "a";
    QTest::newRow("row in front moved behind") << "move down" << 1 << 0 << "b";
    QTest::newRow("row behind moved in front") << "move up" << 0 << 1 << "a";
}

void TestDropchoice::choiceTakesTheItemClickedWhateverTheModelDid()
{
    QFETCH(QString, change);
    QFETCH(int, clicked);
    QFETCH(int, expectedIndex);
    QFETCH(QString, expectedText);
    QDropchoiceEx combo;
    // A model that moves rows, for the cases that move them.
    QStringListModel movable({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The combo's default QStandardItemModel doesn't implement moveRows(), while QStringListModel
    // does.
    if (change.startsWith(QLatin1String("move")))
        combo.setModel(&movable);
    else
        combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.show();
    combo.showPopup();
    ::QAction *chosen = entry(combo, clicked);
    QVERIFY(chosen);

    // A host's timer refreshes the items while the list is open.
    QStandardItemModel other;
    if (change == QLatin1String("remove 0"))
        combo.removeItem(0);
    else if (change == QLatin1String("remove 1"))
        combo.removeItem(1);
    else if (change == QLatin1String("insert 0"))
        combo.insertItem(0, QStringLiteral("z"));
    else if (change == QLatin1String("sort"))
        combo.model()->sort(0, Qt::DescendingOrder);
    else if (change == QLatin1String("refill")) {
        combo.clear();
        combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    } else if (change == QLatin1String("model")) {
        for (const char *text : {"x", "y", "z"})
            other.appendRow(new QStandardItem(QLatin1String(text)));
        combo.setModel(&other);
    } else if (change == QLatin1String("move up")) {
        movable.moveRows(QModelIndex(), 2, 1, QModelIndex(), 0); // c, a, b
    } else if (change == QLatin1String("move down")) {
        // The target counts rows as they are before the move, so 3 stands for the place behind the
        // last of three.
        movable.moveRows(QModelIndex(), 0, 1, QModelIndex(), 3); // b, c, a
    }

    chosen->trigger();
    QCOMPARE(combo.currentIndex(), expectedIndex);
    QCOMPARE(combo.currentText(), expectedText);
    combo.popupMenu()->close();
}

// The model gets no persistent index for each item listed: it would update every one
// of them at each row it gained or lost afterwards, while the menu is kept.
void TestDropchoice::entriesFollowTheirItems_data()
{
    // A fixed seed for each row makes a failing run repeatable.
    QTest::addColumn<uint>("seed");
    QTest::newRow("one run") << 1u;
    QTest::newRow("another run") << 2u;
    QTest::newRow("a third run") << 3u;
}

// While the list is open, a long run of changes of the model: rows inserted, removed
// and moved (a few at a time), sorted and, now and then, all replaced. After each, an
// entry takes its own item wherever it went (every text is unique) and does nothing
// once it is gone.
void TestDropchoice::entriesFollowTheirItems()
{
    QFETCH(uint, seed);
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be at least 1. The callers add one where the place behind the
    // last row is allowed too.
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int made = 0;
    // The counter runs on through the whole test, so no text is made twice and a search by text
    // finds the one item meant.
    const auto newItems = [&made](int n) {
        QStringList items;
        for (int i = 0; i < n; ++i)
            items.append(QStringLiteral("item %1").arg(made++));
        return items;
    };

    QStringListModel model(newItems(40));
    QDropchoiceEx combo;
    combo.setModel(&model);
    combo.show();
    QList<::QAction *> listed;
    QStringList texts;
    // Keeps the actions together with the texts they had at the opening. Rows shift afterwards, so
    // the text is what identifies an entry's item.
    const auto open = [&] {
        combo.showPopup();
        listed = entries(combo.popupMenu());
        texts.clear();
        for (const ::QAction *action : std::as_const(listed))
            texts.append(action->text());
    };
    open();
    QCOMPARE(listed.size(), 40);

    bool reset = false;
    for (int step = 0; step < 200; ++step) {
        const int rows = model.rowCount();
        const int count = 1 + pick(3);
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            // With 40 rows there are 41 places, from before the first to behind the last.
            const int at = pick(rows + 1);
            model.insertRows(at, count);
            const QStringList items = newItems(count);
            // insertRows() adds empty rows, which get their texts one by one. No entry is
            // triggered until all are filled.
            for (int i = 0; i < count; ++i)
                model.setData(model.index(at + i), items.at(i));
            break;
        }
        case 3:
        case 4:
            // Only with more rows than are taken out, so the model doesn't run empty and both
            // later picks have a valid range.
            if (rows > count)
                model.removeRows(pick(rows - count + 1), count);
            break;
        case 5:
        case 6:
        case 7:
            // The target is drawn from the full range. One inside the moved block makes moveRows()
            // refuse and change nothing, which the checks below handle like any other step.
            if (rows > count)
                model.moveRows(QModelIndex(), pick(rows - count + 1), count, QModelIndex(), pick(rows + 1));
            break;
        case 8:
            model.sort(0, pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
        case 9:
            // One step in 50 on average, about four in a run of 200, so most steps build on
            // changes that came before.
            if (pick(5) == 0) {
                model.setStringList(model.stringList()); // a reset: every entry's item is gone
                reset = true;
            }
            break;
        }

        for (int probe = 0; probe < 3 && !listed.isEmpty(); ++probe) {
            const int entry = pick(int(listed.size()));
            // After a reset the same texts are still in the model and indexOf() would find them;
            // just the flag tells that the entries have lost their items.
            const int expected = reset ? -1 : int(model.stringList().indexOf(texts.at(entry)));
            // Read after the change, which may have moved the current index by itself.
            const int before = combo.currentIndex();
            // Triggering leaves the menu and its actions in place, so one opening serves many
            // steps and the entries have to follow a growing chain of changes.
            listed.at(entry)->trigger();
            QCOMPARE(combo.currentIndex(), expected >= 0 ? expected : before);
        }
        if (reset) {
            open(); // the next opening lists the items anew
            reset = false;
        }
    }
    combo.popupMenu()->close();
}

void TestDropchoice::openingMarksNoItem()
{
    CountingModel model;
    // The numbers run down, from Symbol_299 in row 0 to Symbol_000 in row 299, so the ascending
    // sort below reverses every row. Three digits with leading zeros make the order of the texts
    // that of the numbers.
    for (int i = 0; i < 300; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Symbol_%1").arg(299 - i, 3, 10, QLatin1Char('0'))));
    QDropchoiceEx combo;
    combo.setModel(&model);
    combo.show();
    // QComboBox may hold persistent indexes of its own, such as that of the current item, so later
    // counts are compared with this one and not with zero.
    const qsizetype before = model.persistentIndexes();

    combo.showPopup();
    QCOMPARE(model.persistentIndexes(), before);
    model.sort(0); // while the list is open
    QCOMPARE(model.persistentIndexes(), before);
    // The menu object and its actions outlast the close. The entry is triggered below on the
    // closed menu, in the same order as a real choice, where the menu hides first.
    combo.popupMenu()->close();
    QCOMPARE(model.persistentIndexes(), before);
    // The entry listed first, now the last row after the sort.
    entry(combo, 0)->trigger();
    QCOMPARE(combo.currentIndex(), 299);
    QCOMPARE(combo.currentText(), QStringLiteral("Symbol_299"));
}

// From the moment it shows, each time: a window system that places a pop-up only
// when it maps it (Wayland) keeps it where it stood then.
void TestDropchoice::menuOpensUnderTheCombo()
{
    // Made before the first opening, so that it is there when each menu shows.
    const ShownPlaces shown;
    for (const QPoint &shift : {QPoint(0, 0), QPoint(150, 120)}) {
        // The first round leaves the window where it is, the second moves it by 150 and 120, so a
        // position remembered from the first opening would be wrong.
        _window->move(_window->pos() + shift);
        _combo->showPopup();
        QOrbilist *menu = _combo->popupMenu();
        const QPoint listTopLeft = menu->findChild<MenuActionListWidget *>()->mapToGlobal(QPoint(0, 0));
        // The corner of the list, not of the menu around it, has to meet the combo's lower left
        // corner, (0, 26) in the combo's own coordinates.
        QCOMPARE(listTopLeft, _combo->mapToGlobal(QPoint(0, _combo->height())));
        const QRect placed = static_cast<QWidget *>(menu)->geometry();
        QCOMPARE(shown.at(menu).widget, placed);
        QCOMPARE(shown.at(menu).window, placed);
        menu->close();
    }
}

void TestDropchoice::mouseOpensTheRoundedMenu()
{
    // QComboBox's own mouse handling opens the list by calling the virtual showPopup(), so a click
    // must end in the rounded menu as well.
    QTest::mouseClick(_combo, Qt::LeftButton);
    QVERIFY(_combo->popupMenu());
    QTRY_VERIFY_WITH_TIMEOUT(_combo->popupMenu()->isVisible(), testlimits::waitMs);
    _combo->popupMenu()->close();
}

void TestDropchoice::menuGoesWithTheCombo()
{
    _combo->showPopup();
    QPointer<QOrbilist> menu = _combo->popupMenu();
    delete _combo;
    // No posted deletions are sent in between, so the menu must be gone by the time the combo's
    // destructor has finished.
    QVERIFY(!menu);
}

void TestDropchoice::fontChangeWhileOpen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sheet");
    for (const char *change : {"larger font", "smaller font", "other family"})
        QTest::addRow("%s, no sheet", change) << QString::fromLatin1(change) << false;
    QTest::newRow("other family, sheet built again") << QStringLiteral("other family") << true;
}

// The list open across a change of the application's font ends as the list of a
// combo box made and opened after it, as a QComboBox beside it ends as a fresh one.
void TestDropchoice::fontChangeWhileOpen()
{
    QFETCH(QString, change);
    QFETCH(bool, sheet);
    ApplicationChange application(change, sheet);
    const QStringList items
        = {QStringLiteral("Word"), QStringLiteral("Whole line"), QStringLiteral("Character")};
    QDropchoiceEx old;
    QComboBox oldTwin;
    // Both elements need the same type for the braced list to be deduced, hence the cast to the
    // base.
    for (QComboBox *combo : {static_cast<QComboBox *>(&old), &oldTwin}) {
        combo->addItems(items);
        combo->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&old, testlimits::waitMs));
    old.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(old.popupMenu(), testlimits::waitMs));

    application.apply();
    // Read while the menu is still open, since the change has to show in the list on screen and
    // not just at the next opening.
    const MenuLook oldLook = lookOf(old.popupMenu());
    old.popupMenu()->close();

    QDropchoiceEx fresh;
    QComboBox freshTwin;
    for (QComboBox *combo : {static_cast<QComboBox *>(&fresh), &freshTwin}) {
        combo->addItems(items);
        combo->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&fresh, testlimits::waitMs));
    fresh.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.popupMenu(), testlimits::waitMs));
    // The plain combo boxes are the control: they must agree with each other after the change
    // before a comparison of the two menus means anything.
    QCOMPARE(oldTwin.sizeHint(), freshTwin.sizeHint());
    compareLooks(oldLook, lookOf(fresh.popupMenu()));
    fresh.popupMenu()->close();
}

QTEST_MAIN(TestDropchoice)
#include "tst_dropchoice.moc"
