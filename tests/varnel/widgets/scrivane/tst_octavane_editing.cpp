/*
 * Drives the QOctavane hex editor by keyboard and checks the result against hand-written tables
 * and, in the randomized test, a small nibble-level model. A typical test puts bytes in a shared
 * QByteArray, gives it to an editor, places the caret, and only then attaches a SignalLog, so that
 * setup signals stay out of the log. It then sends keys and compares the array, the caret and
 * anchor, and the order of the signals. Because editor and test hold the same array, an edit shows
 * in it at once, with no reading back.
 */
#include "octavanetesting.h"

#include "testlimits.h"
#include "varnel/widgets/scrivane/octavane.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <limits>

using namespace varnel;
using namespace octavanetesting;

namespace {

// The expected log when a key must have no visible effect at all, not even a repeated cursor
// signal.
const QStringList kNone;

// Builds the expected signal list in the order given. Comparing it with a whole log checks order
// and repeats as well as presence, so one extra or swapped signal fails the test.
QStringList seq(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

// The first call has to come first: without the third argument it puts anchor and cursor on the
// same spot, and the second call, with true, then moves only the cursor. The cursor may lie before
// the anchor, which makes a backward selection.
void select(QOctavane &editor, QHexPosition anchor, QHexPosition cursor)
{
    editor.setCursorPos(anchor.byte, anchor.nibble);
    editor.setCursorPos(cursor.byte, cursor.nibble, true);
}

// Returns whether the editor took the key, not whether a command was undone: with an empty history
// the result is still true. Tests that need to know whether anything happened look at the bytes or
// the log.
bool undo(QOctavane &editor)
{
    return pressKey(editor, Qt::Key_Z, Qt::ControlModifier);
}

bool redo(QOctavane &editor)
{
    return pressKey(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// The plain reading of the editing rules, on nibbles (2 × byte + 0 high, + 1 low),
// that the randomized test checks the editor against.
struct NibbleModel
{
    QByteArray bytes;

    int nibble(qint64 index) const
    {
        const quint8 b = quint8(bytes.at(index / 2));
        return index % 2 == 0 ? b >> 4 : b & 0x0F;
    }
    // Replaces one half of a byte and keeps the other. Index 3 with value 7 on a second byte of AC
    // keeps the high A and gives A7. The value must be 0 to 15, since a larger one would spill
    // into the neighbouring half, and the index must lie inside the bytes.
    void setNibble(qint64 index, int value)
    {
        const quint8 b = quint8(bytes.at(index / 2));
        bytes[index / 2] = char(index % 2 == 0 ? (value << 4) | (b & 0x0F) : (b & 0xF0) | value);
    }
    // Nibble 2 is the boundary after a byte's low nibble, so {3, 2} and {4, 0} both give index 8.
    // They are different caret positions with no nibble between them, and edit() depends on
    // telling the two ideas apart.
    static qint64 indexOf(QHexPosition p) { return 2 * p.byte + p.nibble; }

    // A digit or, for value -1, Backspace; returns where the cursor ends.
    QHexPosition edit(QHexPosition anchor, QHexPosition cursor, int value)
    {
        // Becomes -1 for empty bytes, and the single-digit path would then index before the start.
        // The model therefore needs at least one byte, which the sizes in randomized_data()
        // provide.
        const qint64 last = bytes.size() - 1;
        // Unequal positions count as a selection even when no nibble lies between them. From {3,
        // 2} to {4, 0} the loop below runs zero times, yet the caret still collapses to one end.
        if (anchor != cursor) {
            const QHexPosition start = std::min(anchor, cursor);
            const QHexPosition end = std::max(anchor, cursor);
            // The end index is exclusive. For {2, 1} to {4, 1} the loop covers indexes 5 to 8, so
            // 12 34 56 cleared becomes 10 00 06. The cap at 2 * (last + 1) is the index of the
            // final boundary and keeps the loop inside the array.
            for (qint64 i = indexOf(start); i < std::min(indexOf(end), 2 * (last + 1)); ++i)
                setNibble(i, value < 0 ? 0 : value);
            // Clearing leaves the caret at the earlier end and filling leaves it at the later end,
            // whichever way the selection was made.
            return value < 0 ? start : end;
        }
        if (value < 0) {
            if (cursor.nibble == 0 && cursor.byte == 0)
                return cursor;
            // From {4, 1} this clears index 8, the high half of byte 4. From the boundary {4, 2}
            // it clears index 9, the low half of the same byte. From {4, 0} it clears index 7, the
            // low half of byte 3, which is why the caret then goes back to {3, 1} and not to the
            // boundary {3, 2}.
            setNibble(indexOf(cursor) - 1, 0); // the nibble before the caret
            return cursor.nibble == 0 ? QHexPosition {cursor.byte - 1, 1}
                                      : QHexPosition {cursor.byte, cursor.nibble - 1};
        }
        // A boundary has no nibble of its own to overwrite, so the digit goes to the high half of
        // the next byte. On the last byte there is no next one and the minimum leads back to that
        // byte's own high half: in three bytes, {2, 2} becomes {2, 0}.
        if (cursor.nibble == 2)
            cursor = {std::min(cursor.byte + 1, last), 0};
        setNibble(indexOf(cursor), value);
        // After a low nibble the caret skips the boundary and lands on the next byte's high
        // nibble. On the last byte it returns to that byte's high nibble, so further digits keep
        // overwriting the last byte and the data does not grow.
        return cursor.nibble == 0 ? QHexPosition {cursor.byte, 1}
                                  : QHexPosition {std::min(cursor.byte + 1, last), 0};
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs each test slot once for each
// row that the slot of the same name ending in _data adds, or once if there is none. Every run
// builds its own editor and bytes, so rows and tests do not depend on their order.
class TestOctavaneEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tables assume 16 bytes to a row and three caret stops to a byte: 0 before the high
    // nibble, 1 between the halves and 2 on the boundary after the low nibble. The expected
    // position is that of the cursor; movementKeys() derives the anchor from the modifiers.
    void movementKeys_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QHexPosition>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QHexPosition>("to");

        const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                    shift = Qt::ShiftModifier;
        // The typed parameters matter: Qt Test requires a streamed value to have exactly the type
        // of its column, and passing through them turns a Qt::Key into the int that the key column
        // declares.
        const auto row
            = [&](const char *name, int size, QHexPosition from, int key, Qt::KeyboardModifiers mod,
                  QHexPosition to) { QTest::newRow(name) << size << from << key << mod << to; };
        row("right: high to low", 100, {4, 0}, Qt::Key_Right, none, {4, 1});
        row("right: low to boundary", 100, {4, 1}, Qt::Key_Right, none, {4, 2});
        row("right: boundary to next byte", 100, {4, 2}, Qt::Key_Right, none, {5, 0});
        row("left: next byte to boundary", 100, {5, 0}, Qt::Key_Left, none, {4, 2});
        row("left at the start", 100, {0, 0}, Qt::Key_Left, none, {0, 0});
        row("right at the end", 100, {99, 2}, Qt::Key_Right, none, {99, 2});
        // Up and Down keep the nibble and move by 16 bytes, so 70 goes to 54 or 86. Where no such
        // byte exists the caret runs to the end of the document in that direction: from byte 3 to
        // {0, 0}, and from byte 90, since 106 is past 99, to {99, 2}.
        row("up in the first row", 100, {3, 1}, Qt::Key_Up, none, {0, 0});
        row("up", 100, {70, 1}, Qt::Key_Up, none, {54, 1});
        row("down", 100, {70, 1}, Qt::Key_Down, none, {86, 1});
        row("down in the last row", 100, {90, 1}, Qt::Key_Down, none, {99, 2});
        // Byte 21 lies in the row of bytes 16 to 31, so Home gives {16, 0}. End goes on to the
        // first stop of the following row, {32, 0}, and only in the last row, which has no
        // following one, does it stop at the final boundary.
        row("home", 100, {21, 2}, Qt::Key_Home, none, {16, 0});
        row("end: first stop of the next row", 100, {21, 2}, Qt::Key_End, none, {32, 0});
        row("end on the last row", 30, {21, 2}, Qt::Key_End, none, {29, 2});
        row("end at a row start", 100, {16, 0}, Qt::Key_End, none, {32, 0});
        row("ctrl+home", 100, {57, 1}, Qt::Key_Home, ctrl, {0, 0});
        row("ctrl+end", 100, {5, 0}, Qt::Key_End, ctrl, {99, 2});
        row("ctrl+left moves like left", 100, {5, 0}, Qt::Key_Left, ctrl, {4, 2});
        row("alt+right moves like right", 100, {5, 0}, Qt::Key_Right, Qt::AltModifier, {5, 1});
        // A page is the five full rows of the viewport, 80 bytes, and the nibble is kept: 0 goes
        // to 80, and 85 goes back to 5. From byte 45 a page up would give -35, so the caret goes
        // to the document start instead.
        row("page down: 5 rows", 200, {0, 1}, Qt::Key_PageDown, none, {80, 1});
        row("ctrl+page down", 200, {0, 1}, Qt::Key_PageDown, ctrl, {80, 1});
        row("page up", 200, {85, 1}, Qt::Key_PageUp, none, {5, 1});
        row("page up past the start", 200, {45, 1}, Qt::Key_PageUp, none, {0, 0});
        row("shift+right", 100, {7, 0}, Qt::Key_Right, shift, {7, 1});
        row("ctrl+shift+home", 100, {57, 1}, Qt::Key_Home, ctrl | shift, {0, 0});
        row("shift+end", 100, {21, 2}, Qt::Key_End, shift, {32, 0});
        // With no bytes there is only the position {0, 0}. Each key must leave it there, emit
        // nothing and still count as taken, as the checks in movementKeys() demand for every row.
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                        Qt::Key_PageUp, Qt::Key_PageDown})
            QTest::addRow("empty document, key %x", key)
                << 0 << QHexPosition {} << key << none << QHexPosition {};
    }

    void movementKeys()
    {
        QFETCH(int, size);
        QFETCH(QHexPosition, from);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QHexPosition, to);

        QOctavane editor;
        const int lh = lineHeight(editor);
        editor.setBytes(counting(size));
        // The extra half row checks that a partly visible row does not count towards a page. If it
        // did, Page Down from byte 0 would reach byte 96 and not 80.
        QVERIFY(showWithViewport(editor, 400, 5 * lh + lh / 2));
        editor.setCursorPos(from.byte, from.nibble);
        SignalLog log(&editor);
        // The key must be taken even when the caret cannot move, as with Left at the start.
        // Otherwise it would travel on to the parent widget.
        QVERIFY(pressKey(editor, key, modifiers));
        QCOMPARE(editor.cursorPos(), to);
        const bool shift = modifiers.testFlag(Qt::ShiftModifier);
        QCOMPARE(editor.anchorPos(), shift ? from : to);
        // A move changes the anchor (plain) or starts a selection (Shift).
        QCOMPARE(log, to == from ? kNone : seq({"cursor", "selection"}));
    }

    void movementDropsTheSelection()
    {
        QOctavane editor;
        editor.setBytes(counting(20));
        // The cursor is put at the document start on purpose: Left cannot move it, so dropping the
        // selection is the only change and the cursor signal must be missing from the log.
        select(editor, {5, 0}, {0, 0});
        SignalLog log(&editor);
        pressKey(editor, Qt::Key_Left); // no move, yet the selection goes
        QCOMPARE(log, seq({"selection"}));
        QCOMPARE(editor.anchorPos(), QHexPosition());
        QVERIFY(!editor.hasSelection());

        // From {7, 0}, Shift+Right ends at {7, 1}, and only the high nibble is selected because
        // the end of a selection is exclusive. The plain Right that follows moves on from the
        // cursor to {7, 2}; it does not merely collapse the selection to its edge.
        editor.setCursorPos(7, 0);
        pressKey(editor, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(editor.isNibbleSelected(7, 0));
        QVERIFY(!editor.isNibbleSelected(7, 1));
        pressKey(editor, Qt::Key_Right);
        QCOMPARE(editor.cursorPos(), (QHexPosition {7, 2}));
        QVERIFY(!editor.hasSelection());
    }

    void typingOverwritesNibbles()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("000000005C00"));
        QOctavane editor;
        editor.setBytes(host);
        editor.setCursorPos(4, 0);
        SignalLog log(&editor);
        QVERIFY(typeText(editor, QStringLiteral("a")));
        QCOMPARE(*host, QByteArray::fromHex("00000000AC00")); // the host's own array changed
        QCOMPARE(editor.cursorPos(), (QHexPosition {4, 1}));
        // The order is part of what is tested: a host slot that reacts to the content signal
        // already finds the undo state announced, while the cursor signal is still to come. The
        // undo and redo signals are expected again for the second digit, though undo was possible
        // already.
        QCOMPARE(log, seq({"undo:1", "redo:0", "content", "cursor", "selection"}));

        log.clear();
        typeText(editor, QStringLiteral("7"));
        QCOMPARE(*host, QByteArray::fromHex("00000000A700"));
        QCOMPARE(editor.cursorPos(), (QHexPosition {5, 0}));
        QCOMPARE(log, seq({"undo:1", "redo:0", "content", "cursor", "selection"}));

        // Two undo steps, newest first.
        undo(editor);
        QCOMPARE(*host, QByteArray::fromHex("00000000AC00"));
        undo(editor);
        QCOMPARE(*host, QByteArray::fromHex("000000005C00"));
    }

