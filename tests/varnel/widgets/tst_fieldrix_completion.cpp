// How the line edit fills, places and drives its completion menu while the user
// types. The check that the edit keeps the keyboard focus runs again where a window
// system decides (Xvfb).

#include "applicationchange.h"
#include "menulook.h"
#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/widgets/fieldrix.h"

#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace varnel;

namespace {

class Edit : public QFieldrix
{
public:
    using QFieldrix::_completerMenu;
    using QFieldrix::_showCompleterMenu;
    using QFieldrix::QFieldrix;
};

const QStringList WORDS = {QStringLiteral("apple"), QStringLiteral("apricot"), QStringLiteral("banana")};

// A window with the edit and a second field, a completer over WORDS set on the edit.
struct Fixture
{
    QCompleter completer {WORDS};
    QWidget window;
    Edit *edit = new Edit;
    QLineEdit *other = new QLineEdit;

    explicit Fixture(bool withCompleter = true)
    {
        auto *box = new QVBoxLayout(&window);
        box->addWidget(edit);
        box->addWidget(other);
        if (withCompleter)
            edit->setCompleter(&completer);
        window.move(60, 60);
        window.show();
        window.activateWindow();
    }

    CompleterMenu *menu() const { return edit->_completerMenu; }

    bool activate()
    {
        if (!QTest::qWaitForWindowActive(&window, testlimits::waitMs))
            return false;
        edit->setFocus();
        return edit->hasFocus();
    }

    // Types into the edit and waits until the menu shows.
    bool typeAndShow(const QString &text)
    {
        QTest::keyClicks(edit, text);
        return QTest::qWaitFor([this] { return menu()->isVisible(); }, testlimits::waitMs);
    }
};

// Runs the event loop until every refill scheduled so far has run: a timer started
// now and longer than the refill delay comes due after all of them, however late the
// loop gets to them.
bool letPendingRefillsRun()
{
    bool due = false;
    QObject context;
    QTimer::singleShot(200, Qt::PreciseTimer, &context, [&due] { due = true; });
    return QTest::qWaitFor([&due] { return due; }, testlimits::waitMs);
}

bool sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

QPoint rowCentre(CompleterMenu *menu, int row)
{
    return menu->_view->visualItemRect(menu->_view->item(row)).center();
}

} // namespace

class TestFieldrixCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void withoutCompleterNoMenu();
    void typingShowsMatchesUnderTheEdit();
    void sameMatchesLeaveTheMenuAlone();
    void noMatchHidesLaterEmptyTextAtOnce();
    void keys_data();
    void keys();
    void clickSetsTextThenActivates();
    void choiceMayDeleteTheEdit_data();
    void choiceMayDeleteTheEdit();
    void replacementKeepsTheClickWorking();
    void nullCompleterIsRefused();
    void menuStaysUpUntilHidden();
    void closedMenuStaysClosed_data();
    void closedMenuStaysClosed();
    void pendingRefillDiesWithTheEdit();
    void menuGoesWithItsEdit_data();
    void menuGoesWithItsEdit();
    void showingKeepsTheFocus();
    void fontChanges_data();
    void fontChanges();
};

// A click leaves the pointer on a row: a list shown there later would draw that row
// hovered once Qt's enter event arrives.
void TestFieldrixCompletion::init()
{
    restingpointer::park();
}

void TestFieldrixCompletion::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->hide();
}

void TestFieldrixCompletion::withoutCompleterNoMenu()
{
    Fixture f(false);
    QVERIFY(f.activate());
    QVERIFY(!f.edit->completer());
    QSignalSpy returnPressed(f.edit, &QLineEdit::returnPressed);
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    QVERIFY(letPendingRefillsRun());
    QVERIFY(!f.menu()->isVisible());
    QVERIFY(!sendKey(f.edit, Qt::Key_Escape));
    QVERIFY(!sendKey(f.edit, Qt::Key_Down));
    sendKey(f.edit, Qt::Key_Return);
    QCOMPARE(returnPressed.count(), 1);
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
}

