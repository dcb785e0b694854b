#include "shownplace.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/orbilist.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace varnel;

namespace {

QList<::QAction *> entries(QOrbilist *menu)
{
    return static_cast<QMenu *>(menu)->actions();
}

::QAction *entry(QDropchoiceEx &combo, int row)
{
    return entries(combo.popupMenu()).value(row);
}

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
    void choosingAnEntrySetsTheIndexThenActivates();
    void choosingTheCurrentEntryOnlyActivates();
    void choosingThroughTheMenuKeyboard();
    void choiceIsToldAsQComboBoxTellsIt_data();
    void choiceIsToldAsQComboBoxTellsIt();
    void comboDeletedOnItsChoice();
    void staleOrSenderlessChoicesDoNothing();
    void choiceTakesTheItemClickedWhateverTheModelDid_data();
    void choiceTakesTheItemClickedWhateverTheModelDid();
    void menuOpensUnderTheCombo();
    void mouseOpensTheRoundedMenu();
    void menuGoesWithTheCombo();

private:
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
    QVERIFY(QTest::qWaitForWindowExposed(_window, testlimits::waitMs));
}

void TestDropchoice::cleanup()
{
    delete _window;
}

void TestDropchoice::noMenuBeforeTheFirstOpening()
{
    QVERIFY(!_combo->popupMenu());
    QCOMPARE(_combo->parentWidget(), _window);
}

void TestDropchoice::oneEntryPerItemWithItsTextOnly()
{
    _combo->setItemIcon(1, QIcon(QPixmap(8, 8)));
    _combo->setItemData(1, 42);
    auto *model = qobject_cast<QStandardItemModel *>(_combo->model());
    QVERIFY(model);
    model->item(2)->setEnabled(false);

    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    QVERIFY(menu && menu->isVisible());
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
    QCOMPARE(closed.size(), 1);
    QVERIFY(_combo->popupMenu() != first);
    QVERIFY(_combo->popupMenu()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    _combo->popupMenu()->close();
}

void TestDropchoice::choosingAnEntrySetsTheIndexThenActivates()
{
    QSignalSpy changed(_combo, &QComboBox::currentIndexChanged);
    QSignalSpy activated(_combo, &QComboBox::activated);
    _combo->showPopup();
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
    auto *qt = new QComboBox(_window);
    qt->setGeometry(160, 30, 120, 26);
    qt->addItems({QStringLiteral("Word"), QStringLiteral("Line"), QStringLiteral("Character")});
    qt->show();

    const auto play = [&](QComboBox *combo) -> QStringList {
        combo->setCurrentIndex(current);
        QStringList log;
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
        if (!popup || !QTest::qWaitForWindowExposed(popup, testlimits::waitMs))
            return {QStringLiteral("no list shown")};
        if (own) {
            auto *list = popup->findChild<MenuActionListWidget *>();
            if (way == QLatin1String("keys")) {
                // The rounded menu opens with no row selected: the first Down takes
                // the first row.
                for (int i = 0; i <= chosen; ++i)
                    QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
                QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
            } else {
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
        delete combo.data();
    });
    connect(_combo, &QComboBox::textActivated, _window, [&heard](const QString &text) { heard << text; });
    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    QVERIFY(!combo);
    QCOMPARE(heard, QStringList {QStringLiteral("0")});
}

void TestDropchoice::staleOrSenderlessChoicesDoNothing()
{
    _combo->setCurrentIndex(0);
    QSignalSpy activated(_combo, &QComboBox::activated);
    _combo->showPopup();
    ::QAction *last = entry(*_combo, 2);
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
    QCOMPARE(activated.size(), 0);
    _combo->popupMenu()->close();
}

void TestDropchoice::choiceTakesTheItemClickedWhateverTheModelDid_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QString>("expectedText");
    // The items are "a", "b", "c" with "a" current when the list opens.
    QTest::newRow("row in front removed") << "remove 0" << 1 << 0 << "b";
    QTest::newRow("row inserted in front") << "insert 0" << 1 << 2 << "b";
    QTest::newRow("rows sorted") << "sort" << 2 << 0 << "c";
    QTest::newRow("clicked row removed") << "remove 1" << 1 << 0 << "a";
    QTest::newRow("items cleared and refilled") << "refill" << 1 << 0 << "a";
    QTest::newRow("another model") << "model" << 1 << 0 << "x";
}

void TestDropchoice::choiceTakesTheItemClickedWhateverTheModelDid()
{
    QFETCH(QString, change);
    QFETCH(int, clicked);
    QFETCH(int, expectedIndex);
    QFETCH(QString, expectedText);
    QDropchoiceEx combo;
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
    }

    chosen->trigger();
    QCOMPARE(combo.currentIndex(), expectedIndex);
    QCOMPARE(combo.currentText(), expectedText);
    combo.popupMenu()->close();
}

// From the moment it shows, each time: a window system that places a pop-up only
// when it maps it (Wayland) keeps it where it stood then.
void TestDropchoice::menuOpensUnderTheCombo()
{
    const ShownPlaces shown;
    for (const QPoint &shift : {QPoint(0, 0), QPoint(150, 120)}) {
        _window->move(_window->pos() + shift);
        _combo->showPopup();
        QOrbilist *menu = _combo->popupMenu();
        const QPoint listTopLeft = menu->findChild<MenuActionListWidget *>()->mapToGlobal(QPoint(0, 0));
        QCOMPARE(listTopLeft, _combo->mapToGlobal(QPoint(0, _combo->height())));
        const QRect placed = static_cast<QWidget *>(menu)->geometry();
        QCOMPARE(shown.at(menu).widget, placed);
        QCOMPARE(shown.at(menu).window, placed);
        menu->close();
    }
}

void TestDropchoice::mouseOpensTheRoundedMenu()
{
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
    QVERIFY(!menu);
}

QTEST_MAIN(TestDropchoice)
#include "tst_dropchoice.moc"
