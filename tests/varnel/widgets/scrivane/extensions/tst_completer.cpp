#include "completertesting.h"

#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/scrivane/extensions/completer.h"

#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace varnel;
using namespace completertesting;
using namespace Qt::Literals::StringLiterals;

namespace {

enum class Gone { EditorHidden, WindowClosed };

} // namespace

Q_DECLARE_METATYPE(Host::Mode)
Q_DECLARE_METATYPE(Gone)

class TestCompleter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->hide();
    }

    void construction_andDefaultList()
    {
        QScrivane editor;
        auto *completer = editor.extension<CompleterExtension>();
        QVERIFY(completer);
        QCOMPARE(completer->extensionName(), QStringLiteral("completer"));
        QCOMPARE(completer->zOrder(), 301);
        QCOMPARE(completer->_popover->parent(), completer);
        QVERIFY(completer->_popover->isHidden());
        QCOMPARE(completer->_popover->_model->sourceModel(), completer->_model.get());
        QVERIFY(!completer->_model->parent());
        QCOMPARE(completer->_requestAtPosition, -1);
        QCOMPARE(completer->_dismissFilter->popover, completer->_popover);
        QCOMPARE(completer->_dismissFilter->extension, completer);

        // Between the symbol links and the timestamps; first of all in key order.
        QStringList names;
        for (const QCodeExtensionProvider &provider : defaultCodeExtensions()) {
            QCodeExtension *extension = provider(&editor);
            names << extension->extensionName();
            delete extension;
        }
        QCOMPARE(names.indexOf(CompleterExtension::A_NAME), names.indexOf(SignjumpExtension::A_NAME) + 1);
        QCOMPARE(names.indexOf(Datemargin::A_NAME), names.indexOf(CompleterExtension::A_NAME) + 1);
        QCOMPARE(editor.extensions().first(), completer);

        // The editor's font reaches the list, not the frame.
        QFont font(QStringLiteral("Monospace"), 17);
        editor.setFont(font);
        QCOMPARE(completer->_popover->font().pointSize(), 17);
        QCOMPARE(completer->_popover->_listView->font().pointSize(), 17);
        QVERIFY(!completer->_popover->testAttribute(Qt::WA_SetFont));
    }

    void setCompletionItems_reachesTheCompleter()
    {
        auto editor = completerEditor(QStringLiteral("fo|"));
        QVERIFY(editor);
        editor->setCompletionItems(itemsOf(LABELS));
        QVERIFY(popoverOf(*editor)->isVisible());
        QCOMPARE(completerOf(*editor)->_model->rowCount(), LABELS.size());
        // A null item is refused before anything changes.
        QVERIFY_THROWS_EXCEPTION(TypeError, editor->setCompletionItems({QCodeCompletionItemPtr()}));
        QCOMPARE(completerOf(*editor)->_model->rowCount(), LABELS.size());
        editor->uninstallExtension(CompleterExtension::A_NAME);
        QVERIFY_THROWS_EXCEPTION(RuntimeError, editor->setCompletionItems({}));
    }

    // Each script runs against a host that answers inside the signal and one that
    // answers from a zero timer; both must end alike.
    void typing_data()
    {
        QTest::addColumn<Host::Mode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("requests");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("result");

        struct Row
        {
            const char *name;
            QString text;
            QString keys;
            QList<int> requests;
            bool shown;
            QString current;
            QString result;
        };
        const QString none;
        const QString astral = QString::fromUcs4(U"\U0001D4B3 = |");
        const QString astralFold = QString::fromUcs4(U"\U0001D4B3 = fold|");
        const QString ogonek = QString::fromUtf16(u"\u0105|");
        const QList<Row> rows = {
            {"a letter on an empty line asks", "|", "f", {1}, true, "fold", "f|"},
            {"blanks and a bracket ask nothing", "|", " (", {}, false, none, " (|)"},
            {"a trigger right after a word asks", "foo|", ".", {4}, true, "fold", "foo.|"},
            {"each letter asks while nothing shows", "|", "xy", {1, 2}, false, none, "xy|"},
            {"typing on narrows without asking", "|", "for", {1}, true, "format", "for|"},
            {"a trigger while shown asks, its answer shows", "|", "fo.", {1, 3}, true, "fold", "fo.|"},
            {"typing the only proposal closes", "|", "fold", {1}, false, none, "fold|"},
            {"backspace widens", "|", "foo<BS>", {1}, true, "fold", "fo|"},
            {"backspace over the word closes", "|", "f<BS>", {1}, false, none, "|"},
            {"left follows the word", "|", "for<Left>", {1}, true, "fold", "fo|r"},
            {"leaving the word closes", "|", "fo<Left><Left>", {1}, false, none, "|fo"},
            {"up on row 0 wraps to the last", "|", "f<Up>", {1}, true, "for_each", "f|"},
            {"down moves on", "|", "f<Down>", {1}, true, "format", "f|"},
            {"shift+down leaves the selection alone", "|", "f<S-Down>", {1}, true, "format", "f|"},
            {"enter replaces the whole word", "|obar", "fo<Enter>", {1}, false, none, "fold|"},
            {"down then enter commits that row", "|", "fo<Down><Enter>", {1}, false, none, "format|"},
            {"tab commits", "|", "for<Tab>", {1}, false, none, "format|"},
            {"keypad enter commits", "|", "for<KP-Enter>", {1}, false, none, "format|"},
            {"shift+enter reaches the editor", "|", "fo<S-Enter>", {1}, false, none, "fo\n|"},
            {"ctrl+enter reaches the editor", "|", "fo<C-Enter>", {1}, true, "fold", "fo|"},
            {"shift+tab reaches the editor", "    |", "fo<S-Tab>", {5}, true, "fold", "fo|"},
            {"escape closes", "|", "fo<Esc>", {1}, false, none, "fo|"},
            {"shift+escape reaches the editor", "|", "fo<S-Esc>", {1}, true, "fold", "fo|"},
            {"a commit after a trigger inserts at the caret",
             "foo|",
             ".<Enter>",
             {4},
             false,
             none,
             "foo.fold|"},
            {"ctrl, alt and meta ask nothing", "|", "<C-f><A-f><M-f>", {}, false, none, "|"},
            {"a keypad digit asks as a digit does", "|", "<KP-1>", {1}, false, none, "1|"},
            {"a keypad trigger asks", "foo|", "<KP-.>", {4}, true, "fold", "foo.|"},
            {"a letter typed with altgr asks", "|", "<AG-a>", {1}, false, none, ogonek},
            {"altgr+enter commits", "|", "for<AG-Enter>", {1}, false, none, "format|"},
            {"an upper-case letter with shift asks", "|", "<S-F>", {1}, true, "fold", "F|"},
            {"an astral character earlier on the line", astral, "fo<Enter>", {6}, false, none, astralFold},
            {"a read-only editor asks nothing", "foo|", "<RO>x<Left><Right>", {}, false, none, "foo|"},
            {"a read-only editor's commit only closes", "|", "fo<RO><Enter>", {1}, false, none, "fo|"},
            {"a commit is one undo step", "|", "fo<Enter><C-z>", {1}, false, none, "fo|"},
        };
        for (const Row &row : rows) {
            for (const Host::Mode mode : {Host::AtOnce, Host::Later}) {
                QTest::addRow("%s, %s", row.name, mode == Host::AtOnce ? "at once" : "later")
                    << mode << row.text << row.keys << row.requests << row.shown << row.current << row.result;
            }
        }
    }

    void typing()
    {
        QFETCH(Host::Mode, mode);
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(QList<int>, requests);
        QFETCH(bool, shown);
        QFETCH(QString, current);
        QFETCH(QString, result);

        auto editor = completerEditor(text);
        QVERIFY(editor);
        Host host(editor.get(), mode);
        QVERIFY(type(*editor, keys));
        QCOMPARE(host.requests, requests);
        if (!requests.isEmpty())
            QCOMPARE(completerOf(*editor)->_requestAtPosition, requests.last());
        QCOMPARE(popoverOf(*editor)->isVisible(), shown);
        QCOMPARE(currentLabel(*editor), current);
        QCOMPARE(textWithCaret(*editor), result);
        QVERIFY(!editor->textCursor().hasSelection());
        if (!shown)
            QCOMPARE(completerOf(*editor)->_model->rowCount(), 0);
    }

    // Text that comes without a key of its own (an input method's commit, the
    // character a dead key composes) narrows or closes the proposals as the same
    // text typed as a key does: Return then commits the proposal still offered, or
    // opens a new line after the text.
    void committedText_data()
    {
        QTest::addColumn<bool>("byInputMethod");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("result");

        struct Row
        {
            const char *name;
            QString text;
            bool shown;
            QString current;
            QString result;
        };
        const QList<Row> rows = {
            {"a character no proposal holds", u"\u306b"_s, false, QString(), u"pri\u306b\n|"_s},
            {"an accented character", u"\u00e9"_s, false, QString(), u"pri\u00e9\n|"_s},
            {"a character a proposal holds", u"n"_s, true, u"print_value"_s, u"print_value|"_s},
            {"two characters a proposal holds", u"nt"_s, true, u"print_value"_s, u"print_value|"_s},
        };
        for (const Row &row : rows) {
            for (const bool byInputMethod : {false, true}) {
                QTest::addRow("%s, %s", row.name, byInputMethod ? "committed" : "typed")
                    << byInputMethod << row.text << row.shown << row.current << row.result;
            }
        }
    }

    void committedText()
    {
        QFETCH(bool, byInputMethod);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(QString, current);
        QFETCH(QString, result);

        auto editor = completerEditor();
        QVERIFY(editor);
        Host host(editor.get(), Host::AtOnce, {u"print_value"_s, u"private_key"_s});
        QVERIFY(type(*editor, u"pri<Down>"_s));
        QCOMPARE(currentLabel(*editor), u"private_key"_s);
        if (byInputMethod) {
            QInputMethodEvent commit(QString(), {});
            commit.setCommitString(text);
            QCoreApplication::sendEvent(editor.get(), &commit);
        } else {
            QTest::sendKeyEvent(QTest::Click, editor.get(), Qt::Key_unknown, text, Qt::NoModifier);
        }
        settle();
        QCOMPARE(popoverOf(*editor)->isVisible(), shown);
        QCOMPARE(currentLabel(*editor), current);
        QVERIFY(type(*editor, u"<Enter>"_s));
        QCOMPARE(textWithCaret(*editor), result);
        QCOMPARE(host.requests, QList<int> {1});
    }

    // A composition in progress is no text yet: the proposals stay for the word as
    // typed, and what the composition ends with narrows or closes them.
    void composition_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("result");
        QTest::newRow("committed") << u"\u306b"_s << false << u"pri\u306b\n|"_s;
        QTest::newRow("cancelled") << QString() << true << u"print_value|"_s;
    }

    void composition()
    {
        QFETCH(QString, commit);
        QFETCH(bool, shown);
        QFETCH(QString, result);

        auto editor = completerEditor();
        QVERIFY(editor);
        Host host(editor.get(), Host::AtOnce, {u"print_value"_s, u"private_key"_s});
        QVERIFY(type(*editor, u"pri"_s));
        QInputMethodEvent composing(u"\u306b"_s, {});
        QCoreApplication::sendEvent(editor.get(), &composing);
        QCOMPARE(editor->toPlainText(), u"pri"_s);
        QCOMPARE(popoverOf(*editor)->filterWord(), u"pri"_s);
        QCOMPARE(currentLabel(*editor), u"print_value"_s);
        QInputMethodEvent ended(QString(), {});
        ended.setCommitString(commit);
        QCoreApplication::sendEvent(editor.get(), &ended);
        QCOMPARE(popoverOf(*editor)->isVisible(), shown);
        QVERIFY(type(*editor, u"<Enter>"_s));
        QCOMPARE(textWithCaret(*editor), result);
    }

    // The host's own edits and caret moves while the proposals show: the word left
    // of the caret decides, as after a key.
    void hostChanges_followed()
    {
        auto editor = completerEditor();
        QVERIFY(editor);
        Host host(editor.get(), Host::AtOnce, {u"print_value"_s, u"private_key"_s});
        QVERIFY(type(*editor, u"pri<Down>"_s));
        QCOMPARE(currentLabel(*editor), u"private_key"_s);
        // An edit elsewhere leaves the word, and the row chosen, alone.
        QPenpoint elsewhere = editor->textCursor(0);
        editor->replaceSelectedText(u"# note\n"_s, elsewhere);
        QCOMPARE(currentLabel(*editor), u"private_key"_s);
        // Text put in at the caret narrows the proposals.
        QPenpoint atCaret = editor->textCursor();
        editor->replaceSelectedText(u"n"_s, atCaret);
        QCOMPARE(popoverOf(*editor)->filterWord(), u"prin"_s);
        QCOMPARE(currentLabel(*editor), u"print_value"_s);
        // A caret moved out of the word closes them.
        editor->setTextCursor(editor->textCursor(0));
        QVERIFY(!popoverOf(*editor)->isVisible());
        QCOMPARE(completerOf(*editor)->_model->rowCount(), 0);
        QCOMPARE(host.requests, QList<int> {1});
    }

    // The keys keep going to the editor while the proposals show: the pop-over is a
    // pop-up of the editor's window of a type that offscreen, X11 and Wayland never
    // activate (Wayland would give a tool window the keyboard and a place of its own
    // choosing). Each key goes to the window that holds the focus, as a keyboard's does.
    void showing_keepsTheFocus()
    {
        auto editor = completerEditor();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor.get(), testlimits::waitMs));
        Host host(editor.get(), Host::AtOnce);
        QVERIFY(typeToFocusWindow(QStringLiteral("f")));
        CompleterPopover *popover = popoverOf(*editor);
        QVERIFY(QTest::qWaitForWindowExposed(popover, testlimits::waitMs));
        QCOMPARE(popover->windowType(), Qt::ToolTip);
        QCOMPARE(popover->windowHandle()->transientParent(), editor->windowHandle());
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), editor.get());
        QCOMPARE(QApplication::focusWidget(), editor.get());
        QVERIFY(typeToFocusWindow(QStringLiteral("o")));
        QCOMPARE(textWithCaret(*editor), QStringLiteral("fo|"));
        QVERIFY(popover->isVisible());
        QVERIFY(typeToFocusWindow(Qt::Key_Down));
        const QString chosen = currentLabel(*editor);
        QVERIFY(!chosen.isEmpty());
        QVERIFY(typeToFocusWindow(Qt::Key_Return));
        QCOMPARE(textWithCaret(*editor), chosen + u'|');
        QVERIFY(!popover->isVisible());
    }

    void afterASubMenuChoice_data()
    {
        QTest::addColumn<bool>("byPointer");
        QTest::newRow("by the pointer") << true;
        QTest::newRow("by Return") << false;
    }

    // A row of a rounded menu's sub-menu chosen as a user chooses it leaves nothing
    // behind: the next word typed is completed, and the editor keeps the keys.
    void afterASubMenuChoice()
    {
        QFETCH(bool, byPointer);
        auto editor = completerEditor();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor.get(), testlimits::waitMs));
        Host host(editor.get(), Host::AtOnce);
        QObject owner;
        QOrbilist menu;
        QOrbilist insert(QStringLiteral("Insert"));
        menu.addAction(new varnel::QAction(QStringLiteral("Ask Name"), &owner));
        menu.addMenu(&insert);
        auto *stamp = new varnel::QAction(QStringLiteral("Insert Stamp"), &owner);
        insert.addAction(stamp);
        connect(stamp, &::QAction::triggered, editor.get(), [&editor] {
            QPenpoint at = editor->textCursor();
            editor->replaceSelectedText(QStringLiteral("#stamp"), at);
        });

        // Keys go where Qt sends a user's keys: to the open pop-up, else the focus.
        const auto key = [](Qt::Key k) { QTest::keyClick(static_cast<QWidget *>(nullptr), k); };
        menu.popup(editor->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu, testlimits::waitMs));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Right);
        QVERIFY(QTest::qWaitForWindowExposed(&insert, testlimits::waitMs));
        if (byPointer) {
            auto *list = insert.findChild<MenuActionListWidget *>();
            const QPoint row = list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(insert.windowHandle(), Qt::LeftButton, {}, insert.mapFromGlobal(row));
        } else {
            key(Qt::Key_Down);
            key(Qt::Key_Return);
        }
        QTRY_VERIFY(!menu.isVisible());
        QCOMPARE(textWithCaret(*editor), QStringLiteral("#stamp|"));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), editor.get());

        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_F);
        QCOMPARE(textWithCaret(*editor), QStringLiteral("f|"));
        QCOMPARE(host.requests, (QList<int> {1}));
        QTRY_VERIFY(popoverOf(*editor)->isVisible());
        QVERIFY(!currentLabel(*editor).isEmpty());
        // The offscreen platform activates the pop-over as it shows: the editor is
        // handed the key directly.
        QVERIFY(type(*editor, QStringLiteral("<Esc>")));
        QVERIFY(!popoverOf(*editor)->isVisible());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("rows");

        QTest::newRow("twice: the second replaces the first")
            << "fo" << QList<QStringList> {LABELS, {QStringLiteral("fob"), QStringLiteral("fox")}} << "fob"
            << 2;
        QTest::newRow("after escape: it opens again")
            << "fo<Esc>" << QList<QStringList> {LABELS} << "fold" << 4;
        QTest::newRow("empty: it closes") << "fo" << QList<QStringList> {LABELS, {}} << "" << 0;
        QTest::newRow("nothing matches: it closes")
            << "fo" << QList<QStringList> {LABELS, {QStringLiteral("bar")}} << "" << 0;
        QTest::newRow("the typed word alone: it closes")
            << "fo" << QList<QStringList> {LABELS, {QStringLiteral("fo")}} << "" << 0;
        // No word was ever set, so the rows keep the host's order.
        QTest::newRow("before any request: at the text's start")
            << "" << QList<QStringList> {LABELS} << "format" << 4;
    }

    // The host answers by itself, after the keys; each answer is placed anew.
    void answers()
    {
        QFETCH(QString, keys);
        QFETCH(QList<QStringList>, answers);
        QFETCH(QString, current);
        QFETCH(int, rows);

        auto editor = completerEditor();
        QVERIFY(editor);
        QVERIFY(type(*editor, keys));
        CompleterPopover *popover = popoverOf(*editor);
        // The word "fo" starts at 0; before any request, -1 stands for the text's start.
        const QPoint placed
            = editor->viewport()->mapToGlobal(editor->cursorRect(editor->textCursor(0)).bottomLeft())
            - QPoint(Q_MARGIN_MEDIUM, 0);
        for (const QStringList &answer : answers) {
            popover->move(placed + QPoint(50, 50));
            editor->setCompletionItems(itemsOf(answer));
        }
        QCOMPARE(popover->isVisible(), rows > 0);
        QCOMPARE(currentLabel(*editor), current);
        QCOMPARE(completerOf(*editor)->_model->rowCount(), rows);
        if (rows > 0)
            QCOMPARE(popover->pos(), placed);
    }

    void placement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("wordStart");

        QTest::newRow("at the line's start") << "|"
                                             << "fo" << 0;
        QTest::newRow("inside a line below") << "alpha\nbeta = |"
                                             << "fo" << 13;
        QTest::newRow("after an astral character") << QString::fromUcs4(U"x\U0001D4B3 + |") << "fo" << 6;
        QTest::newRow("after a trigger, at the caret") << "foo|"
                                                       << "." << 4;
    }

    // Just below the word's first character, the list's margin to its left.
    void placement()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(int, wordStart);

        auto editor = completerEditor(text);
        QVERIFY(editor);
        Host host(editor.get(), Host::AtOnce);
        QVERIFY(type(*editor, keys));
        CompleterPopover *popover = popoverOf(*editor);
        QVERIFY(popover->isVisible());
        const QRect rect = editor->cursorRect(editor->textCursor(wordStart));
        QCOMPARE(popover->pos(),
                 editor->viewport()->mapToGlobal(rect.bottomLeft()) - QPoint(Q_MARGIN_MEDIUM, 0));
        QCOMPARE(popover->geometry().topLeft(), popover->pos());
    }

    void placement_atTheScreensEdges_data()
    {
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<bool>("right");
        QTest::newRow("bottom edge") << true << false;
        QTest::newRow("right edge") << false << true;
        QTest::newRow("bottom-right corner") << true << true;
    }

    // A window that reaches the screen's edges, the caret on its view's last line (as
    // when typing at the end of a file in a maximized window) or near its right end:
    // the list lies wholly on the screen, above the word's line where there is no
    // room below it, never over the line, at the size it shows at.
    void placement_atTheScreensEdges()
    {
        QFETCH(bool, bottom);
        QFETCH(bool, right);
        auto editor = completerEditor();
        QVERIFY(editor);
        const QRect area = editor->screen()->availableGeometry();
        const QRect frame = editor->frameGeometry();
        QVERIFY(moveFrame(editor.get(),
                          QPoint(right ? area.right() + 1 - frame.width() : frame.left(),
                                 bottom ? area.bottom() + 1 - frame.height() : frame.top())));
        const QRect viewport(editor->viewport()->mapToGlobal(QPoint(0, 0)), editor->viewport()->size());
        const int advance = editor->fontMetrics().horizontalAdvance(u'm');
        QVERIFY(caretInBlanks(*editor, bottom, right ? viewport.right() - 6 * advance : viewport.left()));
        const int wordStart = editor->textCursor().position();
        const QRect line = lineOnScreen(*editor, wordStart);
        if (bottom)
            QVERIFY(line.bottom() > viewport.bottom() - line.height());
        Host host(editor.get(), Host::AtOnce);
        QVERIFY(type(*editor, QStringLiteral("fo")));
        CompleterPopover *popover = popoverOf(*editor);
        QVERIFY(popover->isVisible());
        QCOMPARE(lineOnScreen(*editor, wordStart), line);

        const QRect placed = popover->geometry();
        QVERIFY2(area.contains(placed),
                 qPrintable(QDebug::toString(placed) + QStringLiteral(" on ") + QDebug::toString(area)));
        if (bottom)
            QCOMPARE(placed.bottom(), line.top() - 1);
        else
            QCOMPARE(placed.top(), line.bottom());
        if (right)
            QCOMPARE(placed.right(), area.right());
        else
            QCOMPARE(placed.left(), line.left() - Q_MARGIN_MEDIUM);
        // The size it was placed at is the one Qt lays such a list out at.
        CompleterPopover laidOut;
        laidOut.setFont(popover->font());
        laidOut.show();
        QCOMPARE(placed.size(), laidOut.size());
    }

    // A size the user gave the list by its edges stays; where the screen has no room
    // for it on either side of the line, the list is cut to the larger room for that
    // showing and takes the user's size again where it fits.
    void placement_keepsTheUsersSize()
    {
        auto editor = completerEditor(QStringLiteral("|"));
        QVERIFY(editor);
        Host host(editor.get(), Host::AtOnce);
        CompleterPopover *popover = popoverOf(*editor);
        const QRect area = editor->screen()->availableGeometry();
        editor->resize(400, 3 * editor->fontMetrics().height());
        QVERIFY(moveFrame(editor.get(), QPoint(area.left() + 50, area.center().y())));
        QVERIFY(type(*editor, QStringLiteral("fo")));
        QVERIFY(popover->isVisible());

        // As a drag of its bottom-right corner leaves it.
        const QSize users(area.width() / 2, area.height() * 3 / 4);
        popover->setGeometry(QRect(popover->pos(), users));
        QVERIFY(type(*editor, QStringLiteral("<Esc><BS>o")));
        QVERIFY(popover->isVisible());
        const QRect line = lineOnScreen(*editor, 0);
        const int roomBelow = area.bottom() - line.bottom() + 1;
        const int roomAbove = line.top() - area.top();
        QVERIFY(users.height() > std::max(roomBelow, roomAbove));
        QVERIFY(area.contains(popover->geometry()));
        QCOMPARE(popover->width(), users.width());
        if (roomBelow >= roomAbove) {
            QCOMPARE(popover->geometry().top(), line.bottom());
            QCOMPARE(popover->height(), roomBelow);
        } else {
            QCOMPARE(popover->geometry().bottom(), line.top() - 1);
            QCOMPARE(popover->height(), roomAbove);
        }

        // Room enough below: the user's size again.
        QVERIFY(type(*editor, QStringLiteral("<Esc>")));
        QVERIFY(moveFrame(editor.get(), area.topLeft() + QPoint(50, 0)));
        QVERIFY(type(*editor, QStringLiteral("<BS>o")));
        QVERIFY(popover->isVisible());
        QCOMPARE(popover->geometry(),
                 QRect(lineOnScreen(*editor, 0).bottomLeft() - QPoint(Q_MARGIN_MEDIUM, 0), users));
    }

    void scrolling_closes_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("vertically") << Qt::Vertical;
        QTest::newRow("horizontally") << Qt::Horizontal;
    }

    void scrolling_closes()
    {
        QFETCH(Qt::Orientation, orientation);
        QString text = QStringLiteral("|") + QString(200, u'x');
        for (int i = 0; i < 80; ++i)
            text += QStringLiteral("\nline");
        auto editor = completerEditor(text);
        QVERIFY(editor);
        Host host(editor.get(), Host::AtOnce);
        QVERIFY(type(*editor, QStringLiteral("fo ")));
        QVERIFY(!popoverOf(*editor)->isVisible()); // the blank left no word
        QVERIFY(type(*editor, QStringLiteral("fo")));
        QVERIFY(popoverOf(*editor)->isVisible());
        QScrollBar *bar
            = orientation == Qt::Vertical ? editor->verticalScrollBar() : editor->horizontalScrollBar();
        bar->setValue(bar->value() + 3);
        QVERIFY(!popoverOf(*editor)->isVisible());
        QCOMPARE(completerOf(*editor)->_model->rowCount(), 0);
    }

    void editorGone_closes_data()
    {
        QTest::addColumn<Gone>("gone");
        QTest::addColumn<Host::Mode>("mode");
        for (const Host::Mode mode : {Host::AtOnce, Host::Later}) {
            const char *when = mode == Host::AtOnce ? "while it shows" : "before the answer";
            QTest::addRow("the editor hidden %s", when) << Gone::EditorHidden << mode;
            QTest::addRow("its window closed %s", when) << Gone::WindowClosed << mode;
        }
    }

    // The pop-over is a window of its own: it must not float on, or open, next to an
    // editor that is no longer on screen.
    void editorGone_closes()
    {
        QFETCH(Gone, gone);
        QFETCH(Host::Mode, mode);

        QWidget window;
        auto *editor = new QScrivane(
            nullptr, features(), QList<QCodeExtensionProvider> {codeExtensionProvider<CompleterExtension>()});
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        editor->setFocus();
        Host host(editor, mode);
        CompleterPopover *popover = popoverOf(*editor);

        QTest::keyClick(editor, 'f');
        QCOMPARE(popover->isVisible(), mode == Host::AtOnce);
        if (gone == Gone::EditorHidden)
            editor->hide();
        else
            QVERIFY(window.close());
        settle();
        QVERIFY(!popover->isVisible());
        QCOMPARE(completerOf(*editor)->_model->rowCount(), 0);

        // Back on screen, typing asks and shows as before.
        editor->show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        QVERIFY(type(*editor, QStringLiteral("o")));
        QCOMPARE(host.requests, (QList<int> {1, 2}));
        QVERIFY(popover->isVisible());
    }

    void modifierAlone_changesNothing_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("shift") << Qt::Key_Shift << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("ctrl") << Qt::Key_Control << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("alt") << Qt::Key_Alt << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("altgr") << Qt::Key_AltGr << Qt::KeyboardModifiers(Qt::GroupSwitchModifier);
        QTest::newRow("meta") << Qt::Key_Meta << Qt::KeyboardModifiers(Qt::MetaModifier);
        // The key that X11 reports for the Meta key.
        QTest::newRow("super") << Qt::Key_Super_L << Qt::KeyboardModifiers(Qt::MetaModifier);
    }

    // A keyboard sends the modifier's own press before the combination; that press
    // leaves the current row and a pop-over opened by a trigger as they were.
    void modifierAlone_changesNothing()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto editor = completerEditor(QStringLiteral("obj|"));
        QVERIFY(editor);
        // Without text: QTest has none to give for AltGr or Super.
        const auto press = [&] { QTest::sendKeyEvent(QTest::Press, editor.get(), key, QString(), {}); };
        const auto release
            = [&] { QTest::sendKeyEvent(QTest::Release, editor.get(), key, QString(), modifiers); };
        Host host(editor.get(), Host::AtOnce);
        CompleterPopover *popover = popoverOf(*editor);
        QVERIFY(type(*editor, QStringLiteral(".")));
        QCOMPARE(currentLabel(*editor), QStringLiteral("fold"));

        press();
        QVERIFY(popover->isVisible());
        QCOMPARE(currentLabel(*editor), QStringLiteral("fold"));
        QTest::keyClick(editor.get(), Qt::Key_Down, modifiers);
        release();
        QCOMPARE(currentLabel(*editor), QStringLiteral("foobar"));
        QCOMPARE(textWithCaret(*editor), QStringLiteral("obj.|"));
        QVERIFY(!editor->textCursor().hasSelection());

        // A row moved to stays current.
        QVERIFY(type(*editor, QStringLiteral("<Esc>")));
        setTextWithCaret(*editor, QStringLiteral("|"));
        QVERIFY(type(*editor, QStringLiteral("f<Down><Down><Down>")));
        QCOMPARE(popover->_listView->currentIndex().row(), 3);
        press();
        QCOMPARE(popover->_listView->currentIndex().row(), 3);
        QVERIFY(popover->isVisible());
        release();
        QCOMPARE(host.requests, (QList<int> {4, 1}));
    }

    void doubleClick_commitsTheRowShown()
    {
        auto editor = completerEditor(QStringLiteral("|obar"));
        QVERIFY(editor);
        QList<QCodeCompletionItemPtr> items = itemsOf(LABELS);
        connect(editor.get(), &QScrivane::completionRequested, editor.get(),
                [&] { editor->setCompletionItems(items); });
        QVERIFY(type(*editor, QStringLiteral("fo")));
        CompleterPopover *popover = popoverOf(*editor);
        QVERIFY(popover->isVisible());
        QRollglance *list = popover->_listView;
        // Ranked for "fo": fold, format, foobar, for_each.
        const QPoint second = list->visualRect(popover->_model->index(1, 0)).center();
        doubleClick(list->viewport(), second);
        QCOMPARE(textWithCaret(*editor), QStringLiteral("format|"));
        QVERIFY(!popover->isVisible());

        // Read-only: the double click only closes.
        setTextWithCaret(*editor, QStringLiteral("|"));
        QVERIFY(type(*editor, QStringLiteral("fo")));
        editor->setReadOnly(true);
        doubleClick(list->viewport(), second);
        QCOMPARE(textWithCaret(*editor), QStringLiteral("fo|"));
        QVERIFY(!popover->isVisible());
    }

    // The host deletes the completer itself from its slot on the completer's request,
    // or on the text or caret change of its commit: nothing of it is reached
    // afterwards, and the editor types and goes as without it.
    void deleted_fromItsOwnSignal_data()
    {
        QTest::addColumn<QString>("before"); // typed while the host only answers
        QTest::addColumn<QString>("signal"); // whose slot deletes the completer
        QTest::addColumn<QString>("keys"); // typed then; <DClick> double-clicks row 0
        QTest::addColumn<QString>("result");

        struct Row
        {
            const char *name;
            QString before;
            QString signal;
            QString keys;
            QString result;
        };
        const QList<Row> rows = {
            {"request, a typed word", "", "request", "f", "f|"},
            {"request, a trigger while shown", "fo", "request", ".", "fo.|"},
            {"commit by Return, its text change", "fo", "text", "<Enter>", "fold|"},
            {"commit by Tab, its caret change", "fo", "caret", "<Tab>", "fold|"},
            {"commit by double click, its text change", "fo", "text", "<DClick>", "fold|"},
            {"commit by double click, its caret change", "fo", "caret", "<DClick>", "fold|"},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.before << row.signal << row.keys << row.result;
    }

    void deleted_fromItsOwnSignal()
    {
        QFETCH(QString, before);
        QFETCH(QString, signal);
        QFETCH(QString, keys);
        QFETCH(QString, result);

        auto editor = completerEditor();
        QVERIFY(editor);
        QScrivane *e = editor.get();
        Host host(e, Host::AtOnce);
        QVERIFY(type(*editor, before));
        const QPointer<CompleterExtension> completer = completerOf(*editor);
        const QPointer<CompleterPopover> popover = completer->_popover;
        QCOMPARE(popover->isVisible(), !before.isEmpty());
        const auto remove = [e] { delete e->extension(CompleterExtension::A_NAME); };
        if (signal == QLatin1String("request"))
            connect(e, &QScrivane::completionRequested, e, remove);
        else if (signal == QLatin1String("text"))
            connect(e, &QPlainTextEdit::textChanged, e, remove);
        else
            connect(e, &QPlainTextEdit::cursorPositionChanged, e, remove);

        if (keys == QLatin1String("<DClick>")) {
            QRollglance *list = popover->_listView;
            doubleClick(list->viewport(), list->visualRect(popover->_model->index(0, 0)).center());
        } else {
            QVERIFY(type(*editor, keys));
        }
        QVERIFY(!completer);
        QVERIFY(!editor->extension(CompleterExtension::A_NAME));
        QCOMPARE(textWithCaret(*editor), result);
        QTRY_VERIFY_WITH_TIMEOUT(!popover, testlimits::waitMs);

        editor->setFocus();
        QTest::keyClicks(e, QStringLiteral(" x."));
        QCOMPARE(textWithCaret(*editor), QString(result).replace(u'|', QStringLiteral(" x.|")));
        editor.reset();
    }
};

QTEST_MAIN(TestCompleter)
#include "tst_completer.moc"