void TestFieldrixCompletion::typingShowsMatchesUnderTheEdit()
{
    Fixture f;
    f.completer.setMaxVisibleItems(5);
    QVERIFY(f.activate());
    QCOMPARE(f.edit->completer(), &f.completer);
    QVERIFY(!f.completer.widget()); // Qt's own completion never runs
    QVERIFY(!static_cast<QLineEdit *>(f.edit)->completer());

    QTest::keyClick(f.edit, Qt::Key_A);
    QVERIFY(!f.menu()->isVisible()); // not before the delay
    QTRY_VERIFY_WITH_TIMEOUT(f.menu()->isVisible(), testlimits::waitMs);
    QCOMPARE(f.menu()->items(), (QStringList {QStringLiteral("apple"), QStringLiteral("apricot")}));
    QCOMPARE(f.menu()->_view->count(), 2);
    QCOMPARE(f.completer.completionPrefix(), QStringLiteral("a"));
    QCOMPARE(f.menu()->maxVisibleItems(), 5);
    QCOMPARE(f.menu()->_view->mapToGlobal(QPoint(0, 0)), f.edit->mapToGlobal(f.edit->rect().bottomLeft()));
    QVERIFY(f.menu()->width() >= f.edit->width());
    QVERIFY(f.menu()->selectedItem().isNull()); // no row is chosen for the user
    QCOMPARE(f.edit->text(), QStringLiteral("a"));
}

void TestFieldrixCompletion::sameMatchesLeaveTheMenuAlone()
{
    Fixture f;
    QVERIFY(f.activate());
    QVERIFY(f.typeAndShow(QStringLiteral("a")));
    sendKey(f.edit, Qt::Key_Down);
    QCOMPARE(f.menu()->selectedItem(), QStringLiteral("apple"));
    const QRect geometry = f.menu()->geometry();

    QTest::keyClick(f.edit, Qt::Key_P);
    QVERIFY(letPendingRefillsRun());
    QCOMPARE(f.completer.completionPrefix(), QStringLiteral("ap"));
    QVERIFY(f.menu()->isVisible());
    QCOMPARE(f.menu()->selectedItem(), QStringLiteral("apple"));
    QCOMPARE(f.menu()->geometry(), geometry);

    // Other matches rebuild the rows: the selection goes, the size follows.
    QTest::keyClick(f.edit, Qt::Key_R);
    QTRY_COMPARE_WITH_TIMEOUT(f.menu()->items(), QStringList {QStringLiteral("apricot")}, testlimits::waitMs);
    QVERIFY(f.menu()->isVisible());
    QVERIFY(f.menu()->selectedItem().isNull());
}

void TestFieldrixCompletion::noMatchHidesLaterEmptyTextAtOnce()
{
    Fixture f;
    QVERIFY(f.activate());
    QVERIFY(f.typeAndShow(QStringLiteral("a")));
    QTest::keyClick(f.edit, Qt::Key_X);
    QVERIFY(f.menu()->isVisible()); // not before the delay
    QTRY_VERIFY_WITH_TIMEOUT(!f.menu()->isVisible(), testlimits::waitMs);

    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTRY_VERIFY_WITH_TIMEOUT(f.menu()->isVisible(), testlimits::waitMs);
    f.edit->selectAll();
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QVERIFY(!f.menu()->isVisible()); // at once
    QVERIFY(letPendingRefillsRun());
    QVERIFY(!f.menu()->isVisible());
}

void TestFieldrixCompletion::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("menuUp");
    QTest::addColumn<int>("downs"); // Down presses before the key: the selected row
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<int>("returnPressed");
    QTest::addColumn<bool>("accepted");
    const auto none = Qt::KeyboardModifiers();
    QTest::newRow("escape hides the menu") << int(Qt::Key_Escape) << none << true << 0 << false << "a"
                                           << "" << 0 << true;
    QTest::newRow("escape with shift")
        << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << 0 << false << "a"
        << "" << 0 << true;
    QTest::newRow("escape, menu hidden") << int(Qt::Key_Escape) << none << false << 0 << false << "a"
                                         << "" << 0 << false;
    QTest::newRow("return takes the selected row")
        << int(Qt::Key_Return) << none << true << 2 << false << "apricot"
        << "apricot" << 0 << true; // hidden, not closed: the rows go at the next showing
    QTest::newRow("return, no row selected") << int(Qt::Key_Return) << none << true << 0 << true << "a"
                                             << "" << 1 << false;
    QTest::newRow("return, menu hidden") << int(Qt::Key_Return) << none << false << 0 << false << "a"
                                         << "" << 1 << false;
    QTest::newRow("keypad enter goes to the edit")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << 1 << true << "a"
        << "apple" << 1 << false;
    QTest::newRow("down selects the first row") << int(Qt::Key_Down) << none << true << 0 << true << "a"
                                                << "apple" << 0 << false;
    QTest::newRow("up selects the last row") << int(Qt::Key_Up) << none << true << 0 << true << "a"
                                             << "apricot" << 0 << false;
    QTest::newRow("down wraps to the top") << int(Qt::Key_Down) << none << true << 2 << true << "a"
                                           << "apple" << 0 << false;
    QTest::newRow("up moves up") << int(Qt::Key_Up) << none << true << 2 << true << "a"
                                 << "apple" << 0 << false;
    QTest::newRow("down, menu hidden") << int(Qt::Key_Down) << none << false << 0 << false << "a"
                                       << "" << 0 << false;
    QTest::newRow("other keys type") << int(Qt::Key_Home) << none << true << 1 << true << "a"
                                     << "apple" << 0 << true;
}

