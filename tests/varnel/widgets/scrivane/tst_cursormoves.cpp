/*
 * Checks that cursor moves across folded, hidden lines return and land in visible text, with
 * right-to-left text among the hidden lines. One test starts this same executable again as a child
 * process, which presses Right on a plain Qt editor, so that a hang there can be killed. The
 * others fold the first three blocks of an editor and move over them, by key presses or by calling
 * the move helpers directly. Moves run in the test process can be guarded by a scoped alarm that
 * ends the whole executable, because a loop inside Qt cannot be interrupted from a test.
 */
#include "varnel/widgets/scrivane/cursormoves.h"

#include "testlimits.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLibraryInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextBlock>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace varnel;

namespace {

// An empty line followed by right-to-left text, hidden under the first line; then
// a visible line, or none.
const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
const QString foldedThenVisible = QStringLiteral("header\n\n") + hebrew + QStringLiteral("\nx");
const QString foldedToTheEnd = QStringLiteral("header\n\n") + hebrew;
const QString rtlHeader = hebrew + QStringLiteral("\n\n") + hebrew + QStringLiteral("\nx");

// Ends the test executable when what it guards does not return, so that a hang
// fails the suite instead of stalling it.
class Watchdog
{
public:
    // The process has a single alarm, so a second guard inside the scope of the first would
    // replace its timeout and, on leaving, cancel it. The division gives whole seconds, and a
    // result of 0 would set no alarm.
    explicit Watchdog(unsigned seconds = testlimits::waitMs / 1000)
    {
        std::signal(SIGALRM, &Watchdog::fire);
        alarm(seconds);
    }
    // Cancels the pending alarm; otherwise it would go off during a later test that is not at
    // fault.
    ~Watchdog() { alarm(0); }
    // A copy's destructor would cancel the alarm while the original still needs it.
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    // The signal can arrive in the middle of any Qt call, so only async-signal-safe functions are
    // used: write instead of stdio, and _exit, which runs no destructors or exit handlers.
    static void fire(int)
    {
        static const char message[] = "FAIL: a cursor move over folded text did not return\n";
        // The size less one leaves out the terminating null.
        [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(3);
    }
};

// Run in a child process: Qt's own key handling on a plain editor whose hidden
// blocks are the folded text. Prints "ready" before the key and "returned" after.
int pressRightOnPlainEditor()
{
    QPlainTextEdit editor;
    editor.setPlainText(foldedThenVisible);
    QTextDocument *document = editor.document();
    for (int number : {1, 2})
        document->findBlockByNumber(number).setVisible(false);
    // Changing a block's visibility does not lay the text out again by itself; marking the
    // contents dirty does.
    document->markContentsDirty(0, document->characterCount());
    editor.show();
    QTextCursor caret = editor.textCursor();
    // Position 6 is the end of "header", so the next step to the right meets the hidden empty
    // line.
    caret.setPosition(6);
    editor.setTextCursor(caret);
    std::puts("ready");
    // Output to a pipe is buffered, so without the flush "ready" would never reach the parent if
    // the key press hangs.
    std::fflush(stdout);
    QTest::keyClick(&editor, Qt::Key_Right);
    std::puts("returned");
    return 0;
}

std::unique_ptr<QScrivane> foldedEditor(const QString &text)
{
    auto editor = std::make_unique<QScrivane>(nullptr, PLAIN_TEXT_FEATURES, QList<QCodeExtensionProvider>());
    editor->setPlainText(text);
    QTextDocumentEx *document = editor->document();
    // The region counts its header: 3 blocks from block 0 hide blocks 1 and 2 and leave block 3,
    // where there is one, visible.
    document->setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(3));
    document->foldRegion(0);
    return editor;
}

// Moves between table cells and rows are left out, as is NoMove.
constexpr QTextCursor::MoveOperation everyMove[] = {
    QTextCursor::Start,
    QTextCursor::Up,
    QTextCursor::StartOfLine,
    QTextCursor::StartOfBlock,
    QTextCursor::StartOfWord,
    QTextCursor::PreviousBlock,
    QTextCursor::PreviousCharacter,
    QTextCursor::PreviousWord,
    QTextCursor::Left,
    QTextCursor::WordLeft,
    QTextCursor::End,
    QTextCursor::Down,
    QTextCursor::EndOfLine,
    QTextCursor::EndOfWord,
    QTextCursor::EndOfBlock,
    QTextCursor::NextBlock,
    QTextCursor::NextCharacter,
    QTextCursor::NextWord,
    QTextCursor::Right,
    QTextCursor::WordRight,
};

} // namespace

class TestCursorMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fault the editor guards against, shown on Qt alone.
    void plainEditor_qtHangs()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--press-right-on-plain-editor")});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        const QDeadlineTimer deadline(testlimits::waitMs);
        // Waits in slices of 100 ms so that an early exit of the child or the deadline is noticed.
        // The output is accumulated because "ready" may arrive in pieces.
        while (!output.contains("ready") && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QVERIFY2(output.contains("ready"), output.constData());
        // The time counts from "ready", so a slow start of the child is not taken for a hang.
        const bool returned = child.waitForFinished(3000);
        if (!returned) {
            child.kill();
            // Reaps the killed child, so that the QProcess is not destroyed while its process
            // still runs.
            child.waitForFinished();
        }
        const QVersionNumber qt = QLibraryInfo::version();
        if (qt.majorVersion() == 6 && qt.minorVersion() == 4)
            QVERIFY2(!returned, "Qt 6.4 was expected to hang here");
        else if (returned)
            QSKIP("this Qt returns from the move; the editor is tested all the same");
    }

    void editor_arrowsOverFoldedRightToLeftText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("position");

        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        // "header" ends at 6; the hidden lines run from 7 to 12; "x" is at 13.
        for (const auto &variant : {std::pair {"", none}, std::pair {"shift ", shift}}) {
            const char *name = variant.first;
            const int modifiers = variant.second;
            // The return type is spelled out because a plain lambda would return QTestData by
            // value, and it cannot be copied.
            auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(name + QString::fromLatin1(what)));
            };
            row("right onto the next visible line")
                << foldedThenVisible << 6 << int(Qt::Key_Right) << modifiers << 13;
            // Column 6 does not exist in "x", so the caret stops at that line's end, 14.
            row("down onto the next visible line")
                << foldedThenVisible << 6 << int(Qt::Key_Down) << modifiers << 14;
            row("left back to the folded line")
                << foldedThenVisible << 13 << int(Qt::Key_Left) << modifiers << 6;
            row("up back to the folded line") << foldedThenVisible << 13 << int(Qt::Key_Up) << modifiers << 0;
            row("right with nothing visible after")
                << foldedToTheEnd << 6 << int(Qt::Key_Right) << modifiers << 6;
            row("down with nothing visible after")
                << foldedToTheEnd << 6 << int(Qt::Key_Down) << modifiers << 6;
            row("left in visible text") << foldedToTheEnd << 6 << int(Qt::Key_Left) << modifiers << 5;
            row("right in visible text") << foldedThenVisible << 2 << int(Qt::Key_Right) << modifiers << 3;
            row("word right") << foldedThenVisible << 6 << int(Qt::Key_Right)
                              << (modifiers | int(Qt::ControlModifier)) << 13;
            // In right-to-left text Left goes forward, so from the end of the header at 4 it must
            // pass the fold and reach "x" at 11.
            row("left at the end of a right-to-left folded line")
                << rtlHeader << 4 << int(Qt::Key_Left) << modifiers << 11;
        }
    }

    void editor_arrowsOverFoldedRightToLeftText()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, position);

        auto editor = foldedEditor(text);
        editor->resize(300, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        editor->setTextCursor(editor->textCursor(start));
        {
            const Watchdog watchdog;
            QTest::keyClick(editor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        const QTextCursor caret = editor->QPlainTextEdit::textCursor();
        QCOMPARE(caret.position(), position);
        // With Shift the anchor stays at the start and the move selects; without it the anchor
        // follows the caret.
        QCOMPARE(caret.anchor(), modifiers & Qt::ShiftModifier ? start : position);
        QVERIFY(caret.block().isVisible());
    }

    void editor_verticalMovesKeepTheColumn()
    {
        auto editor
            = foldedEditor(QStringLiteral("abcdef\n\n") + hebrew + QStringLiteral("\nxyzuvw\nlong line"));
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        editor->setTextCursor(editor->textCursor(3));
        const Watchdog watchdog;
        QTest::keyClick(editor.get(), Qt::Key_Down);
        // Row 3 is the first line after the fold: from column 3 of row 0, one Down passes both
        // hidden rows.
        QCOMPARE(editor->positionsOfCursor(editor->textCursor()).startPoint, (QTextPoint {3, 3}));
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QCOMPARE(editor->positionsOfCursor(editor->textCursor()).startPoint, (QTextPoint {4, 3}));
        QTest::keyClick(editor.get(), Qt::Key_Up);
        QTest::keyClick(editor.get(), Qt::Key_Up);
        QCOMPARE(editor->positionsOfCursor(editor->textCursor()).startPoint, (QTextPoint {0, 3}));
    }

    // Every move, from every place, in both modes: the helper returns, and a move
    // that succeeds ends in visible text. The cursors the editor hands to its control
    // and its extensions carry no visual navigation, so Qt's own moves on them return
    // too.
    void everyMoveReturns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("folded then visible") << foldedThenVisible;
        QTest::newRow("folded to the end") << foldedToTheEnd;
        QTest::newRow("right-to-left header") << rtlHeader;
    }

    void everyMoveReturns()
    {
        QFETCH(QString, text);
        auto editor = foldedEditor(text);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        // One alarm covers the whole sweep of starts, moves and modes, not each move.
        const Watchdog watchdog;
        for (int start = 0; start <= editor->characterCount(); ++start) {
            for (QTextCursor::MoveOperation op : everyMove) {
                for (QTextCursor::MoveMode mode : {QTextCursor::MoveAnchor, QTextCursor::KeepAnchor}) {
                    QTextCursor cursor = editor->textCursor(start);
                    cursor.setVisualNavigation(true);
                    // Visibility is checked only after success, since a start may itself lie in a
                    // hidden line and a failed move may leave the cursor there.
                    if (movePositionOverHiddenBlocks(cursor, op, mode))
                        QVERIFY2(cursor.block().isVisible(),
                                 qPrintable(QStringLiteral("move %1 from %2").arg(op).arg(start)));
                    // The helper must give the cursor back with visual navigation still on, as it
                    // received it.
                    QVERIFY(cursor.visualNavigation());

                    QPenpoint handedOut = editor->textCursor(start);
                    QVERIFY(!handedOut.visualNavigation());
                    // The result is ignored: what counts is that the call returns before the
                    // alarm.
                    handedOut.movePosition(op, mode);
                }
            }
        }
    }

    void helper_stepsCountAndFailures()
    {
        auto editor = foldedEditor(foldedThenVisible + QStringLiteral("yz"));
        QTextCursor cursor = editor->textCursor(5);
        QVERIFY(movePositionOverHiddenBlocks(cursor, QTextCursor::Right, QTextCursor::KeepAnchor, 3));
        // The three steps go from 5 to 6, over the fold to 13, then to 14.
        QCOMPARE(std::pair(cursor.anchor(), cursor.position()), std::pair(5, 14));
        // The steps made before a failing one stay made.
        cursor.clearSelection();
        QVERIFY(!movePositionOverHiddenBlocks(cursor, QTextCursor::Right, QTextCursor::MoveAnchor, 10));
        // From 14 only two steps are possible, to 15 and to the end at 16; the third fails and the
        // cursor stays there.
        QCOMPARE(std::pair(cursor.anchor(), cursor.position()), std::pair(16, 16));
        QTextCursor null;
        QVERIFY(!movePositionOverHiddenBlocks(null, QTextCursor::Right));
        QVERIFY(!moveEndsInHiddenBlock(null, QTextCursor::Right));
        // One step right from 6 gives 7, the hidden empty line, while from 5 it gives 6, still in
        // the header.
        QVERIFY(moveEndsInHiddenBlock(editor->textCursor(6), QTextCursor::Right));
        QVERIFY(!moveEndsInHiddenBlock(editor->textCursor(5), QTextCursor::Right));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Checked before QTest sees the arguments, as it would reject this one, but after the
    // application exists, since the child creates a widget.
    if (argc == 2 && qstrcmp(argv[1], "--press-right-on-plain-editor") == 0)
        return pressRightOnPlainEditor();
    TestCursorMoves test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cursormoves.moc"
