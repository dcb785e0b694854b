// The code editor used as a host and a user use it: keys and mouse on a shown editor
// with its default extensions, every announced change followed on a copy of the text.
#include "scrivanetesting.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include "testlimits.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/extensions/pleatbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace varnel;

namespace {

using scrivanetesting::foldMismatches;
using scrivanetesting::pressKey;
using scrivanetesting::Shadow;
using scrivanetesting::shownEditor;

// A plain panel for the sides the default extensions leave empty.
template<QCodePanel::Area Side> class BarePanel : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    // The number of the side goes into the name, so the panels of two sides can be installed
    // together and looked up apart.
    static inline const QString A_NAME = QStringLiteral("bare-%1").arg(int(Side));
    static constexpr Area A_AREA = Side;
    using QCodePanel::QCodePanel;
    // Width and height differ and neither is zero, so a layout that took one for the other would
    // give margins the tests notice.
    QSize sizeHint() const override { return {17, 13}; }
};

// The viewport margins once the panel no longer takes its room.
QMargins marginsWithout(const QScrivane &editor, const QCodePanel *panel)
{
    // Works on the margins as they stand, so call it while the panel is still installed, shown and
    // taking its room. A side panel costs its width, a top or bottom one its height: a bare panel
    // on the right takes 17 off the right margin, one at the bottom 13 off the bottom.
    QMargins margins = editor.viewportMargins();
    const QSize room = panel->sizeHint();
    switch (panel->area()) {
    case QCodePanel::Area::Left:
        margins.setLeft(margins.left() - room.width());
        break;
    case QCodePanel::Area::Right:
        margins.setRight(margins.right() - room.width());
        break;
    case QCodePanel::Area::Top:
        margins.setTop(margins.top() - room.height());
        break;
    case QCodePanel::Area::Bottom:
        margins.setBottom(margins.bottom() - room.height());
        break;
    // A floating panel lies over the text and reserves nothing, so its removal must leave the
    // margins as they were.
    case QCodePanel::Area::Float:
        break;
    }
    return margins;
}

} // namespace