void TestFieldrixCompletion::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, menuUp);
    QFETCH(int, downs);
    Fixture f;
    QVERIFY(f.activate());
    if (menuUp)
        QVERIFY(f.typeAndShow(QStringLiteral("a")));
    else
        f.edit->setText(QStringLiteral("a"));
    for (int i = 0; i < downs; ++i)
        sendKey(f.edit, Qt::Key_Down);

    QSignalSpy returnPressed(f.edit, &QLineEdit::returnPressed);
    QSignalSpy completerText(&f.completer, qOverload<const QString &>(&QCompleter::activated));
    const bool accepted = sendKey(f.edit, key, modifiers);
    QTEST(f.menu()->isVisible(), "visibleAfter");
    QTEST(f.edit->text(), "textAfter");
    QTEST(f.menu()->selectedItem(), "selectedAfter");
    QTEST(int(returnPressed.count()), "returnPressed");
    QTEST(accepted, "accepted");
    QCOMPARE(completerText.count(), 0); // only a click reports to the completer
}

void TestFieldrixCompletion::clickSetsTextThenActivates()
{
    Fixture f;
    QVERIFY(f.activate());
    QVERIFY(f.typeAndShow(QStringLiteral("a")));

    QStringList order;
    QObject::connect(
        &f.completer, qOverload<const QString &>(&QCompleter::activated), f.edit, [&](const QString &text) {
            order << QStringLiteral("text ") + text + QStringLiteral(" / edit ") + f.edit->text();
        });
    QObject::connect(&f.completer, qOverload<const QModelIndex &>(&QCompleter::activated), f.edit,
                     [&](const QModelIndex &index) {
                         QCOMPARE(index.model(), f.completer.completionModel());
                         QCOMPARE(index.column(), f.completer.completionColumn());
                         order << QStringLiteral("index ") + index.data().toString();
                     });
    QSignalSpy edited(f.edit, &QLineEdit::textEdited);
    QSignalSpy changed(f.edit, &QLineEdit::textChanged);

    QTest::mouseMove(f.menu()->_view->viewport(), rowCentre(f.menu(), 1));
    QTest::mouseClick(f.menu()->_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(f.menu(), 1));
    QCOMPARE(order,
             (QStringList {QStringLiteral("text apricot / edit apricot"), QStringLiteral("index apricot")}));
    QCOMPARE(f.edit->text(), QStringLiteral("apricot"));
    QVERIFY(!f.menu()->isVisible());
    QCOMPARE(edited.count(), 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(letPendingRefillsRun());
    QVERIFY(!f.menu()->isVisible()); // the completion itself refills nothing
}

void TestFieldrixCompletion::choiceMayDeleteTheEdit_data()
{
    QTest::addColumn<QString>("overload"); // the completer's activated() that deletes the edit
    QTest::addColumn<QString>("way");
    for (const char *overload : {"QString", "QModelIndex"}) {
        for (const char *way : {"pointer", "return"})
            QTest::addRow("%s, %s", overload, way)
                << QString::fromLatin1(overload) << QString::fromLatin1(way);
    }
}

// A host may delete the edit, and its menu with it, when its completer reports a
// choice. Return reports nothing to the completer, so the edit stays.
void TestFieldrixCompletion::choiceMayDeleteTheEdit()
{
    QFETCH(QString, overload);
    QFETCH(QString, way);
    Fixture f;
    QVERIFY(f.activate());
    QVERIFY(f.typeAndShow(QStringLiteral("a")));
    QPointer<Edit> edit = f.edit;
    QPointer<CompleterMenu> menu = f.menu();

    QStringList order;
    QObject::connect(menu, &QOrbilist::closed, &f.window, [&] { order << QStringLiteral("closed"); });
    QObject::connect(&f.completer, qOverload<const QString &>(&QCompleter::activated), &f.window,
                     [&](const QString &text) {
                         order << QStringLiteral("text ") + text;
                         if (overload == u"QString")
                             delete edit;
                     });
    QObject::connect(&f.completer, qOverload<const QModelIndex &>(&QCompleter::activated), &f.window,
                     [&](const QModelIndex &index) {
                         order << QStringLiteral("index ") + index.data().toString();
                         if (overload == u"QModelIndex")
                             delete edit;
                     });

    if (way == u"pointer") {
        const QPoint centre = menu->_view->viewport()->mapToGlobal(rowCentre(menu, 1));
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->mapFromGlobal(centre));
        QVERIFY(!edit);
        QVERIFY(!menu);
        QStringList expected {QStringLiteral("closed"), QStringLiteral("text apricot")};
        if (overload == u"QModelIndex")
            expected << QStringLiteral("index apricot");
        QCOMPARE(order, expected);
    } else {
        sendKey(edit, Qt::Key_Down);
        sendKey(edit, Qt::Key_Down);
        QVERIFY(sendKey(edit, Qt::Key_Return));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("apricot"));
        QVERIFY(!menu->isVisible());
        QVERIFY(order.isEmpty());
    }
    QVERIFY(letPendingRefillsRun());
}

