/*
 * Checks the tracing switch of a QScrivane: what it starts, records, shows and stops. beginKey
 * opens a pending call on the editor's pacemeter, type changes the text, and that change closes
 * the call, so a test that wants a record makes the two calls in that order and reads it back with
 * editParams. The decorator and the attached highlighter are switched together with the editor,
 * and their displays read the pacemeters of those two. The last tests show the window, because
 * they check where the pane sits and that clicks pass through it.
 */
#include "testlimits.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

const QString kEdit = QStringLiteral("editor.edit");

// A highlighter that only answers the tracing switch.
class FakeGlossmark : public QGlossmarkInterface
{
public:
    // Repeated values are logged too, so a test can compare the whole sequence of switches and
    // notice a superfluous one.
    void setPerfTracing(bool enable) override { calls.append(enable); }
    // The emptiness test comes first because last() must not be called on an empty list.
    bool isPerfTracing() const override { return !calls.isEmpty() && calls.last(); }
    std::shared_ptr<Pacemeter> pacemeter() const override { return _pacemeter; }

    QList<bool> calls;

private:
    PacemeterPtr _pacemeter = std::make_shared<Pacemeter>();
};

// What the key handling does first for a key while tracing is on.
void beginKey(QScrivane &editor, int key)
{
    // The key's text becomes the params of the record, so Qt::Key_A is read back as "A". Nothing
    // shows up in calls(kEdit) until a text change ends the call.
    editor._pacemeter->begin(kEdit, QKeySequence(key).toString(QKeySequence::NativeText));
}

void type(QScrivane &editor, const QString &text)
{
    QPenpoint cursor = editor.textCursor();
    // Inserting through the control sends no key event, so no call is opened here; a test decides
    // with beginKey whether one is pending.
    editor._control->insertText(text, cursor);
    editor.setTextCursor(cursor);
}

QList<QVariant> editParams(QScrivane &editor)
{
    QList<QVariant> params;
    for (const PacemeterRecord &record : editor._pacemeter->calls(kEdit))
        params << record.params;
    return params;
}

// Whether a display is shown in the pane and refreshing.
bool running(EditorPerfHUD *hud)
{
    // isHidden() reads the widget's own flag. isVisible() would be false in the tests that never
    // show the editor.
    return hud->isStarted() && !hud->isHidden();
}

} // namespace

