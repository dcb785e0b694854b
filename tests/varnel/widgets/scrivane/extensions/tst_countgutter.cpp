/*
 * Checks the editor panel that paints line numbers beside the text. Its width follows the number
 * of digits in the block count, and a change in that count makes it ask the layout for a new size.
 * Painting is checked twice, from recorded drawing calls (text, colour, weight, position) and
 * pixel by pixel against a reference image. Blocks are counted from 0 but painted from 1, so a
 * caret in block 8 makes number 9 bold. The last test confirms that a deactivated panel no longer
 * reacts to the editor.
 */
#include "varnel/widgets/scrivane/extensions/countgutter.h"

#include "margintesting.h"
#include "testlimits.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;
using namespace margintesting;

// Widths are computed from the editor's own font metrics and not written as pixel counts, so the
// tests hold for whatever font the platform supplies.
class TestCountgutter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void width_followsTheDigitCount_data()
    {
        // The block counts lie on both sides of each change of digit count: 9 and 10, 99 and 100.
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("digits");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("9") << 9 << 1;
        QTest::newRow("10") << 10 << 2;
        QTest::newRow("99") << 99 << 2;
        QTest::newRow("100") << 100 << 3;
    }

    void width_followsTheDigitCount()
    {
        QFETCH(int, blocks);
        QFETCH(int, digits);
        QScrivane editor;
        editor.setPlainText(numberedLines(blocks));
        // Guards the setup: a stray empty block at the end would turn 9 into 10 and shift the
        // expected width.
        QCOMPARE(editor.blockCount(), blocks);
        auto *panel = editor.extension<LineNumbersPanel>();
        QVERIFY(panel);
        // One average character width per digit plus two margins, so 100 blocks need three
        // character widths and the margins.
        QCOMPARE(panel->sizeHint().width(),
                 editor.fontMetrics().averageCharWidth() * digits + 2 * Q_MARGIN_MEDIUM);
        QCOMPARE(panel->sizeHint().height(), editor.viewport()->height());

        // A disabled panel asks for no width, which leaves its space to the text.
        panel->setEnabled(false);
        QCOMPARE(panel->sizeHint().width(), 0);
    }

    void blockCountChange_asksForTheSizeOnce()
    {
        QScrivane editor;
        editor.setPlainText(numberedLines(5));
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<LineNumbersPanel>();
        // Attached after the window is shown, so size requests made during the first layout are
        // not counted.
        QSignalSpy spy(panel, &QCodePanel::sizeHintChanged);

        QPenpoint cursor = editor.textCursor(QTextPoint {4, 6});
        // A letter changes the text but not the number of blocks, so no size request may follow.
        editor._control->insertText(QStringLiteral("a"), cursor);
        QCOMPARE(spy.count(), 0);
        editor._control->insertText(QStringLiteral("\n"), cursor);
        QCOMPARE(spy.count(), 1); // 5 to 6 blocks: same digits, asked all the same

        // 99 to 100 lines: the layout widens the panel by one character.
        editor.setPlainText(numberedLines(99));
        // The width with two digits, taken from the panel itself. The next check makes sure the
        // layout has already applied the size hint, otherwise the later difference would mean
        // nothing.
        const int narrow = panel->width();
        QCOMPARE(narrow, panel->sizeHint().width());
        // Drops the requests caused by replacing the text, so that just the coming line break is
        // counted.
        spy.clear();
        // Block 98 is the last of 99. Breaking it makes 100 blocks and takes the number from two
        // digits to three.
        cursor = editor.textCursor(QTextPoint {98, 0});
        editor._control->insertText(QStringLiteral("\n"), cursor);
        QCOMPARE(spy.count(), 1);
        // Checked straight after the insertion, without waiting for events, so the layout has to
        // widen the panel within the same call.
        QCOMPARE(panel->width(), narrow + editor.fontMetrics().averageCharWidth());
        QCOMPARE(editor._panelsLayoutManager->leftAreaPanels().indexOf(panel), 1); // inside the timestamps
    }

    void paint_numbersTheBlocksInView()
    {
        const auto owner = editorWithOnly<LineNumbersPanel>();
        QScrivane &editor = *owner;
        editor.setPlainText(numberedLines(10));
        QTextDocumentEx *document = editor.document();
        document->setBlockUserData(3, QStringLiteral("fold"), QFoldRegionPtr::create(5));
        document->foldRegion(3); // hides lines 5 to 8
        // Puts the caret just below the fold. The bold number must come from the block number, 8 +
        // 1 = 9, and not from the sixth place that line takes on screen... counting from the top
        // it is the fifth row.
        editor.setTextCursor(editor.textCursor(QTextPoint {8, 0}));
        editor.resize(400, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<LineNumbersPanel>();

        const Recording painted = record(panel);
        // The background has to be the first fill, since a later one would cover the numbers.
        QVERIFY(!painted.fills.isEmpty());
        QCOMPARE(painted.fills.first().color, QColor(editor.scheme().sideAreaBackgroundColor()));

        QStringList numbers;
        QStringList bold;
        const QList<QVisibleBlock> blocks = editor.visibleBlocks();
        for (const Text &text : painted.texts) {
            numbers << text.text;
            if (text.font.bold())
                bold << text.text;
            QColor expected(editor.scheme().sideAreaForegroundColor());
            expected.setAlphaF(0.6f);
            QCOMPARE(text.color, expected);
            // Level with its own block's first line.
            const auto row = std::find_if(blocks.begin(), blocks.end(), [&](const QVisibleBlock &entry) {
                return QString::number(entry.block.blockNumber() + 1) == text.text;
            });
            // Each painted number must belong to a block in view, so a number painted for a folded
            // line fails here.
            QVERIFY(row != blocks.end());
            // The baseline has to lie below the block's top and within one font height of it,
            // which ties the number to the first line even when a block wraps.
            QVERIFY(text.baseline.y() > row->top);
            QVERIFY(text.baseline.y() <= row->top + editor.fontMetrics().height());
            QVERIFY(text.baseline.x() < panel->width() - Q_MARGIN_MEDIUM);
        }
        QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "9", "10"}));
        QCOMPARE(bold, QStringList {"9"});

        // The caret moves: the panel repaints with the text, the bold number with it.
        PaintCounter paints(panel);
        editor.setTextCursor(editor.textCursor(QTextPoint {1, 0}));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, testlimits::waitMs);
        bold.clear();
        for (const Text &text : record(panel).texts) {
            if (text.font.bold())
                bold << text.text;
        }
        QCOMPARE(bold, QStringList {"2"});
    }

    // The numbers are placed by hand; they must land on the pixels of a number drawn
    // right-aligned and vertically centred in its box, whole or in part.
    void paint_samePixelsAsBoxedNumbers()
    {
        const auto owner = editorWithOnly<LineNumbersPanel>();
        QScrivane &editor = *owner;
        // With 120 lines the panel is three digits wide, so shorter numbers have to be shifted
        // right to end at the same edge.
        editor.setPlainText(numberedLines(120));
        editor.setTextCursor(editor.textCursor(QTextPoint {7, 0}));
        editor.resize(400, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<LineNumbersPanel>();

        QImage expected(panel->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(editor.scheme().sideAreaBackgroundColor()));
        {
            // The braces end the painter's life before the image is compared; an image should not
            // be read while a painter is still active on it.
            QPainter painter(&expected);
            QColor pen(editor.scheme().sideAreaForegroundColor());
            pen.setAlphaF(0.6f);
            painter.setPen(pen);
            QFont font = editor.font();
            for (const QVisibleBlock &entry : editor.visibleBlocks()) {
                const int number = entry.block.blockNumber() + 1;
                // The caret is in block 7, so number 8 is the bold one. The weight is set in every
                // pass because the same font object serves all numbers.
                font.setWeight(number == 8 ? QFont::Bold : QFont::Normal);
                painter.setFont(font);
                painter.drawText(
                    QRectF(0.0, entry.top, panel->width() - Q_MARGIN_MEDIUM, editor.fontMetrics().height()),
                    Qt::AlignRight | Qt::AlignVCenter, QString::number(number));
            }
        }
        // Image comparison also compares the pixel format, so the grabbed image is converted to
        // that of the reference first.
        const QImage whole = panel->grab().toImage().convertToFormat(expected.format());
        QCOMPARE(whole, expected);
        // A partial repaint leaves the rest as it was and paints its band the same.
        const QRect band(0, panel->height() / 3, panel->width(), panel->height() / 4);
        // The grabbed part has the size of the band and starts at its top, so it is compared with
        // the same cut-out of the reference. Numbers cut by the edge of the band must still match.
        const QImage part = panel->grab(band).toImage().convertToFormat(expected.format());
        QCOMPARE(part, expected.copy(band));
    }

    void deactivate_stopsFollowingTheEditor()
    {
        const auto owner = shownEditorWithOnly<LineNumbersPanel>(numberedLines(3));
        QScrivane &editor = *owner;
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        auto *panel = editor.extension<LineNumbersPanel>();
        panel->deactivate();
        // Adding a block would normally cause a size request and moving the caret a repaint, as
        // the tests above show. After deactivate() both counts have to stay at zero.
        const Reached reached = addBlockAndMoveCaret(editor, panel);
        QCOMPARE(reached.sizeRequests, 0);
        QCOMPARE(reached.paints, 0);
    }
};

// The panels and editors are widgets, so they need the application object that this main() creates
// before the tests run.
QTEST_MAIN(TestCountgutter)
#include "tst_countgutter.moc"
