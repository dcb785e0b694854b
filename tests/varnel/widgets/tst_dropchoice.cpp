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
    void choosingAnEntrySetsTheIndexWithoutActivated();
    void choosingTheCurrentEntryEmitsNothing();
    void choosingThroughTheMenuKeyboard();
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

void TestDropchoice::choosingAnEntrySetsTheIndexWithoutActivated()
{
    QSignalSpy changed(_combo, &QComboBox::currentIndexChanged);
    QSignalSpy activated(_combo, &QComboBox::activated);
    _combo->showPopup();
    entry(*_combo, 2)->trigger();
    QCOMPARE(_combo->currentIndex(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(activated.size(), 0);
}

void TestDropchoice::choosingTheCurrentEntryEmitsNothing()
{
    _combo->setCurrentIndex(1);
    QSignalSpy changed(_combo, &QComboBox::currentIndexChanged);
    _combo->showPopup();
    entry(*_combo, 1)->trigger();
    QCOMPARE(_combo->currentIndex(), 1);
    QCOMPARE(changed.size(), 0);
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

void TestDropchoice::staleOrSenderlessChoicesDoNothing()
{
    _combo->setCurrentIndex(0);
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

void TestDropchoice::menuOpensUnderTheCombo()
{
    _combo->showPopup();
    QOrbilist *menu = _combo->popupMenu();
    const QPoint listTopLeft = menu->findChild<MenuActionListWidget *>()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(listTopLeft, _combo->mapToGlobal(QPoint(0, _combo->height())));
    menu->close();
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
