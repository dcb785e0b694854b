/*
 * Checks a text cursor that differs from QTextCursor in two ways: its selected text separates
 * blocks with line feeds, and its editing calls throw instead of changing the document. The same
 * operations reached through a QTextCursor reference keep Qt's behaviour, since those functions
 * are not virtual, and the tests use both routes to show the difference. The line-ending constants
 * are checked here as well.
 */
#include "varnel/errors.h"
#include "varnel/gui/penpoint.h"

#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <functional>

using namespace varnel;

// The refused operations are deprecated on purpose; these tests call them anyway.
QT_WARNING_DISABLE_DEPRECATED

using Call = std::function<void(QPenpoint &)>;
// Lets a std::function be stored in a test data column and fetched again. The macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(Call)

namespace {

// Which of the two exception types a refused call must throw. The table carries it as an int, so
// the enum needs no metatype of its own.
enum class Kind { Permission, NotImplemented };

} // namespace

class TestPenpoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("qtExpected");

        const QString ps = QString(QChar(0x2029));
        // Positions count the block separator as one character: in "abc\ndef" the c is at 2, the
        // separator at 3 and the d at 4, so 2 to 5 selects "c\nd".
        QTest::newRow("across blocks") << "abc\ndef" << 2 << 5 << "c\nd"
                                       << "c" + ps + "d";
        QTest::newRow("three blocks") << "a\nb\nc" << 0 << 5 << "a\nb\nc"
                                      << "a" + ps + "b" + ps + "c";
        // U+2028 breaks a line inside one block, so it is not a block separator and must come
        // through unchanged.
        QTest::newRow("line separator kept")
            << QString::fromUtf16(u"a\u2028b") << 0 << 3 << QString::fromUtf16(u"a\u2028b")
            << QString::fromUtf16(u"a\u2028b");
        QTest::newRow("empty selection") << "abc" << 1 << 1 << ""
                                         << "";
        // The anchor lies after the position, yet the text reads forwards: 4 back to 1 covers b,
        // the separator and c.
        QTest::newRow("backwards") << "ab\ncd" << 4 << 1 << "b\nc"
                                   << "b" + ps + "c";
    }

    void selectedText()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(QString, qtExpected);

        QTextDocument document;
        document.setPlainText(text);
        QPenpoint cursor(&document);
        cursor.setPosition(anchor);
        // KeepAnchor moves only the position, so the selection runs from the anchor set just
        // before.
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        QCOMPARE(cursor.selectedText(), expected);
        // The cast calls Qt's own function on the same cursor, which marks block boundaries with
        // U+2029.
        QCOMPARE(static_cast<QTextCursor &>(cursor).selectedText(), qtExpected);
    }

    void constructors()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("one\ntwo"));
        QTextCursor qtCursor(&document);
        qtCursor.setPosition(5);
        // Starts at the position of the Qt cursor it is made from, but moving it must leave that
        // cursor where it was.
        QPenpoint fromCursor(qtCursor);
        QCOMPARE(fromCursor.position(), 5);
        fromCursor.movePosition(QTextCursor::End);
        QCOMPARE(qtCursor.position(), 5); // an independent copy

        // In "one\ntwo" the first block takes positions 0 to 3 with its separator, so the second
        // starts at 4.
        QPenpoint fromBlock(document.findBlockByNumber(1));
        QCOMPARE(fromBlock.position(), 4);
        QPenpoint fromDocument(&document);
        QCOMPARE(fromDocument.position(), 0);
        QVERIFY(QPenpoint().isNull());
    }

    // One row for each refused overload, each a small function that makes the call on a QPenpoint
    // reference, so that the class's own version is chosen and not Qt's. Inserting text, removing
    // the selection and deleting a character are expected to raise PermissionError; lists, tables,
    // images, HTML, fragments, frames and blocks raise NotImplementedError.
    void refusedEdits_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("kind");
        const int permission = int(Kind::Permission);
        const int notImplemented = int(Kind::NotImplemented);

        QTest::newRow("createList format")
            << Call([](QPenpoint &c) { c.createList(QTextListFormat()); }) << notImplemented;
        QTest::newRow("createList style")
            << Call([](QPenpoint &c) { c.createList(QTextListFormat::ListDisc); }) << notImplemented;
        QTest::newRow("insertText") << Call([](QPenpoint &c) { c.insertText(QStringLiteral("x")); })
                                    << permission;
        QTest::newRow("insertText format")
            << Call([](QPenpoint &c) { c.insertText(QStringLiteral("x"), QTextCharFormat()); }) << permission;
        QTest::newRow("insertTable") << Call([](QPenpoint &c) { c.insertTable(1, 1); }) << notImplemented;
        QTest::newRow("insertTable format")
            << Call([](QPenpoint &c) { c.insertTable(1, 1, QTextTableFormat()); }) << notImplemented;
        QTest::newRow("insertImage format")
            << Call([](QPenpoint &c) { c.insertImage(QTextImageFormat()); }) << notImplemented;
        QTest::newRow("insertImage aligned")
            << Call([](QPenpoint &c) { c.insertImage(QTextImageFormat(), QTextFrameFormat::FloatLeft); })
            << notImplemented;
        QTest::newRow("insertImage name")
            << Call([](QPenpoint &c) { c.insertImage(QStringLiteral("n")); }) << notImplemented;
        QTest::newRow("insertImage image")
            << Call([](QPenpoint &c) { c.insertImage(QImage(1, 1, QImage::Format_RGB32)); })
            << notImplemented;
        QTest::newRow("insertHtml") << Call([](QPenpoint &c) { c.insertHtml(QStringLiteral("<b>x</b>")); })
                                    << notImplemented;
        QTest::newRow("insertList format")
            << Call([](QPenpoint &c) { c.insertList(QTextListFormat()); }) << notImplemented;
        QTest::newRow("insertList style")
            << Call([](QPenpoint &c) { c.insertList(QTextListFormat::ListDisc); }) << notImplemented;
        QTest::newRow("insertFragment") << Call([](QPenpoint &c) {
            c.insertFragment(QTextDocumentFragment::fromPlainText(QStringLiteral("x")));
        }) << notImplemented;
        QTest::newRow("insertFrame") << Call([](QPenpoint &c) { c.insertFrame(QTextFrameFormat()); })
                                     << notImplemented;
        QTest::newRow("insertBlock") << Call([](QPenpoint &c) { c.insertBlock(); }) << notImplemented;
        QTest::newRow("insertBlock format")
            << Call([](QPenpoint &c) { c.insertBlock(QTextBlockFormat()); }) << notImplemented;
        QTest::newRow("insertBlock formats")
            << Call([](QPenpoint &c) { c.insertBlock(QTextBlockFormat(), QTextCharFormat()); })
            << notImplemented;
        QTest::newRow("removeSelectedText")
            << Call([](QPenpoint &c) { c.removeSelectedText(); }) << permission;
        QTest::newRow("deleteChar") << Call([](QPenpoint &c) { c.deleteChar(); }) << permission;
        QTest::newRow("deletePreviousChar")
            << Call([](QPenpoint &c) { c.deletePreviousChar(); }) << permission;
    }

    // Runs one refused call and then checks that it left no trace: the text, the selection and the
    // undo history must be as they were.
    void refusedEdits()
    {
        QFETCH(Call, call);
        QFETCH(int, kind);

        QTextDocument document;
        document.setPlainText(QStringLiteral("abc\ndef"));
        // With an empty undo history at the start, isUndoAvailable() at the end can be true only
        // if the call edited the document.
        document.clearUndoRedoStacks();
        QPenpoint cursor(&document);
        cursor.setPosition(1);
        // The selection covers "bc", the separator and "d", so a call that did go through would
        // show: removing it, for example, would leave "aef".
        cursor.setPosition(5, QTextCursor::KeepAnchor);

        bool thrown = false;
        try {
            call(cursor);
        } catch (const PermissionError &error) {
            // The type has to match the row and the message has to be empty. If either is wrong,
            // thrown stays false and the check below fails, just as when nothing was thrown.
            thrown = kind == int(Kind::Permission) && error.message().isEmpty();
        } catch (const NotImplementedError &error) {
            thrown = kind == int(Kind::NotImplemented) && error.message().isEmpty();
        }
        QVERIFY2(thrown, "expected the other error kind, or none was thrown");
        QCOMPARE(document.toPlainText(), QStringLiteral("abc\ndef"));
        // The anchor and position are compared too, since a call could move the cursor or drop the
        // selection before it throws.
        QCOMPARE(cursor.anchor(), 1);
        QCOMPARE(cursor.position(), 5);
        QVERIFY(!document.isUndoAvailable());
    }

    // The refusal belongs to QPenpoint's own functions and not to the document: the same object,
    // used as a QTextCursor, can still edit.
    void qtEditsReachQt()
    {
        QTextDocument document;
        document.setPlainText(QStringLiteral("abc"));
        QPenpoint cursor(&document);
        cursor.setPosition(1);
        QTextCursor &asQt = cursor;
        // Groups the insertion and the removal into one edit block, which is a single undo step.
        // Each beginEditBlock() needs its endEditBlock().
        asQt.beginEditBlock();
        asQt.insertText(QStringLiteral("X"));
        // The text is now "aXbc" with the cursor at 2, after the X. This selects the b, and
        // removing it leaves "aXc".
        asQt.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        asQt.removeSelectedText();
        asQt.endEditBlock();
        QCOMPARE(document.toPlainText(), QStringLiteral("aXc"));
        QVERIFY(document.isUndoAvailable());
    }

    void eolConstants()
    {
        // The platform is passed by name, so the Windows and Unix results can both be checked on
        // any system.
        QCOMPARE(defaultEolChars(QStringLiteral("win32")), QStringLiteral("\r\n"));
        QCOMPARE(defaultEolChars(QStringLiteral("linux")), QStringLiteral("\n"));
        QCOMPARE(defaultEolChars(QStringLiteral("darwin")), QStringLiteral("\n"));
#if !defined(Q_OS_WIN)
        // The constant follows the platform the test is built for, hence the guard; the calls
        // above need none.
        QCOMPARE(DEFAULT_EOL_CHARS, QStringLiteral("\n"));
#endif
        // The order is part of the check: Windows is at index 0, and Unix and macOS at index 1.
        QCOMPARE(EOL_CHARS.size(), 2);
        QCOMPARE(EOL_CHARS.at(0), qMakePair(QStringLiteral("Windows"), QStringLiteral("\r\n")));
        QCOMPARE(EOL_CHARS.at(1), qMakePair(QStringLiteral("Unix and macOS"), QStringLiteral("\n")));
        // These constants are strings of one character, not QChar values, so they are compared
        // with QString.
        QCOMPARE(QChar_ParagraphSeparator, QString(QChar(0x2029)));
        QCOMPARE(QChar_LineSeparator, QString(QChar(0x2028)));
        QCOMPARE(QChar_ByteOrderMark, QString(QChar(0xFEFF)));
        // U+FFFE is what a byte order mark looks like when its two bytes are read in the wrong
        // order.
        QCOMPARE(QChar_ByteOrderSwapped, QString(QChar(0xFFFE)));
    }
};

QTEST_MAIN(TestPenpoint)
#include "tst_penpoint.moc"