    // Typing 1 over the high nibble of 12 changes no data, so it must not become a command. If it
    // did, it would end the redo list, and the redo at the end could not bring back 9234.
    void typingTheSameValueRecordsNothing()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("1234"));
        QOctavane editor;
        editor.setBytes(host);
        typeText(editor, QStringLiteral("9"));
        undo(editor); // redo is now possible
        // The undo leaves the changed byte selected. Without this plain caret placement the digit
        // would fill both nibbles of that selection and write 11 in place of 12.
        editor.setCursorPos(0, 0);
        SignalLog log(&editor);
        typeText(editor, QStringLiteral("1"));
        QCOMPARE(*host, QByteArray::fromHex("1234"));
        QCOMPARE(log, seq({"cursor", "selection"})); // the cursor still advances
        QCOMPARE(editor.cursorPos(), (QHexPosition {0, 1}));
        redo(editor);
        QCOMPARE(*host, QByteArray::fromHex("9234"));
    }

    void typingOnABoundary()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("0000001122"));
        QOctavane editor;
        editor.setBytes(host);
        editor.setCursorPos(3, 2);
        SignalLog log(&editor);
        typeText(editor, QStringLiteral("f"));
        QCOMPARE(*host, QByteArray::fromHex("00000011F2"));
        QCOMPARE(editor.cursorPos(), (QHexPosition {4, 1}));
        // The first cursor and selection pair belongs to the step from the boundary {3, 2} to {4,
        // 0}, before anything is written. The second pair follows the edit, when the caret
        // advances to {4, 1}.
        QCOMPARE(log, seq({"cursor", "selection", "undo:1", "redo:0", "content", "cursor", "selection"}));
    }

    void typingStaysOnTheLastByte_data()
    {
        QTest::addColumn<QHexPosition>("from");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QHexPosition>("to");
        // Both rows type 5 over a last byte of AA. From the low nibble the byte becomes A5 and the
        // caret returns to {2, 0}. From the boundary the digit goes to the high nibble of the same
        // byte, giving 5A, and the caret ends at {2, 1}.
        QTest::newRow("low nibble") << QHexPosition {2, 1} << QByteArray::fromHex("0000A5")
                                    << QHexPosition {2, 0};
        QTest::newRow("boundary") << QHexPosition {2, 2} << QByteArray::fromHex("00005A")
                                  << QHexPosition {2, 1};
    }

    void typingStaysOnTheLastByte()
    {
        QFETCH(QHexPosition, from);
        QFETCH(QByteArray, after);
        QFETCH(QHexPosition, to);
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("0000AA"));
        QOctavane editor;
        editor.setBytes(host);
        editor.setCursorPos(from.byte, from.nibble);
        typeText(editor, QStringLiteral("5"));
        QCOMPARE(*host, after);
        QCOMPARE(editor.cursorPos(), to);
        QCOMPARE(editor.anchorPos(), to);
    }

    void selectionEdits_data()
    {
        QTest::addColumn<QHexPosition>("anchor");
        QTest::addColumn<QHexPosition>("cursor");
        QTest::addColumn<QString>("text"); // empty: Backspace
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QHexPosition>("to");

        // The expected bytes for the two rows whose selection runs from the boundary {3, 2} to {4,
        // 0}. That range holds no nibble, so Backspace and a digit alter nothing, but they still
        // collapse the selection, to its start and to its end respectively.
        const QByteArray same = QByteArray::fromHex("ABCD123456EF9876");
        QTest::newRow("clear from a low nibble")
            << QHexPosition {2, 1} << QHexPosition {4, 1} << QString()
            << QByteArray::fromHex("ABCD100006EF9876") << QHexPosition {2, 1};
        QTest::newRow("clear, cursor first")
            << QHexPosition {4, 1} << QHexPosition {2, 1} << QString()
            << QByteArray::fromHex("ABCD100006EF9876") << QHexPosition {2, 1};
        QTest::newRow("set from a low nibble")
            << QHexPosition {2, 1} << QHexPosition {4, 1} << QStringLiteral("F")
            << QByteArray::fromHex("ABCD1FFFF6EF9876") << QHexPosition {4, 1};
        QTest::newRow("set, cursor first")
            << QHexPosition {4, 1} << QHexPosition {2, 1} << QStringLiteral("f")
            << QByteArray::fromHex("ABCD1FFFF6EF9876") << QHexPosition {4, 1};
        // Ending at {7, 0} or at {6, 2} covers the same four nibbles, EF 98, so this row and the
        // next expect equal bytes. In neither case may byte 7, which holds 76, be touched.
        QTest::newRow("clear up to a byte start")
            << QHexPosition {5, 0} << QHexPosition {7, 0} << QString()
            << QByteArray::fromHex("ABCD123456000076") << QHexPosition {5, 0};
        QTest::newRow("clear up to a boundary")
            << QHexPosition {5, 0} << QHexPosition {6, 2} << QString()
            << QByteArray::fromHex("ABCD123456000076") << QHexPosition {5, 0};
        QTest::newRow("clear boundary to next byte")
            << QHexPosition {3, 2} << QHexPosition {4, 0} << QString() << same << QHexPosition {3, 2};
        QTest::newRow("set boundary to next byte") << QHexPosition {3, 2} << QHexPosition {4, 0}
                                                   << QStringLiteral("7") << same << QHexPosition {4, 0};
    }

    // One command per key press, however many bytes it changes.
    void selectionEdits()
    {
        QFETCH(QHexPosition, anchor);
        QFETCH(QHexPosition, cursor);
        QFETCH(QString, text);
        QFETCH(QByteArray, after);
        QFETCH(QHexPosition, to);

        const QByteArray before = QByteArray::fromHex("ABCD123456EF9876");
        auto host = std::make_shared<QByteArray>(before);
        QOctavane editor;
        editor.setBytes(host);
        select(editor, anchor, cursor);
        SignalLog log(&editor);
        if (text.isEmpty())
            pressKey(editor, Qt::Key_Backspace);
        else
            typeText(editor, text);
        QCOMPARE(*host, after);
        QCOMPARE(editor.cursorPos(), to);
        QCOMPARE(editor.anchorPos(), to);
        // Content is announced exactly when bytes changed, so the two empty-range rows must not
        // report it.
        QCOMPARE(log.contains(QStringLiteral("content")), after != before);

        undo(editor);
        QCOMPARE(*host, before);
        // The first undo has to restore every byte and select the command's range. The second must
        // find nothing left, which proves that the key press made a single command. For the
        // unchanged rows no command exists, so no selection can be expected.
        if (after != before) {
            QVERIFY(editor.hasSelection());
            log.clear();
            undo(editor);
            QCOMPARE(log, kNone);
        }
    }

    // Backspace over nibbles that are zero already moves the caret and drops the selection but
    // records no command. The digit typed and undone beforehand is the probe: the redo can turn 11
    // into 21 only if the redo list survived.
    void clearingZerosKeepsRedo()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("00000011"));
        QOctavane editor;
        editor.setBytes(host);
        editor.setCursorPos(3, 0);
        typeText(editor, QStringLiteral("2"));
        undo(editor);
        select(editor, {0, 0}, {2, 2});
        SignalLog log(&editor);
        pressKey(editor, Qt::Key_Backspace);
        QCOMPARE(log, seq({"cursor", "selection"}));
        redo(editor);
        QCOMPARE(*host, QByteArray::fromHex("00000021"));
    }

    void backspaceWithoutSelection_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QHexPosition>("from");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QHexPosition>("to");
        QTest::addColumn<QStringList>("emitted");

        const QByteArray bytes = QByteArray::fromHex("123456789ABC");
        // Unlike a typed digit, Backspace without a selection moves the caret before it writes, so
        // the first cursor and selection signals precede the undo and content ones. One more
        // selection signal closes the sequence.
        const QStringList edited = seq({"cursor", "selection", "undo:1", "redo:0", "content", "selection"});
        QTest::newRow("low nibble") << bytes << QHexPosition {4, 1} << QByteArray::fromHex("123456780ABC")
                                    << QHexPosition {4, 0} << edited;
        QTest::newRow("boundary") << bytes << QHexPosition {4, 2} << QByteArray::fromHex("1234567890BC")
                                  << QHexPosition {4, 1} << edited;
        QTest::newRow("byte start") << bytes << QHexPosition {4, 0} << QByteArray::fromHex("123456709ABC")
                                    << QHexPosition {3, 1} << edited;
        QTest::newRow("document start")
            << bytes << QHexPosition {0, 0} << bytes << QHexPosition {0, 0} << kNone;
        // The nibble before {1, 0} is the low half of 10, which is zero. The caret still steps
        // back to {0, 1}, but with nothing to change the undo, redo and content signals are
        // absent.
        const QByteArray zero = QByteArray::fromHex("103456789ABC");
        QTest::newRow("nibble already zero") << zero << QHexPosition {1, 0} << zero << QHexPosition {0, 1}
                                             << seq({"cursor", "selection", "selection"});
    }

    void backspaceWithoutSelection()
    {
        QFETCH(QByteArray, before);
        QFETCH(QHexPosition, from);
        QFETCH(QByteArray, after);
        QFETCH(QHexPosition, to);
        QFETCH(QStringList, emitted);

        auto host = std::make_shared<QByteArray>(before);
        QOctavane editor;
        editor.setBytes(host);
        editor.setCursorPos(from.byte, from.nibble);
        SignalLog log(&editor);
        // True is required for the document start as well: Backspace with nothing before it does
        // nothing, yet the key is not handed on.
        QVERIFY(pressKey(editor, Qt::Key_Backspace));
        QCOMPARE(*host, after);
        QCOMPARE(editor.cursorPos(), to);
        QCOMPARE(editor.anchorPos(), to);
        QCOMPARE(log, emitted);
    }

    void onlyTheFirstCharacterCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        // Of the text "ab" only the a is written, so 20 20 becomes A0 20 and the caret moves by
        // one nibble. The next row is the reverse case: "x1" is refused as a whole, and the digit
        // after the x is not looked for.
        QTest::newRow("ab") << QStringLiteral("ab") << true;
        QTest::newRow("x1") << QStringLiteral("x1") << false;
        QTest::newRow("G") << QStringLiteral("G") << false;
        QTest::newRow("space") << QStringLiteral(" ") << false;
        // Texts an input method may send whose upper case begins with a hex letter
        // ("FF", "FI", "FL", "FFI", "A" and a modifier letter), and other letters and
        // digits that are not ASCII hex digits.
        for (const char16_t c : {u'\xFB00', u'\xFB01', u'\xFB02', u'\xFB03', u'\x1E9A', u'\x00DF', u'\xFF21',
                                 u'\x0663', u'\x0430', u'\x00E1'})
            QTest::addRow("U+%04X", unsigned(c)) << QString(QChar(c)) << false;
    }

    void onlyTheFirstCharacterCounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, typed);
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("2020"));
        QOctavane editor;
        editor.setBytes(host);
        // Accepted means taken; a key handed to the base class ends ignored.
        const bool taken = typeText(editor, text);
        QCOMPARE(*host, typed ? QByteArray::fromHex("A020") : QByteArray::fromHex("2020"));
        QCOMPARE(taken, typed);
        QCOMPARE(editor.cursorPos(), (QHexPosition {0, typed ? 1 : 0}));
        // A key the editor takes it also claims from the window's shortcuts.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, text);
        // A new QKeyEvent starts out accepted. Clearing the flag first means that a true result
        // can come only from the editor's own handling.
        override.ignore();
        QApplication::sendEvent(&editor, &override);
        QCOMPARE(override.isAccepted(), typed);
    }

    // A digit that the layout types with AltGr (the group switch flag under X11) or
    // from the keypad types and is claimed from the window's shortcuts as the plain
    // digit is; so is a movement key pressed while AltGr is held.
    void levelFlags_asThePlainKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytesAfter");
        QTest::addColumn<QHexPosition>("cursorAfter");
        QTest::addColumn<bool>("claimed");

        // The explicit flags type matches the modifiers column exactly; a bare enumerator would
        // have a different type. For the same reason the keys are streamed as int.
        const auto altGr = Qt::KeyboardModifiers(Qt::GroupSwitchModifier);
        const QByteArray untouched = QByteArray::fromHex("2020");
        QTest::newRow("altgr digit") << int(Qt::Key_7) << altGr << "7" << QByteArray::fromHex("7020")
                                     << QHexPosition {0, 1} << true;
        QTest::newRow("shift+altgr hex letter") << int(Qt::Key_C) << (altGr | Qt::ShiftModifier) << "C"
                                                << QByteArray::fromHex("C020") << QHexPosition {0, 1} << true;
        QTest::newRow("keypad digit") << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "7"
                                      << QByteArray::fromHex("7020") << QHexPosition {0, 1} << true;
        QTest::newRow("altgr right") << int(Qt::Key_Right) << altGr << "" << untouched << QHexPosition {0, 1}
                                     << true;
        // The sign @ is no hex digit, so it is neither written nor claimed, and the window's
        // shortcuts can still have the key.
        QTest::newRow("altgr sign") << int(Qt::Key_At) << altGr << "@" << untouched << QHexPosition {0, 0}
                                    << false;
        // With Ctrl held as well, the two answers differ: the editor leaves the key to the
        // window's shortcuts first, but if the key press does reach it, the digit is typed.
        QTest::newRow("ctrl+altgr digit") << int(Qt::Key_7) << (altGr | Qt::ControlModifier) << "7"
                                          << QByteArray::fromHex("7020") << QHexPosition {0, 1} << false;
    }

    void levelFlags_asThePlainKey()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("2020"));
        QOctavane editor;
        editor.setBytes(host);
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
        override.ignore();
        // The override comes before the key press, as Qt delivers the two for a real key. It must
        // only be claimed or left alone; the bytes change at the key press.
        QApplication::sendEvent(&editor, &override);
        QTEST(override.isAccepted(), "claimed");
        pressKey(editor, key, modifiers, text);
        QTEST(*host, "bytesAfter");
        QTEST(editor.cursorPos(), "cursorAfter");
    }

    void readOnlyAndEmpty()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("1234"));
        QOctavane editor;
        editor.setBytes(host);
        // This edit is made while the editor is still writable, so that there is a command to undo
        // once it is read-only.
        typeText(editor, QStringLiteral("9"));
        editor.setReadOnly(true);
        editor.setCursorPos(1, 1);
        SignalLog log(&editor);
        QVERIFY(pressKey(editor, Qt::Key_Backspace)); // not passed on
        QVERIFY(!typeText(editor, QStringLiteral("5"))); // passed on
        QCOMPARE(*host, QByteArray::fromHex("9234"));
        // Covers both keys above. They differ in who gets them, Backspace being swallowed and the
        // digit passed on, but neither may write, move the caret or emit a signal.
        QCOMPARE(log, kNone);
        QVERIFY(pressKey(editor, Qt::Key_Left)); // moves
        QCOMPARE(editor.cursorPos(), (QHexPosition {1, 0}));
        QVERIFY(undo(editor)); // undo is not blocked
        QCOMPARE(*host, QByteArray::fromHex("1234"));

        // An editor that was never given bytes must still hold an array, an empty one, since the
        // last check dereferences bytes(). It answers the two keys just as the read-only editor
        // does.
        QOctavane empty;
        SignalLog emptyLog(&empty);
        QVERIFY(!typeText(empty, QStringLiteral("5")));
        QVERIFY(pressKey(empty, Qt::Key_Backspace));
        QCOMPARE(emptyLog, kNone);
        QVERIFY(empty.bytes()->isEmpty());
    }

    // A host window whose Edit menu has Undo and Redo and whose tools have one-letter
    // shortcuts; real key clicks go through the window's shortcuts first.
    void keysInAHostWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("before"); // keys sent to the editor first: digits, "u" undoes
        QTest::addColumn<QByteArray>("bytesAfter");
        QTest::addColumn<QString>("hostAction"); // the host's action that ran, if any

        const auto none = Qt::KeyboardModifiers();
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        // The a typed beforehand gives a0, and the d then goes to the low nibble. An empty host
        // action means that the window's own D shortcut must not have run. In the read-only row
        // below, the editor gives up the digit and that shortcut does run.
        QTest::newRow("hex digit, editable")
            << int(Qt::Key_D) << none << false << "a" << QByteArray::fromHex("ad00") << "";
        QTest::newRow("hex digit, read-only")
            << int(Qt::Key_D) << none << true << "a" << QByteArray::fromHex("a000") << "D";
        QTest::newRow("ctrl+z") << int(Qt::Key_Z) << ctrl << false << "5" << QByteArray::fromHex("0000")
                                << "";
        // Undo stays with the editor even when it is read-only: the 5 typed earlier is taken back
        // and the Undo action of the menu does not run.
        QTest::newRow("ctrl+z, read-only")
            << int(Qt::Key_Z) << ctrl << true << "5" << QByteArray::fromHex("0000") << "";
        QTest::newRow("ctrl+shift+z") << int(Qt::Key_Z) << (ctrl | Qt::ShiftModifier) << false << "5u"
                                      << QByteArray::fromHex("5000") << "";
        QTest::newRow("a key it leaves alone")
            << int(Qt::Key_G) << none << false << "" << QByteArray::fromHex("0000") << "G";
        QTest::newRow("ctrl and a key it leaves alone")
            << int(Qt::Key_O) << ctrl << false << "" << QByteArray::fromHex("0000") << "Open";
    }

    void keysInAHostWindow()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, readOnly);
        QFETCH(QString, before);

        QMainWindow window;
        QStringList ran;
        QMenu *edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
        const auto addHostAction = [&](QWidget *owner, const QString &name, const QKeySequence &keys) {
            // The window is the parent and deletes the action. The owner, a menu or the window
            // itself, only lists it, which is what brings the shortcut into force.
            auto *action = new QAction(name, &window);
            action->setShortcut(keys);
            QObject::connect(action, &QAction::triggered, &window, [&ran, name] { ran << name; });
            owner->addAction(action);
        };
        addHostAction(edit, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
        addHostAction(edit, QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        addHostAction(edit, QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
        addHostAction(&window, QStringLiteral("D"), QKeySequence(Qt::Key_D));
        addHostAction(&window, QStringLiteral("G"), QKeySequence(Qt::Key_G));
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("0000"));
        auto *editor = new QOctavane;
        editor->setBytes(host);
        window.setCentralWidget(editor);
        window.show();
        window.activateWindow();
        // Window shortcuts work only in the active window. Without this wait the key click could
        // bypass them, and the rows that expect a host action would fail at random.
        QVERIFY(QTest::qWaitForWindowActive(&window, testlimits::waitMs));
        editor->setFocus();
        QVERIFY(editor->hasFocus());

        for (const QChar c : before) {
            if (c == u'u')
                undo(*editor);
            else
                typeText(*editor, QString(c));
        }
        // Set only after the preparatory keys, because a read-only editor would refuse the digits
        // that the row relies on.
        editor->setReadOnly(readOnly);
        QTest::keyClick(editor, Qt::Key(key), modifiers);
        QTEST(*host, "bytesAfter");
        QFETCH(QString, hostAction);
        // Comparing the whole list also catches a second action, or the same action running twice.
        QCOMPARE(ran, hostAction.isEmpty() ? QStringList() : QStringList {hostAction});
    }

    void undoAndRedo()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("0011223344556677"));
        QOctavane editor;
        editor.setBytes(host);
        SignalLog log(&editor);

        // Nothing to undo or redo: nothing happens, and the keys are not passed on.
        QVERIFY(undo(editor));
        QVERIFY(redo(editor));
        QCOMPARE(log, kNone);

        editor.setCursorPos(2, 1);
        typeText(editor, QStringLiteral("f"));
        log.clear();
        undo(editor);
        QCOMPARE(*host, QByteArray::fromHex("0011223344556677"));
        // Only the first three and the last two signals are fixed here. What may come between them
        // as the caret moves to the command's range is left open.
        QCOMPARE(log.mid(0, 3), seq({"undo:0", "redo:1", "content"}));
        QCOMPARE(log.mid(log.size() - 2), seq({"cursor", "selection"}));
        // The digit changed only the low nibble of byte 2, but the undo selects the whole byte,
        // from {2, 0} to {2, 2}. Commands show their range in bytes, not in nibbles.
        QCOMPARE(editor.anchorPos(), (QHexPosition {2, 0}));
        QCOMPARE(editor.cursorPos(), (QHexPosition {2, 2}));

        log.clear();
        undo(editor);
        QCOMPARE(log, kNone);

        // Moves the caret away, so that the selection found after the redo must have been made by
        // the redo and is not left over from the undo.
        editor.setCursorPos(0, 0);
        log.clear();
        redo(editor);
        QCOMPARE(*host, QByteArray::fromHex("00112F3344556677"));
        QCOMPARE(log, seq({"undo:1", "redo:0", "content", "cursor", "selection", "cursor", "selection"}));
        QCOMPARE(editor.anchorPos(), (QHexPosition {2, 0}));
        QCOMPARE(editor.cursorPos(), (QHexPosition {2, 2}));

        // A new edit after an undo ends the redo list.
        undo(editor);
        editor.setCursorPos(6, 0);
        log.clear();
        typeText(editor, QStringLiteral("1"));
        QCOMPARE(log.mid(0, 3), seq({"undo:1", "redo:0", "content"}));
        log.clear();
        redo(editor);
        QCOMPARE(log, kNone);

        // A command over bytes 4 to 6 selects them whole; Alt is ignored.
        select(editor, {4, 0}, {6, 2});
        typeText(editor, QStringLiteral("9"));
        QCOMPARE(*host, QByteArray::fromHex("0011223399999977"));
        // The caret leaves the range first, so the selection checked below comes from the undo.
        // That undo takes back only the fill: byte 6 returns to 16, the value of the previous
        // edit, and not to the original 66.
        editor.setCursorPos(0, 0);
        QVERIFY(pressKey(editor, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier));
        QCOMPARE(*host, QByteArray::fromHex("0011223344551677"));
        QCOMPARE(editor.anchorPos(), (QHexPosition {4, 0}));
        QCOMPARE(editor.cursorPos(), (QHexPosition {6, 2}));

        // Shift+Z without Ctrl is no undo key, and no digit either.
        QVERIFY(!pressKey(editor, Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z")));
        QCOMPARE(*host, QByteArray::fromHex("0011223344551677"));
    }

    // New bytes start a new history: replayed onto them, old commands would write
    // old data into the host's new array.
    void setBytesDropsTheHistory()
    {
        QOctavane editor;
        editor.setBytes(std::make_shared<QByteArray>(QByteArray::fromHex("0000")));
        typeText(editor, QStringLiteral("1"));
        typeText(editor, QStringLiteral("2"));
        // Two digits and one undo leave one command in each list. Both must be emptied by
        // setBytes(), and the two keys below would expose either one that was kept.
        undo(editor);
        // Has the same length as the old array, so a command kept by mistake would fit and visibly
        // alter ABCD.
        auto fresh = std::make_shared<QByteArray>(QByteArray::fromHex("ABCD"));
        SignalLog log(&editor);
        editor.setBytes(fresh);
        QCOMPARE(log, seq({"undo:0", "redo:0", "cursor", "selection"}));
        log.clear();
        QVERIFY(undo(editor));
        QVERIFY(redo(editor));
        QCOMPARE(log, kNone);
        QCOMPARE(*fresh, QByteArray::fromHex("ABCD"));
    }

    // The host shortened the shared array: the command still moves and selects its
    // range, but announces no content change, and digits past the data do nothing.
    void replayPastTheData()
    {
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("00112233445566778899"));
        QOctavane editor;
        editor.setBytes(host);
        editor.setCursorPos(8, 0);
        typeText(editor, QStringLiteral("f"));
        // Shortens the array behind the editor's back: byte 8, which the recorded command changed,
        // is gone, and no setBytes() call tells the editor about it.
        host->truncate(4);
        SignalLog log(&editor);
        undo(editor);
        QCOMPARE(*host, QByteArray::fromHex("00112233"));
        QCOMPARE(log.mid(0, 2), seq({"undo:0", "redo:1"}));
        QVERIFY(!log.contains(QStringLiteral("content")));
        QCOMPARE(editor.anchorPos(), (QHexPosition {8, 0}));
        QCOMPARE(editor.cursorPos(), (QHexPosition {8, 2}));

        // The selection past the data: a digit changes and records nothing.
        log.clear();
        // The undo left {8, 0} to {8, 2} selected. The digit is taken and the caret goes to the
        // end of the selection as usual, although there is no byte to fill.
        QVERIFY(typeText(editor, QStringLiteral("3")));
        QCOMPARE(*host, QByteArray::fromHex("00112233"));
        QVERIFY(!log.contains(QStringLiteral("content")));
        QCOMPARE(editor.cursorPos(), (QHexPosition {8, 2}));

        // The caret past the data: a digit does nothing at all.
        for (int nibble : {0, 1, 2}) {
            // A plain placement removes the selection, so each of the three caret stops is tried
            // on the single-digit path. There the caret may not advance either, unlike in the
            // selection case above.
            editor.setCursorPos(8, nibble);
            log.clear();
            QVERIFY(typeText(editor, QStringLiteral("3")));
            QCOMPARE(*host, QByteArray::fromHex("00112233"));
            QCOMPARE(log, kNone);
            QCOMPARE(editor.cursorPos(), (QHexPosition {8, nibble}));
        }
        redo(editor); // the command's range is gone: nothing is written
        QCOMPARE(*host, QByteArray::fromHex("00112233"));
    }

    // Positions a host may store with setCursorPos are never checked; keys and
    // painting still neither crash nor touch bytes that are not there.
    void farOutPositionsAreHarmless()
    {
        // The outermost values make any unguarded sum or product on a position overflow, while -1
        // and 7 lie just outside the five bytes. Every pair is used as anchor and cursor, so there
        // are selections wholly outside the data and ones that span it.
        const qint64 extremes[]
            = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), -1, 7};
        const int keys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,       Qt::Key_Down,      Qt::Key_Home,
                            Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_A};
        auto host = std::make_shared<QByteArray>(QByteArray::fromHex("0123456789"));
        QOctavane editor;
        editor.setBytes(host);
        editor.resize(400, 100);
        editor.show();
        for (qint64 anchor : extremes) {
            for (qint64 cursor : extremes) {
                for (int key : keys) {
                    for (Qt::KeyboardModifiers mod : {Qt::NoModifier, Qt::ControlModifier}) {
                        editor.setCursorPos(anchor, 1);
                        editor.setCursorPos(cursor, 2, true);
                        // Grabbing the viewport forces it to paint the odd selection now. The
                        // second grab below does the same for whatever position the key has led
                        // to.
                        editor.viewport()->grab();
                        pressKey(editor, key, mod, key == Qt::Key_A ? QStringLiteral("a") : QString());
                        editor.viewport()->grab();
                        // A selection from -1 to 7 spans real bytes, which a key may overwrite, so
                        // it is the size that is checked: no key may lengthen or shorten the
                        // array.
                        QCOMPARE(host->size(), 5);
                    }
                }
            }
        }
    }

    void onlyMovesScroll()
    {
        QOctavane editor;
        const int lh = lineHeight(editor);
        editor.setBytes(counting(16 * 100));
        QVERIFY(showWithViewport(editor, 400, 5 * lh));
        QScrollBar *v = editor.verticalScrollBar();
        v->setValue(10); // rows 10 to 15

        // Byte 255, the last of row 15. Typing its low nibble sends the caret to byte 256 in row
        // 16, below the view, and the scroll bar must still stay at 10.
        editor.setCursorPos(16 * 15 + 15, 1); // the last painted row
        typeText(editor, QStringLiteral("1"));
        QCOMPARE(editor.cursorPos(), (QHexPosition {16 * 16, 0}));
        QCOMPARE(v->value(), 10);
        pressKey(editor, Qt::Key_Backspace); // at a byte start: no scrolling
        QCOMPARE(editor.cursorPos(), (QHexPosition {16 * 15 + 15, 1}));
        QCOMPARE(v->value(), 10);
        // Row 40 is far below the view. Neither placing the selection there nor clearing it may
        // scroll.
        select(editor, {16 * 40, 0}, {16 * 40, 1});
        pressKey(editor, Qt::Key_Backspace);
        QCOMPARE(v->value(), 10);

        editor.setCursorPos(16 * 40, 1); // Backspace that moves: the row comes into view
        pressKey(editor, Qt::Key_Backspace);
        QCOMPARE(editor.cursorPos(), (QHexPosition {16 * 40, 0}));
        // The scroll bar counts rows. Bringing row 40 in at the bottom of five visible rows means
        // that row 36 is at the top, so the move is the smallest that shows the caret.
        QCOMPARE(v->value(), 40 - 5 + 1);
    }

    void randomized_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("size");
        // The seeds are fixed, so a failing run can be repeated. With a single byte every digit
        // meets the rules for the last byte; 20 bytes make a full and a short row, and 300 bytes
        // make 19 rows.
        QTest::newRow("one byte") << 11u << 1;
        QTest::newRow("two rows") << 1234u << 20;
        QTest::newRow("many rows") << 98765u << 300;
        QTest::newRow("another seed") << 424242u << 77;
    }

    // Thousands of moves, selections, digits, Backspaces, undos and redos, each
    // checked against the plain model; then undo all the way back.
    void randomized()
    {
        QFETCH(quint32, seed);
        QFETCH(int, size);
        QRandomGenerator random(seed);

        QByteArray original(size, Qt::Uninitialized);
        for (char &c : original)
            c = char(random.bounded(256));
        // Host, model and original begin as equal QByteArrays that share their data implicitly.
        // The first write to one detaches it, so the original keeps its bytes for the final
        // comparison.
        auto host = std::make_shared<QByteArray>(original);
        QOctavane editor;
        editor.setBytes(host);

        NibbleModel model {original};
        QList<std::pair<QByteArray, QByteArray>> undoList, redoList; // (before, after)
        const int moveKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};
        const QString digits = QStringLiteral("0123456789abcdefABCDEF"); // letters in either case

        for (int step = 0; step < 4000; ++step) {
            const int op = random.bounded(100);
            // The model keeps no caret of its own. It takes anchor and cursor from the editor
            // before each key, so edits are checked from wherever the moves led, while the moves
            // themselves are checked only for staying in range.
            const QHexPosition anchor = editor.anchorPos();
            const QHexPosition cursor = editor.cursorPos();
            const QByteArray before = model.bytes;
            if (op < 25) {
                const Qt::KeyboardModifiers mod = random.bounded(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
                pressKey(editor, moveKeys[random.bounded(8)],
                         random.bounded(4) == 0 ? (mod | Qt::ControlModifier) : mod);
            } else if (op < 35) {
                // Half of these calls keep the anchor, which yields selections of arbitrary length
                // and direction, including ones that end on a boundary.
                editor.setCursorPos(random.bounded(size), random.bounded(3), random.bounded(2) == 0);
            } else if (op < 75) { // digits below 60, Backspace above
                const bool backspace = op >= 60;
                const int value = backspace ? -1 : random.bounded(16);
                // The string holds a to f at 10 to 15 and A to F at 16 to 21, so adding 6 picks
                // the capital: value 11 is b at 11 or B at 17. Values below 10 get no offset.
                const QString text = backspace
                    ? QString()
                    : QString(digits.at(value + (value >= 10 ? 6 * int(random.bounded(2)) : 0)));
                const QHexPosition expected = model.edit(anchor, cursor, value);
                if (backspace)
                    pressKey(editor, Qt::Key_Backspace);
                else
                    typeText(editor, text);
                QCOMPARE(editor.cursorPos(), expected);
                QCOMPARE(editor.anchorPos(), expected);
                // Mirrors the rule that a key which changes no byte records nothing. The redo list
                // may be cleared only in that same case, or a later redo would disagree with the
                // editor.
                if (model.bytes != before) {
                    undoList.append({before, model.bytes});
                    redoList.clear();
                }
            } else if (op < 88) {
                // The key is sent even when the model has nothing to undo; the comparison below
                // then requires that the bytes stay as they were.
                undo(editor);
                if (!undoList.isEmpty()) {
                    redoList.append(undoList.takeLast());
                    model.bytes = redoList.last().first;
                }
            } else {
                redo(editor);
                if (!redoList.isEmpty()) {
                    undoList.append(redoList.takeLast());
                    model.bytes = undoList.last().second;
                }
            }
            // Runs after every step, moves included, so a stray write is caught at once. The
            // message gives the step and the caret from before it, enough to replay the failing
            // key.
            if (*host != model.bytes)
                QFAIL(qPrintable(
                    QStringLiteral("step %1 (op %2, anchor %3.%4, cursor %5.%6): %7 != model %8 (before %9)")
                        .arg(step)
                        .arg(op)
                        .arg(anchor.byte)
                        .arg(anchor.nibble)
                        .arg(cursor.byte)
                        .arg(cursor.nibble)
                        .arg(QString::fromLatin1(host->toHex()), QString::fromLatin1(model.bytes.toHex()),
                             QString::fromLatin1(before.toHex()))));
            const QHexPosition at = editor.cursorPos();
            QVERIFY(at.byte >= 0 && at.byte < size && at.nibble >= 0 && at.nibble <= 2);
        }

        // One undo for each recorded edit must lead back exactly to the original. If the editor
        // joined commands or split them, either the bytes would differ here or the extra undo
        // below would still find something to do.
        for (qsizetype i = undoList.size(); i > 0; --i)
            undo(editor);
        QCOMPARE(*host, original);
        SignalLog log(&editor);
        undo(editor);
        QCOMPARE(log, kNone);
    }
};

// Supplies main() with the application object that widgets need and runs the class's slots. The
// moc output is included after it because Q_OBJECT is used in a source file, and the generated
// code needs the full class definition above.
QTEST_MAIN(TestOctavaneEditing)
#include "tst_octavane_editing.moc"