void TestFieldrixCompletion::replacementKeepsTheClickWorking()
{
    Fixture f;
    QCompleter second(QStringList {QStringLiteral("avocado"), QStringLiteral("banana")});
    f.edit->setCompleter(&second);
    QCOMPARE(f.edit->completer(), &second);
    QVERIFY(f.activate());
    QSignalSpy firstText(&f.completer, qOverload<const QString &>(&QCompleter::activated));
    QSignalSpy firstIndex(&f.completer, qOverload<const QModelIndex &>(&QCompleter::activated));
    QSignalSpy secondText(&second, qOverload<const QString &>(&QCompleter::activated));
    QSignalSpy secondIndex(&second, qOverload<const QModelIndex &>(&QCompleter::activated));

    QVERIFY(f.typeAndShow(QStringLiteral("a")));
    QCOMPARE(f.menu()->items(), QStringList {QStringLiteral("avocado")});
    QTest::mouseClick(f.menu()->_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(f.menu(), 0));
    QCOMPARE(f.edit->text(), QStringLiteral("avocado"));
    QCOMPARE(secondText.count(), 1);
    QCOMPARE(secondIndex.count(), 1);
    QCOMPARE(firstText.count(), 0);
    QCOMPARE(firstIndex.count(), 0);

    // The same completer again: still one report per click.
    f.edit->setCompleter(&second);
    f.edit->clear();
    QVERIFY(f.typeAndShow(QStringLiteral("b")));
    QTest::mouseClick(f.menu()->_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(f.menu(), 0));
    QCOMPARE(f.edit->text(), QStringLiteral("banana"));
    QCOMPARE(secondText.count(), 2);
    QCOMPARE(secondIndex.count(), 2);
}

void TestFieldrixCompletion::nullCompleterIsRefused()
{
    Fixture f;
    QVERIFY_THROWS_EXCEPTION(TypeError, f.edit->setCompleter(nullptr));
    QCOMPARE(f.edit->completer(), &f.completer);

    Fixture fresh(false);
    QVERIFY_THROWS_EXCEPTION(TypeError, fresh.edit->setCompleter(nullptr));
    QVERIFY(!fresh.edit->completer());
    QVERIFY(fresh.activate());
    QTest::keyClicks(fresh.edit, QStringLiteral("a"));
    QVERIFY(letPendingRefillsRun());
    QVERIFY(!fresh.menu()->isVisible());

    // A completer deleted by its owner stops completion, nothing dangles.
    auto *gone = new QCompleter(WORDS);
    fresh.edit->setCompleter(gone);
    delete gone;
    QVERIFY(!fresh.edit->completer());
    QTest::keyClicks(fresh.edit, QStringLiteral("p"));
    QVERIFY(letPendingRefillsRun());
    QVERIFY(!fresh.menu()->isVisible());
}