class TestScrivanePerf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchOnTwice_recordsEachEditOnce()
    {
        QScrivane editor;
        QVERIFY(!editor.isPerfTracing());
        editor.setPerfTracing(false); // already off: nothing happens
        QVERIFY(editor._perfHudsPane->isHidden());

        editor.setPerfTracing(true);
        // The second switch on must add nothing: the edits below still give one record apiece, and
        // a single switch off ends the tracing.
        editor.setPerfTracing(true);
        QVERIFY(editor.isPerfTracing());
        QVERIFY(!editor._perfHudsPane->isHidden());
        QVERIFY(running(editor._editPerfHud));
        auto *decorator = editor.extension<CodeDecorator>();
        QVERIFY(decorator->isPerfTracing());
        // The two pointers must be the same object, otherwise the display would show a pacemeter
        // that the decorator never fills.
        QCOMPARE(editor._decoratePerfHud->pacemeter(), decorator->pacemeter());
        QVERIFY(running(editor._decoratePerfHud));
        QVERIFY(!running(editor._highlightPerfHud)); // no highlighter attached

        beginKey(editor, Qt::Key_A);
        type(editor, QStringLiteral("a"));
        beginKey(editor, Qt::Key_B);
        type(editor, QStringLiteral("b"));
        QCOMPARE(editParams(editor), QList<QVariant>({QStringLiteral("A"), QStringLiteral("B")}));
        const PacemeterRecord &last = editor._pacemeter->calls(kEdit).back();
        // The result of a record is the change that closed it, here the insertion of the second
        // letter.
        QCOMPARE(last.result.value<QTextEditChange>().addedText, QStringLiteral("b"));
        type(editor, QStringLiteral("c")); // no key pending: nothing recorded
        QCOMPARE(editor._pacemeter->calls(kEdit).size(), std::size_t(2));

        // Refreshed by hand, so that the text is current without waiting for the display's own
        // refresh.
        editor._editPerfHud->refresh();
        QVERIFY(editor._editPerfHud->text().contains(QStringLiteral("Keyboard: B")));
        // An empty list of decorations still counts as one run of the decorator.
        editor.setDecorations(QStringLiteral("marks"), {});
        QCOMPARE(decorator->pacemeter()->calls(QStringLiteral("editor.decorate")).size(), std::size_t(1));

        editor.setPerfTracing(false);
        QVERIFY(!editor.isPerfTracing());
        QVERIFY(!decorator->isPerfTracing());
        QVERIFY(editor._perfHudsPane->isHidden());
        // The casts give the braced list one element type, which the loop needs to deduce it from
        // pointers of different classes.
        for (EditorPerfHUD *hud : {static_cast<EditorPerfHUD *>(editor._editPerfHud),
                                   static_cast<EditorPerfHUD *>(editor._highlightPerfHud),
                                   static_cast<EditorPerfHUD *>(editor._decoratePerfHud)})
            QVERIFY(!hud->isStarted());
        beginKey(editor, Qt::Key_D);
        type(editor, QStringLiteral("d"));
        QCOMPARE(editor._pacemeter->calls(kEdit).size(), std::size_t(2)); // off: not recorded
    }

    void unchangedText_staysPendingUntilTheNextEdit()
    {
        QScrivane editor;
        editor.setPlainText(QStringLiteral("abc"));
        editor.setPerfTracing(true);
        // Arrow keys reach Qt's own handling and change no text.
        editor.setTextCursor(editor.textCursor(0));
        beginKey(editor, Qt::Key_Right);
        QTest::keyClick(&editor, Qt::Key_Right);
        // The caret at 1 proves that the key was handled, so the empty list below means that no
        // text changed and not that the key got lost.
        QCOMPARE(editor.textCursor().position(), 1);
        QVERIFY(editParams(editor).isEmpty());

        // Whatever changes the text next ends it.
        editor.undo(); // nothing to undo: still pending
        type(editor, QStringLiteral("x"));
        // The record carries the key that opened the call, "Right", although the edit that closed
        // it inserted an x.
        QCOMPARE(editParams(editor), QList<QVariant> {QStringLiteral("Right")});
    }

    void setDocument_switchesTracingOff()
    {
        QScrivane editor;
        // Edited again after the switch, so the test relies on setDocument leaving the old
        // document alive.
        QTextDocumentEx *first = editor.document();
        editor.setPerfTracing(true);
        QTextDocumentEx second;
        editor.setDocument(&second);
        QVERIFY(!editor.isPerfTracing());
        QVERIFY(editor._perfHudsPane->isHidden());
        QVERIFY(!editor._editPerfHud->isStarted());

        // Neither the old document nor the new one is followed.
        editor._pacemeter->begin(kEdit, QStringLiteral("A"));
        QTextCursor(first).insertText(QStringLiteral("old"));
        // Sent by hand as well, so the check does not depend on whether a plain cursor insertion
        // emits the signal.
        Q_EMIT first->textEditChanged(QTextEditChange());
        type(editor, QStringLiteral("new"));
        QVERIFY(editParams(editor).isEmpty());

        // Switched on again, the new document is followed once.
        editor.setPerfTracing(true);
        type(editor, QStringLiteral("!"));
        // The call opened while tracing was off is still pending, and the first edit after
        // switching on closes it.
        QCOMPARE(editParams(editor), QList<QVariant> {QStringLiteral("A")});
    }

    void glossmark_tracesTheHighlightDisplay()
    {
        QScrivane editor;
        FakeGlossmark glossmark;
        editor.document()->setGlossmark(&glossmark);
        editor.setPerfTracing(true);
        QCOMPARE(glossmark.calls, QList<bool> {true});
        QCOMPARE(editor._highlightPerfHud->pacemeter(), glossmark.pacemeter());
        QVERIFY(running(editor._highlightPerfHud));
        editor.setPerfTracing(false);
        QCOMPARE(glossmark.calls, QList<bool>({true, false}));
        QVERIFY(!editor._highlightPerfHud->isStarted());
        QVERIFY(editor._highlightPerfHud->isHidden());

        // A highlighter attached while tracing is on is switched off with the rest.
        editor.document()->setGlossmark(nullptr);
        editor.setPerfTracing(true);
        QVERIFY(!running(editor._highlightPerfHud));
        FakeGlossmark later;
        editor.document()->setGlossmark(&later);
        editor.setPerfTracing(false);
        // The single false shows that attaching does not switch a highlighter on, while switching
        // off reaches whichever one is attached at that moment.
        QCOMPARE(later.calls, QList<bool> {false});
        QVERIFY(!editor._highlightPerfHud->isStarted());
    }

    void missingDecorator_skipsItsDisplayOnly()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        FakeGlossmark glossmark;
        editor.document()->setGlossmark(&glossmark);
        editor.setPerfTracing(true);
        QVERIFY(editor.isPerfTracing());
        QVERIFY(!editor._perfHudsPane->isHidden());
        QVERIFY(running(editor._editPerfHud));
        QVERIFY(running(editor._highlightPerfHud));
        QVERIFY(!running(editor._decoratePerfHud));
        QVERIFY(editor._decoratePerfHud->isHidden());
        beginKey(editor, Qt::Key_A);
        type(editor, QStringLiteral("a"));
        // Edits are recorded without a decorator, since they go to the editor's own pacemeter.
        QCOMPARE(editParams(editor).size(), 1);

        editor.setPerfTracing(false);
        QVERIFY(!editor.isPerfTracing());
        QVERIFY(editor._perfHudsPane->isHidden());
        QVERIFY(!editor._editPerfHud->isStarted());
        QVERIFY(!editor._highlightPerfHud->isStarted());
        QCOMPARE(glossmark.calls, QList<bool>({true, false}));
    }

    void pane_followsResizesOnlyWhileTracing()
    {
        QScrivane editor;
        editor.resize(600, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        QWidget *pane = editor._perfHudsPane;
        auto placed = [&] {
            // Worked out anew at each call because the pane's width can change. topRight() is the
            // last pixel inside: with a viewport 600 wide at 0, 0 and a pane 200 wide, the corner
            // is at 599 and the pane belongs at 389, 10.
            const QPoint corner = editor.viewport()->geometry().topRight();
            return QPoint(corner.x() - pane->width() - 10, corner.y() + 10);
        };

        editor.setPerfTracing(true);
        // The displays' first refresh places the pane, inside the viewport although
        // the highlight display is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!editor._editPerfHud->text().isEmpty(), testlimits::waitMs);
        QCOMPARE(pane->pos(), placed());
        QVERIFY(editor.viewport()->geometry().contains(pane->geometry()));

        // A visible widget gets its resize event during this call, so the new place can be
        // compared without waiting.
        editor.resize(700, 400);
        QCOMPARE(pane->pos(), placed());
        const QPoint before = pane->pos();

        editor.setPerfTracing(false);
        editor.resize(500, 300);
        QCOMPARE(pane->pos(), before);
        editor.setPerfTracing(true);
        QCOMPARE(pane->pos(), before); // shown where it was until something places it
        editor.resize(520, 300);
        QCOMPARE(pane->pos(), placed());
        // Makes sure that the two places differ; otherwise the comparison above would also pass
        // with a pane that never moved.
        QVERIFY(pane->pos() != before);
    }

    void pane_letsClicksThrough()
    {
        QScrivane editor;
        // A line and its break take 301 positions, which the check of the column below relies on.
        editor.setPlainText(QStringList(20, QString(300, u'x')).join(u'\n'));
        editor.resize(600, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        editor.setPerfTracing(true);
        QTRY_VERIFY_WITH_TIMEOUT(!editor._editPerfHud->text().isEmpty(), testlimits::waitMs);
        editor.setTextCursor(editor.textCursor(0));

        // The middle of the edit display, over the text of a long line.
        const QPoint onPane = editor._editPerfHud->mapTo(&editor, editor._editPerfHud->rect().center());
        // The click goes to the window, which picks the widget under the point. Sent to the editor
        // itself, it would bypass the pane and prove nothing.
        QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          editor.mapTo(editor.window(), onPane));
        const int expected = editor.cursorForPosition(editor.viewport()->mapFrom(&editor, onPane)).position();
        QVERIFY(expected % 301 > 0 && expected % 301 < 300);
        QCOMPARE(editor.textCursor().position(), expected);
    }
};

QTEST_MAIN(TestScrivanePerf)
#include "tst_scrivane_perf.moc"
