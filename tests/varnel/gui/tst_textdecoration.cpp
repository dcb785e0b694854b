/*
 * Checks that text decorations keep their place in a document and stay cheap in large numbers. One
 * test builds decorations from out-of-range positions and edits in front of one; the other builds
 * two decorations per row of a long text. The helper laidOutRows() is read after the text is set
 * and again after the decorations exist, so a count above zero shows at which point rows were laid
 * out.
 */
#include "varnel/gui/textdecoration.h"

#include "varnel/gui/textdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace varnel;

namespace {

int laidOutRows(const QTextDocument &document)
{
    int count = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0;
    return count;
}

} // namespace

class TestTextDecoration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void range_isClampedAndFollowsEdits()
    {
        QTextDocument document(QStringLiteral("hello world"));
        QTextCharFormat format;
        format.setBackground(Qt::yellow);
        QTextDecoration decoration(&document, 6, 500, format);
        QCOMPARE(decoration.cursor.selectionStart(), 6);
        QCOMPARE(decoration.cursor.selectionEnd(), 11);

        // Three characters go in front, so the range moves from 6-11 to 9-14 and must still select
        // the same word.
        QTextCursor(&document).insertText(QStringLiteral(">> "));
        QCOMPARE(decoration.cursor.selectedText(), QStringLiteral("world"));
        QCOMPARE(decoration.format.background().color(), QColor(Qt::yellow));

        const QTextDecoration negative(&document, -4, 2, format);
        QCOMPARE(negative.cursor.selectionStart(), 0);
        QVERIFY(QTextDecoration().cursor.isNull());
        QVERIFY(QTextDecoration(nullptr, 0, 1, format).cursor.isNull());
        // A document without a layout is given none.
        QVERIFY(document.findChildren<QAbstractTextDocumentLayout *>().isEmpty());
    }

    // Thousands of decorations over a long text lay out none of its rows: only a
    // view needs their lines. A cursor moving up or down still keeps its column.
    void manyRows_areNotLaidOut()
    {
        QTextDocumentEx document;
        QStringList rows;
        for (int row = 0; row < 3000; ++row)
            rows << QStringLiteral("row %1 of a long text").arg(row);
        document.setPlainText(rows.join(u'\n'));
        QCOMPARE(laidOutRows(document), 0);

        QList<QTextDecoration> decorations;
        // Stops before the last row, which has no next row to reach into: 3000 rows give 2999
        // pairs.
        for (QTextBlock block = document.firstBlock(); block.next().isValid(); block = block.next()) {
            // A whole row, and a range from inside a row into the next.
            decorations << QTextDecoration(&document, block.position(), block.next().position(), {})
                        << QTextDecoration(&document, block.position() + 4, block.next().position() + 3, {});
        }
        QCOMPARE(laidOutRows(document), 0);

        const QTextBlock row = document.findBlockByNumber(1200);
        // With two decorations per row, the second one of row n is at index 2n + 1.
        const QTextCursor &cursor = decorations.at(2 * 1200 + 1).cursor;
        QCOMPARE(cursor.selectionStart(), row.position() + 4);
        QCOMPARE(cursor.selectionEnd(), row.next().position() + 3);
        // A copy is moved, so the cursor in the list stays as built. It starts at column 3 of row
        // 1201, and one step up must land on column 3 of row 1200.
        QTextCursor moved = cursor;
        moved.movePosition(QTextCursor::Up);
        QCOMPARE(moved.block().blockNumber(), 1200);
        QCOMPARE(moved.positionInBlock(), 3);
    }
};

QTEST_MAIN(TestTextDecoration)
#include "tst_textdecoration.moc"