void TestFieldrixCompletion::menuStaysUpUntilHidden()
{
    Fixture f;
    QVERIFY(f.activate());
    QVERIFY(f.typeAndShow(QStringLiteral("a")));
    f.edit->setText(QStringLiteral("banana"));
    QVERIFY(letPendingRefillsRun());
    QVERIFY(f.menu()->isVisible());
    QCOMPARE(f.menu()->items(), (QStringList {QStringLiteral("apple"), QStringLiteral("apricot")}));
    f.other->setFocus();
    f.window.move(f.window.pos() + QPoint(10, 10));
    QVERIFY(letPendingRefillsRun()); // and the focus and move events with them
    QVERIFY(f.menu()->isVisible());
}

void TestFieldrixCompletion::closedMenuStaysClosed_data()
{
    QTest::addColumn<int>("key"); // the key that closes the menu, or 0 for a click on row 1
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("return on a row") << int(Qt::Key_Return) << QStringLiteral("apple");
    QTest::newRow("a click on a row") << 0 << QStringLiteral("apricot");
    QTest::newRow("escape") << int(Qt::Key_Escape) << QStringLiteral("ap");
}

// Two quick keystrokes leave two refills pending. The first one shows the menu; the
// user closes it before the second one runs, as on a busy machine, and it stays closed.
void TestFieldrixCompletion::closedMenuStaysClosed()
{
    QFETCH(int, key);
    Fixture f;
    QVERIFY(f.activate());
    QTest::keyClicks(f.edit, QStringLiteral("ap"));
    f.edit->_showCompleterMenu(); // what the first refill does
    QVERIFY(f.menu()->isVisible());
    sendKey(f.edit, Qt::Key_Down);
    if (key)
        QVERIFY(sendKey(f.edit, key));
    else
        QTest::mouseClick(f.menu()->_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rowCentre(f.menu(), 1));
    QVERIFY(!f.menu()->isVisible());

    QVERIFY(letPendingRefillsRun());
    QVERIFY(!f.menu()->isVisible());
    QTEST(f.edit->text(), "textAfter");

    // The next edit completes again.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTRY_VERIFY_WITH_TIMEOUT(f.menu()->isVisible(), testlimits::waitMs);
    QCOMPARE(f.completer.completionPrefix(), f.edit->text());
}

void TestFieldrixCompletion::pendingRefillDiesWithTheEdit()
{
    Fixture f;
    QPointer<CompleterMenu> menu = f.menu();
    QTest::keyClick(f.edit, Qt::Key_A);
    delete f.edit;
    QVERIFY(!menu);
    QVERIFY(letPendingRefillsRun()); // the pending refill must not reach the deleted edit
}

void TestFieldrixCompletion::menuGoesWithItsEdit_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("return, no row selected") << QStringLiteral("return");
    QTest::newRow("keypad enter") << QStringLiteral("enter");
    QTest::newRow("the host hides the dialog") << QStringLiteral("hide");
    QTest::newRow("the edit is deleted") << QStringLiteral("delete");
}

// The menu is a window of its own: when the edit's dialog closes, or the edit goes,
// it must not stay on the screen with nothing under it.
void TestFieldrixCompletion::menuGoesWithItsEdit()
{
    QFETCH(QString, way);
    QCompleter completer(WORDS);
    QDialog dialog;
    QPointer<Edit> edit = new Edit;
    (new QVBoxLayout(&dialog))->addWidget(edit);
    edit->setCompleter(&completer);
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, testlimits::waitMs));
    edit->setFocus();
    QPointer<CompleterMenu> menu = edit->_completerMenu;
    QTest::keyClicks(edit, QStringLiteral("ap"));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), testlimits::waitMs);
    QCOMPARE(menu->selectedItem(), QString());

    if (way == u"return")
        sendKey(edit, Qt::Key_Return);
    else if (way == u"enter")
        sendKey(edit, Qt::Key_Enter, Qt::KeypadModifier);
    else if (way == u"hide")
        dialog.hide();
    else
        delete edit;
    QVERIFY(!dialog.isVisible() || !edit);
    if (way == u"return" || way == u"enter")
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!menu || !menu->isVisible());
    QVERIFY(letPendingRefillsRun()); // a refill still pending must not bring it back
    QVERIFY(!menu || !menu->isVisible());
    QCOMPARE(bool(menu), bool(edit));
}