// Each test builds its own editor, so none depends on what another left behind. A slot ending in
// _data fills the table for the slot of the same name without the ending, which then runs once per
// row.
class TestScrivaneIntegration : public QObject
{
    Q_OBJECT

private slots:
    void typing_pairsAndEnterAnnouncedAndUndoneByStep()
    {
        auto editor = shownEditor();
        Shadow shadow(editor->document());
        QScrivane *e = editor.get();
        // The steps run on one editor, so each starts from the text and caret the step before it
        // left, and their order can't change. The text on the right is the whole document
        // afterwards, including the closing brackets the editor adds by itself and the indentation
        // it gives a new line.
        const QList<std::pair<std::function<void()>, QString>> steps = {
            {[e] { QTest::keyClicks(e, QStringLiteral("def f(")); }, "def f()"},
            {[e] { QTest::keyClick(e, Qt::Key_ParenRight); }, "def f()"}, // steps over
            {[e] { QTest::keyClick(e, Qt::Key_Colon, Qt::ShiftModifier); }, "def f():"},
            {[e] { QTest::keyClick(e, Qt::Key_Return); }, "def f():\n    "},
            {[e] { QTest::keyClicks(e, QStringLiteral("return [")); }, "def f():\n    return []"},
            {[e] { QTest::keyClick(e, Qt::Key_Return); }, "def f():\n    return [\n        \n    ]"},
            {[e] { QTest::keyClick(e, Qt::Key_Backspace); }, "def f():\n    return [\n    \n    ]"},
        };
        // A failed check returns from the test, so the first step that goes wrong is the one
        // reported, not its consequences.
        for (const auto &[act, expected] : steps) {
            act();
            QCOMPARE(editor->toPlainText(), expected);
            QVERIFY2(shadow.inStep(), shadow.report());
        }
        // Enter between the brackets made two lines in one undo step.
        editor->undo();
        // The first undo takes back the Backspace alone, which had removed four spaces at once:
        // the middle line goes from four spaces to eight again.
        QCOMPARE(editor->toPlainText(), QStringLiteral("def f():\n    return [\n        \n    ]"));
        editor->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("def f():\n    return []"));
        QVERIFY2(shadow.inStep(), shadow.report());
    }

    // Keys, commands, folds and the host's edits in a random order: after each one the
    // announcements still describe the text, and exactly the blocks that folded
    // regions cover are hidden.
    void mixedUse_announcementsAndFoldsStayTrue()
    {
        // Six blocks to begin with, counting the empty one after the last line break. Spaces,
        // tabs, a bracket open across lines, an empty line and a comment give the indenting and
        // toggling keys different ground to work on.
        auto editor = shownEditor(QStringLiteral("def f(x):\n    return [x,\n\t\ty]\n\n# done\n"));
        QTextDocumentEx *document = editor->document();
        QStringList stamps;
        // Forty stamped lines are more than the text has at first, so lines added later can have a
        // time too. With the times shown, the margin is at work throughout the edits.
        for (int line = 1; line <= 40; ++line)
            stamps << QStringLiteral("%1;2024-01-02T10:00").arg(line);
        editor->extension<Datemargin>()->setTimestamps(stamps.join(u'\n'));
        editor->extension<Datemargin>()->setTimestampVisible(true);
        Shadow shadow(document);
        // The fixed seed gives the same steps on every run, so a failure can be repeated. Adding,
        // removing or reordering a draw below changes the whole sequence after it.
        QRandomGenerator random(7);
        // The last entry lies outside the basic plane and takes two UTF-16 units in a QString, so
        // positions and lengths counted in characters instead of units would go wrong here.
        const QStringList typed = {"a", " ", "(", ")", "[", "]", "{", "\"", ":", "#", "\u00e9", "\U0001F600"};
        QStringList done;
        for (int step = 0; step < 1200; ++step) {
            QScrivane *e = editor.get();
            // Notes the key before sending it, so the last entry in the list is the step that
            // broke something. The text is passed apart from the key code: typed characters go out
            // under Key_A, whatever they are.
            auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString()) {
                done << QKeySequence(QKeyCombination(m, Qt::Key(k))).toString() + u' ' + text;
                pressKey(e, k, m, text);
            };
            const bool shift = random.bounded(2);
            // The draw is 0 to 27, and the number of labels on a branch sets its weight: typing
            // gets four chances in 28, undo and the arrow keys two, and the default branch one,
            // for 27.
            switch (random.bounded(28)) {
            case 0:
            case 1:
            case 2:
            case 3:
                key(Qt::Key_A, Qt::NoModifier, typed.at(random.bounded(int(typed.size()))));
                break;
            case 4:
                key(Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            case 5:
                key(Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case 6:
                key(Qt::Key_Backspace);
                break;
            case 7:
                key(Qt::Key_Backspace, Qt::ControlModifier);
                break;
            case 8:
                key(Qt::Key_Delete);
                break;
            case 9:
                key(Qt::Key_Tab);
                break;
            case 10:
                key(Qt::Key_Backtab, Qt::ShiftModifier);
                break;
            case 11:
                key(Qt::Key_Home, shift ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            case 12:
            case 13:
                // The codes for Left, Up, Right and Down follow one another in Qt, so adding 0 to
                // 3 picks one of the four arrows.
                key(Qt::Key_Left + random.bounded(4), shift ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            case 14:
                key(Qt::Key_Slash, Qt::ControlModifier);
                break;
            case 15:
            case 16:
                key(Qt::Key_Z, Qt::ControlModifier);
                break;
            case 17:
                key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case 18:
                key(Qt::Key_Minus, Qt::ControlModifier);
                break;
            case 19:
                key(Qt::Key_Equal, Qt::ControlModifier);
                break;
            case 20:
                key(Qt::Key_X, Qt::ControlModifier);
                break;
            case 21:
                key(Qt::Key_V, Qt::ControlModifier);
                break;
            case 22: {
                const int count = editor->characterCount();
                // Both ends are drawn from 0 to the count inclusive and independently, so the
                // selection may run backwards, or be a bare caret when they are equal.
                const int anchor = random.bounded(count + 1);
                const int position = random.bounded(count + 1);
                done << QStringLiteral("select %1 to %2").arg(anchor).arg(position);
                editor->setTextCursor(editor->textCursor(anchor, position));
                break;
            }
            case 23: {
                const int blocks = document->blockCount();
                const int first = random.bounded(blocks);
                // The size counts the header block, and the draw keeps the region inside the
                // document: with 6 blocks and the header at 4 it is 1 or 2. A size of 1 hides
                // nothing. A document has at least one block, so neither bound is ever zero.
                const int size = 1 + random.bounded(blocks - first);
                done << QStringLiteral("fold %1 blocks from %2").arg(size).arg(first);
                // The region has to be on the block first, as the fold call is given just the
                // block number.
                document->setBlockUserData(first, QStringLiteral("fold"), QFoldRegionPtr::create(size));
                document->foldRegion(first);
                break;
            }
            case 24:
                done << QStringLiteral("unfold all");
                document->unfoldAllRegions();
                break;
            case 25:
                done << QStringLiteral("replace all");
                // The replacement holds a line break, so one call makes several edits and new
                // blocks, and may do so inside folded text. It also puts in an opening bracket
                // without the pairing that typing one brings.
                editor->replaceTextAll(QStringLiteral("a"), QStringLiteral("\n("));
                break;
            case 26: {
                done << QStringLiteral("input method");
                // Text committed by an input method arrives without a key press, so it takes
                // another way into the editor than the typed characters above.
                QInputMethodEvent commit(QString(), {});
                commit.setCommitString(QStringLiteral("\u4e2d"));
                QCoreApplication::sendEvent(e, &commit);
                break;
            }
            default:
                done << QStringLiteral("cut");
                editor->cut();
                break;
            }
            // Checked after each step, because a later edit or an unfold could cover up a wrong
            // state. QFAIL leaves the test at the first one, with the last six actions printed;
            // while there are fewer than six, the bound of 0 gives the whole list.
            const QList<int> mismatches = foldMismatches(document);
            if (!shadow.inStep() || !mismatches.isEmpty()) {
                qWarning() << "last steps:" << done.mid(std::max<qsizetype>(0, done.size() - 6));
                qWarning() << "blocks wrongly hidden or shown:" << mismatches;
                QFAIL(shadow.report().constData());
            }
        }
        // Guards against an idle run: if the keys had no effect, nothing could fall out of step
        // and the loop would pass without having tested anything.
        QVERIFY(shadow.count > 500);
    }

    // Under a folded header the comment toggle walks on to the next line shown, not
    // into the folded text.
    void toggleComment_walksPastAFold()
    {
        auto editor = shownEditor(QStringLiteral("def f():\n    a = 1\n    b = 2\nx = 3"));
        QTextDocumentEx *document = editor->document();
        // Three blocks from block 0, header included, so blocks 1 and 2 are hidden and block 3 is
        // the next one shown.
        document->setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(3));
        document->foldRegion(0);
        editor->setTextCursor(editor->textCursor(QTextPoint {0, 3}));
        QTest::keyClick(editor.get(), Qt::Key_Slash, Qt::ControlModifier);
        // Just the header gets the comment mark; the hidden lines of its region keep their text.
        // The caret then goes from block 0 to block 3, where a plain step down would have put it
        // on the hidden block 1.
        QCOMPARE(editor->toPlainText(), QStringLiteral("# def f():\n    a = 1\n    b = 2\nx = 3"));
        QCOMPARE(editor->textCursor().blockNumber(), 3);

        // The folded region last in the text: the caret stays on the header.
        editor->setPlainText(QStringLiteral("x = 3\ndef f():\n    a = 1"));
        // The region now reaches the last block, so no shown line follows the header at block 1.
        // Moving on regardless would leave the caret in hidden text.
        document->setBlockUserData(1, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        document->foldRegion(1);
        editor->setTextCursor(editor->textCursor(QTextPoint {1, 0}));
        QTest::keyClick(editor.get(), Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("x = 3\n# def f():\n    a = 1"));
        QCOMPARE(editor->textCursor().blockNumber(), 1);
        QVERIFY(foldMismatches(document).isEmpty());
    }

    // Keys typed in the find bar's fields are the bar's: those a field does not use
    // neither edit the text nor move the caret, while the bar's own keys work there.
    void findBar_keysInItsFieldsStayThere()
    {
        auto editor = shownEditor(QStringLiteral("alpha beta\nAlpha gamma\nalphabet"));
        // Counting the announcements catches an edit that leaves the text as it was, such as a
        // change taken back at once, which comparing the text would miss.
        QSignalSpy announced(editor->document(), &QTextDocumentEx::textEditChanged);
        QTest::keyClick(editor.get(), Qt::Key_F, Qt::ControlModifier);
        auto *bar = editor->extension<FindReplacePanel>();
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->_searchEdit);
        QTest::keyClicks(bar->_searchEdit, QStringLiteral("alpha"));
        // Typing in the field already searches: the first match, from 0 to 5, is selected. The
        // loop below relies on that selection to see whether the caret moved.
        QCOMPARE(editor->textCursor().selectionStart(), 0);

        // Qt passes a key that a widget ignores on to its parent, so these keys could climb from
        // the field to the editor. They are ones a single-line field has no use for and the editor
        // acts on.
        for (QLineEdit *field : {bar->_searchEdit, bar->_replaceEdit}) {
            field->setFocus();
            pressKey(field, Qt::Key_Slash, Qt::ControlModifier); // comment toggling
            pressKey(field, Qt::Key_Minus, Qt::ControlModifier); // folding
            pressKey(field, Qt::Key_Down);
            pressKey(field, Qt::Key_PageDown);
            QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta\nAlpha gamma\nalphabet"));
            QCOMPARE(announced.count(), 0);
            QCOMPARE(editor->textCursor().selectionStart(), 0);
            QCOMPARE(editor->textCursor().selectionEnd(), 5);
        }

        bar->_searchEdit->setFocus();
        pressKey(bar->_searchEdit, Qt::Key_F3);
        // "alpha beta" and its line break are 11 characters, so the next match is "Alpha" on the
        // second line: the search ignores case here. Shift+F3 goes back to the one at 0.
        QCOMPARE(editor->textCursor().selectionStart(), 11);
        pressKey(bar->_searchEdit, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(editor->textCursor().selectionStart(), 0);
        // Sent to the replace field although the search field had the focus, so closing must work
        // from either, and must hand the focus back to the editor.
        pressKey(bar->_replaceEdit, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor.get());

        // Back in the editor the same keys act on the text.
        pressKey(editor.get(), Qt::Key_Slash, Qt::ControlModifier);
        // Shows too that the checks in the loop mean something: the slash key does edit once the
        // editor receives it. The selection lies within the first line, so that line alone is
        // commented.
        QCOMPARE(editor->toPlainText(), QStringLiteral("# alpha beta\nAlpha gamma\nalphabet"));
    }

    // Panels installed into an editor already on screen show up and take their room,
    // as those installed before it was shown do; the find bar stays closed.
    void reinstall_panelsOfAShownEditorAppear()
    {
        auto editor = shownEditor(QStringLiteral("alpha\nbeta"));
        const int leftMargin = editor->viewportMargins().left();
        // With a margin of zero the comparison at the end would hold even if no panel came back.
        QVERIFY(leftMargin > 0);
        const QStringList names
            = {QStringLiteral("line-numbers"), QStringLiteral("fold-panel"), QStringLiteral("fold-ellipsis"),
               QStringLiteral("find-replace"), QStringLiteral("line-timestamp")};
        for (const QString &name : names)
            editor->uninstallExtension(name);
        // Deletes what was left for later deletion now; otherwise old panels could still be around
        // while the new ones are installed. Qt handles these events when they are asked for by
        // type, as here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Goes through the full default set, not just the five names removed. Installing one that
        // is still there throws, which is caught so that the loop reaches the rest.
        for (const QCodeExtensionProvider &provider : defaultCodeExtensions()) {
            try {
                editor->installExtension(provider);
            } catch (const RuntimeError &) {
                // still installed
            }
        }
        for (const QString &name : names) {
            auto *panel = qobject_cast<QCodePanel *>(editor->extension(name));
            QVERIFY(panel);
            // The find bar is the exception: it is installed again but stays hidden until opened.
            QCOMPARE(panel->isVisible(), name != QStringLiteral("find-replace"));
        }
        QCOMPARE(editor->viewportMargins().left(), leftMargin);
        // The order of the panels has to come back as well, with the line numbers directly right
        // of the timestamps. QRect's right() is the last column inside the rectangle, hence the 1
        // added.
        QCOMPARE(editor->extension<LineNumbersPanel>()->geometry().left(),
                 editor->extension<Datemargin>()->geometry().right() + 1);
    }

    // A panel removed from an editor on screen gives its room back at once, on every
    // side, as one installed there takes it at once.
    void uninstall_shownPanelGivesBackItsRoom_data()
    {
        // Each row names one panel to remove from an editor that has all of them on show, so the
        // others must keep their room while this one's is given back.
        QTest::addColumn<QString>("name");
        QTest::newRow("line numbers") << QStringLiteral("line-numbers");
        QTest::newRow("fold margin") << QStringLiteral("fold-panel");
        QTest::newRow("timestamps with their times") << QStringLiteral("line-timestamp");
        QTest::newRow("open find bar") << QStringLiteral("find-replace");
        QTest::newRow("right") << BarePanel<QCodePanel::Area::Right>::A_NAME;
        QTest::newRow("bottom") << BarePanel<QCodePanel::Area::Bottom>::A_NAME;
    }

    void uninstall_shownPanelGivesBackItsRoom()
    {
        QFETCH(QString, name);
        auto editor = shownEditor(QStringLiteral("alpha\nbeta"));
        // Set up the same way for each row. The two bare panels go into an editor already on
        // screen and must be visible without further help, as the check below demands.
        editor->installExtension(codeExtensionProvider<BarePanel<QCodePanel::Area::Right>>());
        editor->installExtension(codeExtensionProvider<BarePanel<QCodePanel::Area::Bottom>>());
        editor->extension<Datemargin>()->setTimestamps(QStringLiteral("1;2024-01-02T10:00"));
        editor->extension<Datemargin>()->setTimestampVisible(true);
        editor->extension<FindReplacePanel>()->openSearch();
        auto *panel = qobject_cast<QCodePanel *>(editor->extension(name));
        QVERIFY(panel && panel->isVisible());

        // Worked out before the removal, while the panel still has a size hint and its room is
        // part of the margins.
        const QMargins expected = marginsWithout(*editor, panel);
        // An empty size hint would make the expected margins equal to the present ones, and the
        // test would pass without any room being given back.
        QVERIFY(panel->sizeHint().width() > 0 && panel->sizeHint().height() > 0);
        const QPointer<QCodePanel> gone = panel;
        editor->uninstallExtension(name);
        QCOMPARE(editor->viewportMargins(), expected);
        QVERIFY(!gone->isVisible()); // nothing covers the text until it is deleted
        // The panel is hidden at once but may be destroyed later from the event loop. The margins
        // are compared again after that, so that its end does not take the room off a second time.
        QTRY_VERIFY_WITH_TIMEOUT(!gone, testlimits::waitMs);
        QCOMPARE(editor->viewportMargins(), expected);
    }

    // A host deletes an extension or a panel itself, at once or from its slot when the
    // hover ends as the editor hides: the editor forgets it as if it were uninstalled,
    // and goes on clean.
    void deleted_extensionForgottenAsIfUninstalled_data()
    {
        QTest::addColumn<QString>("name");
        // False deletes the extension directly; true deletes it from the slot called when the
        // hover ends, while the editor is still busy with the hover.
        QTest::addColumn<bool>("asTheHoverEnds");
        QTest::newRow("line numbers") << QStringLiteral("line-numbers") << false;
        QTest::newRow("open find bar") << QStringLiteral("find-replace") << false;
        QTest::newRow("fold ellipses, floating") << QStringLiteral("fold-ellipsis") << false;
        QTest::newRow("hover") << QStringLiteral("hover") << false;
        QTest::newRow("completer") << QStringLiteral("completer") << false;
        QTest::newRow("line numbers, as the hover ends") << QStringLiteral("line-numbers") << true;
        QTest::newRow("hover, as it ends") << QStringLiteral("hover") << true;
    }

    void deleted_extensionForgottenAsIfUninstalled()
    {
        QFETCH(QString, name);
        QFETCH(bool, asTheHoverEnds);
        auto editor = shownEditor(QStringLiteral("alpha beta\ngamma"));
        QScrivane *e = editor.get();
        editor->extension<FindReplacePanel>()->openSearch();
        QCodeExtension *extension = editor->extension(name);
        QVERIFY(extension);
        const auto *panel = qobject_cast<QCodePanel *>(extension);
        QVERIFY(!panel || panel->isVisible());
        // Extensions that are not panels, and floating panels, take no room, so for them the
        // margins must not change at all.
        const QMargins expected = panel ? marginsWithout(*editor, panel) : editor->viewportMargins();
        const QPointer<QCodeExtension> gone = extension;

        if (asTheHoverEnds) {
            // Looks the extension up by name when the signal comes, not before, so a second signal
            // finds nothing and deletes a null pointer, which does nothing.
            connect(e, &QScrivane::hoverDeactivated, e, [e, name] { delete e->extension(name); });
            const QPoint word = editor->cursorRect(editor->textCursor(2)).center();
            QMouseEvent move(QEvent::MouseMove, QPointF(word), QPointF(editor->viewport()->mapToGlobal(word)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(editor->viewport(), &move);
            // Calls the end of the hover delay directly instead of waiting for it. The hover must
            // really be active by the next line, or hiding the editor would end nothing and the
            // slot would not run.
            editor->extension<HoverExtension>()->_pendingTimeout();
            QCOMPARE(editor->extension<HoverExtension>()->_hoverState, HoverExtension::State::ACTIVE);
            editor->hide();
            // Shown again because the typing and painting below need an editor on screen.
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(e, testlimits::waitMs));
        } else {
            delete extension;
        }
        QVERIFY(!gone);
        QVERIFY(!editor->extension(name));
        // The object is gone by now, so the list is searched for its address alone.
        QVERIFY(!editor->extensions().contains(extension));
        QCOMPARE(editor->viewportMargins(), expected);

        // Typing, resizing and painting reach nothing of it.
        editor->setFocus();
        // Position 5 is right after "alpha", so the typed text lands between the two words.
        // Setting the caret also drops any selection that the typing would replace.
        editor->setTextCursor(editor->textCursor(5));
        QTest::keyClicks(e, QStringLiteral(" x"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("alpha x beta\ngamma"));
        editor->resize(500, 300);
        QCoreApplication::processEvents();
        // Grabbing renders the widget right away, so painting code that still held the deleted
        // extension would run here.
        editor->grab();
        QCOMPARE(editor->viewportMargins(), expected);

        // Its name is free again.
        for (const QCodeExtensionProvider &provider : defaultCodeExtensions()) {
            try {
                editor->installExtension(provider);
            } catch (const RuntimeError &) {
                // still installed
            }
        }
        QVERIFY(editor->extension(name));
        // Destroying the editor is part of the test: it now owns a mix of old extensions and the
        // one put back.
        editor.reset();
    }

    // A host deletes a panel itself from its slot on what the panel's own work emits:
    // the margin's size hint changing, the fold the fold margin made, the caret move or
    // the text change of the find bar's search or replacement. Nothing of the panel is
    // reached afterwards.
    void deleted_panelFromItsOwnSignal_data()
    {
        // The name picks the panel that gets deleted, the work picks what sets off the signal that
        // deletes it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("work");
        const QString margin = Datemargin::A_NAME;
        const QString bar = FindReplacePanel::A_NAME;
        QTest::newRow("timestamps set") << margin << QStringLiteral("timestamps");
        QTest::newRow("times shown") << margin << QStringLiteral("times");
        QTest::newRow("times shown by a double click") << margin << QStringLiteral("double click");
        QTest::newRow("times shown from the menu") << margin << QStringLiteral("menu");
        QTest::newRow("fold by the fold margin") << Pleatbar::A_NAME << QStringLiteral("fold");
        QTest::newRow("find by Return, its caret move") << bar << QStringLiteral("find");
        QTest::newRow("replace by the button") << bar << QStringLiteral("replace");
        QTest::newRow("replace by Return") << bar << QStringLiteral("replace by Return");
        QTest::newRow("replace all") << bar << QStringLiteral("replace all");
    }

    void deleted_panelFromItsOwnSignal()
    {
        QFETCH(QString, name);
        QFETCH(QString, work);
        auto editor = shownEditor(QStringLiteral("alpha beta\ngamma alpha"));
        QScrivane *e = editor.get();
        auto *margin = editor->extension<Datemargin>();
        auto *bar = editor->extension<FindReplacePanel>();
        auto *pleatbar = editor->extension<Pleatbar>();
        const auto region = QFoldRegionPtr::create(2);
        editor->document()->setBlockUserData(0, QStringLiteral("fold"), region);
        // Must come before the connections below: setting the search text moves the caret to the
        // first match, which would already delete the bar in the find row.
        if (name == bar->extensionName()) {
            bar->openSearch();
            bar->setSearchText(QStringLiteral("alpha"));
            bar->setReplaceText(QStringLiteral("omega"));
            QCOMPARE(editor->textCursor().selectionStart(), 0);
        }
        const QPointer<QCodeExtension> gone = editor->extension(name);
        const auto remove = [e, name] { delete e->extension(name); };
        // The field goes with the bar while it handles the key.
        const auto pressReturn = [](QWidget *field) {
            const QPointer<QWidget> alive = field;
            QTest::keyPress(field, Qt::Key_Return);
            if (alive)
                QTest::keyRelease(field, Qt::Key_Return);
        };
        // The slots run inside the emission, as sender and receiver live in one thread, so the
        // panel is destroyed while its own method is still on the stack. That method must touch
        // nothing of the panel once the signal returns.
        if (name == margin->extensionName())
            connect(margin, &QCodePanel::sizeHintChanged, e, remove);
        else if (name == pleatbar->extensionName())
            connect(editor->document(), &QTextDocumentEx::foldPerformed, e, remove);
        else if (work == QLatin1String("find"))
            connect(e, &QPlainTextEdit::cursorPositionChanged, e, remove);
        else
            connect(e, &QPlainTextEdit::textChanged, e, remove);

        if (work == QLatin1String("timestamps")) {
            margin->setTimestamps(QStringLiteral("1;2024-01-02T10:00"));
        } else if (work == QLatin1String("times")) {
            margin->setTimestampVisible(true);
        } else if (work == QLatin1String("double click")) {
            QTest::mouseDClick(margin, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
        } else if (work == QLatin1String("menu")) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 5), margin->mapToGlobal(QPoint(1, 5)));
            QCoreApplication::sendEvent(margin, &menu);
            QOrbilist *orbilist = margin->_contextMenu.get();
            QVERIFY(QTest::qWaitForWindowExposed(orbilist, testlimits::waitMs));
            MenuActionListWidget *list = orbilist->findChild<MenuActionListWidget *>();
            const QPoint centre = list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
            // The click goes to the pop-up's window, so Qt finds the widget under it as for a real
            // one. That needs the point in the pop-up's coordinates, hence the way from the list
            // through global ones.
            QTest::mouseClick(orbilist->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              orbilist->mapFromGlobal(centre));
        } else if (work == QLatin1String("fold")) {
            const QVisibleBlock first = editor->visibleBlocks().first();
            // A press without a release, because the margin is deleted while it handles the press.
            // The point is the middle of the first block's row.
            QTest::mousePress(pleatbar, Qt::LeftButton, Qt::NoModifier,
                              QPoint(pleatbar->width() / 2, int((first.top + first.bottom) / 2)));
            // The test holds its own pointer to the region, and the fold stays although the panel
            // that made it is gone.
            QVERIFY(region->folded);
        } else if (work == QLatin1String("find")) {
            pressReturn(bar->_searchEdit);
            // The second match starts at 17: 11 for the first line with its break and 6 for "gamma
            // ". The search completes its move even though the bar goes during it.
            QCOMPARE(editor->textCursor().selectionStart(), 17);
        } else if (work == QLatin1String("replace")) {
            bar->_replaceButton->click();
        } else if (work == QLatin1String("replace by Return")) {
            pressReturn(bar->_replaceEdit);
        } else {
            bar->_replaceAllButton->click();
        }
        QVERIFY(!gone);
        QVERIFY(!editor->extension(name));
        // Compares two truths: the text starts with the replacement in the three replace rows and
        // in no other. Deleting the bar midway must not lose the replacement.
        QCOMPARE(editor->toPlainText().startsWith(QLatin1String("omega")),
                 work.startsWith(QLatin1String("replace")));

        // Typing, painting and the editor's end reach nothing of it.
        editor->activateWindow();
        // The focus may have been in the deleted panel or in a menu, so it is set again before
        // typing. With the caret at 0 the typed letter comes first, whatever the work did to the
        // text.
        editor->setFocus();
        editor->setTextCursor(editor->textCursor(0));
        QTest::keyClicks(e, QStringLiteral("x"));
        QVERIFY(editor->toPlainText().startsWith(u'x'));
        editor->grab();
        QCoreApplication::processEvents();
        editor.reset();
    }

    // Decorations are drawn on the document they belong to, and come back with it.
    void setDocument_drawsTheShownDocumentsDecorations()
    {
        auto editor = shownEditor(QStringLiteral("alpha beta"));
        QTextDocumentEx *first = editor->document();
        QTextCharFormat red;
        red.setBackground(Qt::red);
        editor->setDecorations(QStringLiteral("marks"), {QTextDecoration(first, 0, 5, red)});
        QCOMPARE(editor->extraSelections().size(), 1);

        // Its parent is the editor, so it is deleted with it.
        auto *second = new QTextDocumentEx(editor.get());
        second->setPlainText(QStringLiteral("0123456789"));
        editor->setDocument(second);
        // The decoration is kept but not drawn: its range belongs to the first document, and on
        // the second it would colour unrelated text.
        QCOMPARE(editor->extraSelections().size(), 0);
        QCOMPARE(editor->decorations(QStringLiteral("marks")).size(), 1);

        editor->setDocument(first);
        QCOMPARE(editor->extraSelections().size(), 1);
        QCOMPARE(editor->extraSelections().first().cursor.document(), first);
    }

    // The editor goes while its hover pop-over and its menus show; nothing of it is
    // reached afterwards.
    void lifetimes_editorGoesWithHoverAndMenusOpen()
    {
        auto editor = shownEditor(QStringLiteral("hello world\nsecond line"));
        QScrivane *e = editor.get();
        // Plays the host: the editor reports where the hover is and the slot fills and shows the
        // pop-over. With the editor as context, the connection ends with it.
        connect(e, &QScrivane::hoverActivated, e, [e](const QPenpoint &, const QPoint &at) {
            e->hoverPopover()->setMarkdown(QStringLiteral("**hello**"));
            e->hoverPopover()->move(at);
            e->hoverPopover()->show();
        });
        const QPoint word = editor->cursorRect(editor->textCursor(2)).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(word), QPointF(editor->viewport()->mapToGlobal(word)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &move);
        // Here the hover delay runs its full course, so the wait covers both the timer and the
        // slot that shows the pop-over.
        QTRY_VERIFY_WITH_TIMEOUT(editor->hoverPopover()->isVisible(), testlimits::waitMs);

        QContextMenuEvent menu(QContextMenuEvent::Mouse, word, editor->viewport()->mapToGlobal(word));
        QCoreApplication::sendEvent(editor->viewport(), &menu);
        QVERIFY(editor->_contextMenu->isVisible());
        auto *margin = editor->extension<Datemargin>();
        QContextMenuEvent marginMenu(QContextMenuEvent::Mouse, QPoint(1, 5),
                                     margin->mapToGlobal(QPoint(1, 5)));
        // A second menu, this one belonging to the margin, so the editor goes with pop-ups of its
        // own and of an extension created.
        QCoreApplication::sendEvent(margin, &marginMenu);

        const QPointer<QCodeHoverPopover> popover = editor->hoverPopover();
        editor.reset();
        // The pop-over must be gone as soon as the editor is, without the event loop running in
        // between.
        QVERIFY(!popover);
        // The application's events after it: the dismiss filter is gone with it.
        QEvent state(QEvent::ApplicationStateChange);
        QCoreApplication::sendEvent(qApp, &state);
        QWidget other;
        other.show();
        QTest::mouseClick(&other, Qt::LeftButton);
        // Runs the event loop briefly, so a timer or posted event left over from the editor would
        // fire while the test can still fail on it.
        QTest::qWait(20);
    }
};

// Makes the application object the widgets need and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestScrivaneIntegration)
#include "tst_scrivane_integration.moc"