// The menu is a pop-up of the edit's window of a type that offscreen, X11 and Wayland
// never activate (Wayland would give a tool window the keyboard and a place of its own
// choosing). Each key goes to the window that holds the focus, as a keyboard's does.
void TestFieldrixCompletion::showingKeepsTheFocus()
{
    Fixture f;
    QVERIFY(f.activate());
    QVERIFY(f.typeAndShow(QStringLiteral("a")));
    QVERIFY(letPendingRefillsRun()); // and whatever the window system sends meanwhile
    QCOMPARE(f.menu()->windowType(), Qt::ToolTip);
    QCOMPARE(f.menu()->windowHandle()->transientParent(), f.window.windowHandle());
    QVERIFY(f.edit->hasFocus());
    QCOMPARE(QApplication::activeWindow(), &f.window);

    // The keys keep going to the edit, and a click elsewhere leaves the menu open.
    const auto key = [](auto k) {
        QWindow *focus = QGuiApplication::focusWindow();
        if (focus)
            QTest::keyClick(focus, k);
        return focus != nullptr;
    };
    QVERIFY(key('p'));
    QCOMPARE(f.edit->text(), QStringLiteral("ap"));
    QVERIFY(letPendingRefillsRun());
    QVERIFY(f.menu()->isVisible());
    QVERIFY(key(Qt::Key_Down));
    QCOMPARE(f.menu()->selectedItem(), QStringLiteral("apple"));
    QTest::mouseClick(f.edit, Qt::LeftButton);
    QVERIFY(f.menu()->isVisible());
    QVERIFY(key(Qt::Key_Return));
    QCOMPARE(f.edit->text(), QStringLiteral("apple"));
    QVERIFY(!f.menu()->isVisible());
}

void TestFieldrixCompletion::fontChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("openAcross");
    const auto add = [](const char *change, bool sheet) {
        for (const bool openAcross : {false, true}) {
            QTest::addRow("%s, %s, %s", change, sheet ? "sheet built again" : "no sheet",
                          openAcross ? "open across it" : "shown again after it")
                << QString::fromLatin1(change) << sheet << openAcross;
        }
    };
    for (const char *change : {"larger font", "smaller font", "other family"})
        add(change, false);
    add("larger font", true);
}

// The list measures its rows in the font it has when it shows, and again when the
// application's font changes while it is up: it ends as the list of an edit made
// after the change, as the line edit beside it ends as a fresh one.
void TestFieldrixCompletion::fontChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, sheet);
    QFETCH(bool, openAcross);
    ApplicationChange application(change, sheet);
    // Both edits as wide, whatever their fonts: the list is at least as wide.
    const int width = QGuiApplication::primaryScreen()->availableGeometry().width() / 4;

    Fixture old;
    old.window.setFixedWidth(width);
    QVERIFY(old.activate());
    QVERIFY(old.typeAndShow(QStringLiteral("ap")));
    if (!openAcross) {
        old.edit->selectAll();
        QTest::keyClick(old.edit, Qt::Key_Backspace);
        QVERIFY(!old.menu()->isVisible());
    }
    application.apply();
    if (!openAcross)
        QVERIFY(old.typeAndShow(QStringLiteral("ap")));
    const MenuLook oldLook = lookOf(old.menu());
    const QSize oldOther = old.other->sizeHint();
    old.window.hide();
    old.menu()->hide();

    Fixture fresh;
    fresh.window.setFixedWidth(width);
    QVERIFY(fresh.activate());
    QVERIFY(fresh.typeAndShow(QStringLiteral("ap")));
    QCOMPARE(oldOther, fresh.other->sizeHint());
    compareLooks(oldLook, lookOf(fresh.menu()));
}

QTEST_MAIN(TestFieldrixCompletion)
#include "tst_fieldrix_completion.moc"
