/*
 * Drives a hex editor widget through its public calls, synthetic mouse and key events and grabbed
 * images, and checks signals, selection ranges, scroll ranges, painting, hit-testing, caret
 * blinking and drag auto-scroll. Many expectations rest on one layout counted in character cells:
 * the address from cell 0, hex digits from cell 10 and, at 16 bytes per row, characters from cell
 * 60. Pixel positions are derived from the measured line height and character width, so these
 * expectations hold for whatever font is found. The helpers at the top turn an editor's state into
 * images or strings that can be compared whole.
 */
#include "octavanetesting.h"

#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/letterform_setup.h"
#include "varnel/widgets/scrivane/octavane.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace varnel;
using namespace octavanetesting;

namespace {

using Range = std::optional<std::pair<qint64, qint64>>;

// Text and addresses drawn in a transparent colour, so that a cell's colour is its
// fill alone.
QCodeScheme cellScheme()
{
    // Alpha 0 hides the glyphs, which leaves three opaque colours to tell apart: white for the
    // background, green for the band on the cursor's row and red for selected cells.
    return QCodeScheme({.backgroundColor = QStringLiteral("#ffffff"),
                        .normalColor = QStringLiteral("#00000000"),
                        .caretLineColor = QStringLiteral("#00ff00"),
                        .matchedColor = QStringLiteral("#ff0000"),
                        .commentColor = QStringLiteral("#00000000")});
}

QImage render(QOctavane &editor)
{
    // grab() paints into a pixmap during the call, so the image shows the state as it is now and
    // no paint event has to be awaited first.
    return editor.viewport()->grab().toImage();
}

// The bounding box of the pixels that differ between two images of one size.
QRect difference(const QImage &a, const QImage &b)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the box is not
    // stretched to the origin. Identical images leave it null, which paintsTheCaret reads as no
    // caret drawn. The loops walk the size of a, so b must not be smaller.
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The viewport with the caret shown; a null image when the editor takes no focus.
QImage renderWithCaret(QOctavane &editor)
{
    editor.activateWindow();
    editor.setFocus();
    // Activation arrives through the event loop, so the wait has to process events before the
    // focus can be relied on. The null image on a timeout lets the caller fail with a clear check.
    if (!QTest::qWaitFor([&] { return editor.hasFocus(); }, testlimits::waitMs))
        return {};
    editor.clearFocus(); // a focus-in shows the caret at once, whatever the blink
    editor.setFocus();
    return render(editor);
}

// What the font decides in the layout: the scroll ranges, the rows in view and the
// cells, read back through hit-testing along a row and down a column.
QStringList layoutFigures(QOctavane &editor)
{
    // Every figure becomes text, so two editors can be compared with one QCOMPARE, and the entry
    // that differs names the part of the layout that is off.
    const QScrollBar *h = editor.horizontalScrollBar();
    const QScrollBar *v = editor.verticalScrollBar();
    const auto [first, last] = editor.visibleRowsRange();
    const QSize viewport = editor.viewport()->size();
    const auto bar = [](const QScrollBar *b) {
        return QStringLiteral("%1..%2 page %3 at %4")
            .arg(b->minimum())
            .arg(b->maximum())
            .arg(b->pageStep())
            .arg(b->value());
    };
    const auto hit = [&](int x, int y) {
        // The answer takes the scroll position into account, so two editors give equal figures
        // only when their scroll bars stand at the same values.
        const QHexPosition at = editor.cursorForPosition(QPoint(x, y));
        return QStringLiteral("%1.%2").arg(at.byte).arg(at.nibble);
    };
    QStringList across;
    // Steps of 3 pixels are narrower than the cell width of at least 4 that hitTest demands, so no
    // cell along the top row is stepped over.
    for (int x = 0; x < viewport.width(); x += 3)
        across << hit(x, 1);
    QStringList down;
    for (int y = 0; y < viewport.height(); y += 3)
        down << hit(viewport.width() / 3, y);
    return {QStringLiteral("viewport %1x%2").arg(viewport.width()).arg(viewport.height()),
            QStringLiteral("horizontal ") + bar(h),
            QStringLiteral("vertical ") + bar(v),
            QStringLiteral("rows %1..%2").arg(first).arg(last),
            QStringLiteral("across ") + across.join(u' '),
            QStringLiteral("down ") + down.join(u' ')};
}

// The timer that is not running after construction is the drag auto-scroll.
QTimer *autoScrollTimer(QOctavane &editor)
{
    // A timer running at 500 ms is skipped. A drag one row beyond the edge runs the auto-scroll
    // timer at 500 ms too, and then it would not be found here, so tests must fetch the pointer
    // before they start a drag.
    for (QTimer *timer : editor.findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
        if (timer->interval() != 500 || !timer->isActive())
            return timer;
    }
    return nullptr;
}

} // namespace

class TestOctavane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        QOctavane editor;
        QCOMPARE(editor.columnCount(), 16);
        QCOMPARE(editor.cursorWidth(), 2);
        QVERIFY(!editor.isReadOnly());
        QVERIFY(editor.scheme() == Q_CODE_LIGHT);
        // Without data the editor holds an empty array rather than null and still reports one row,
        // so the cursor at byte 0 has a row to stand on.
        QVERIFY(editor.bytes() && editor.bytes()->isEmpty());
        QCOMPARE(editor.rowCount(), 1);
        QCOMPARE(editor.cursorPos(), QHexPosition());
        QCOMPARE(editor.anchorPos(), QHexPosition());
        QVERIFY(!editor.hasSelection());
        QCOMPARE(editor.nibbleSelection(), Range());
        QCOMPARE(editor.byteSelection(), Range());
        QVERIFY(!editor.isNibbleSelected(0, 0) && !editor.isByteSelected(0));
        QCOMPARE(editor.focusPolicy(), Qt::StrongFocus);
        QVERIFY(editor.hasMouseTracking());
        QCOMPARE(editor.font().families(), Q_FONT_FAMILIES_MONOSPACE);
        // Evaluated from the left, so a missing timer fails the check instead of being
        // dereferenced.
        QVERIFY(autoScrollTimer(editor) && !autoScrollTimer(editor)->isActive());

        // The one row of an empty document fits into a viewport of three rows, which leaves
        // nothing to scroll.
        QVERIFY(showWithViewport(editor, 300, 3 * lineHeight(editor)));
        QCOMPARE(editor.verticalScrollBar()->maximum(), 0);

        editor.setCursorWidth(5);
        QCOMPARE(editor.cursorWidth(), 5);
        editor.setScheme(Q_CODE_DARK);
        QVERIFY(editor.scheme() == Q_CODE_DARK);
        editor.setReadOnly(true);
        QVERIFY(editor.isReadOnly());
    }

    // Each row gives an anchor and a cursor to start from, one move and the signals it must cause.
    // Together the rows pin the rule: the cursor signal comes when the cursor changes, the
    // selection signal when the anchor moves or when a selection appears or vanishes.
    void setCursorPosSignals_data()
    {
        QTest::addColumn<QHexPosition>("anchor");
        QTest::addColumn<QHexPosition>("cursor");
        QTest::addColumn<QHexPosition>("to");
        QTest::addColumn<bool>("keepAnchor");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QHexPosition>("newAnchor");

        const QStringList none;
        const QStringList both {QStringLiteral("cursor"), QStringLiteral("selection")};
        QTest::newRow("to itself") << QHexPosition {3, 0} << QHexPosition {3, 0} << QHexPosition {3, 0}
                                   << false << none << QHexPosition {3, 0};
        QTest::newRow("anchor follows a plain move")
            << QHexPosition {2, 0} << QHexPosition {2, 0} << QHexPosition {7, 2} << false << both
            << QHexPosition {7, 2};
        // The cursor is already at 5.1, so it emits nothing, but dropping the selection moves the
        // anchor from 1.0 to 5.1 and that alone is reported.
        QTest::newRow("onto the cursor, anchor elsewhere")
            << QHexPosition {1, 0} << QHexPosition {5, 1} << QHexPosition {5, 1} << false
            << QStringList {QStringLiteral("selection")} << QHexPosition {5, 1};
        QTest::newRow("a selection appears") << QHexPosition {3, 0} << QHexPosition {3, 0}
                                             << QHexPosition {3, 1} << true << both << QHexPosition {3, 0};
        // The anchor stays and a selection exists before and after, so listeners to the selection
        // signal hear nothing of the new extent and have to follow the cursor signal as well.
        QTest::newRow("a selection grows")
            << QHexPosition {3, 0} << QHexPosition {3, 1} << QHexPosition {4, 1} << true
            << QStringList {QStringLiteral("cursor")} << QHexPosition {3, 0};
        QTest::newRow("back onto the anchor") << QHexPosition {3, 0} << QHexPosition {4, 1}
                                              << QHexPosition {3, 0} << true << both << QHexPosition {3, 0};
        // Both positions name the same nibble offset, 4 * 2 + 2 = 10 and 5 * 2 + 0 = 10, yet they
        // are different cursor positions, so moving between them counts as a selection.
        QTest::newRow("boundary and next byte differ")
            << QHexPosition {4, 2} << QHexPosition {4, 2} << QHexPosition {5, 0} << true << both
            << QHexPosition {4, 2};
    }

    void setCursorPosSignals()
    {
        QFETCH(QHexPosition, anchor);
        QFETCH(QHexPosition, cursor);
        QFETCH(QHexPosition, to);
        QFETCH(bool, keepAnchor);
        QFETCH(QStringList, emitted);
        QFETCH(QHexPosition, newAnchor);

        QOctavane editor;
        // The first call moves anchor and cursor together and the second moves the cursor alone,
        // which builds any starting pair without touching private state.
        editor.setCursorPos(anchor.byte, anchor.nibble);
        editor.setCursorPos(cursor.byte, cursor.nibble, true);
        // Created after the setup moves, so that only the signals of the call under test are
        // recorded.
        SignalLog log(&editor);
        editor.setCursorPos(to.byte, to.nibble, keepAnchor);
        QCOMPARE(log, emitted);
        QCOMPARE(editor.cursorPos(), to);
        QCOMPARE(editor.anchorPos(), newAnchor);
        // A selection exists as soon as the two positions differ, even if no nibble lies between
        // them.
        QCOMPARE(editor.hasSelection(), to != newAnchor);
    }

    // Nibble ranges exclude their end while byte ranges include it. From 3.0 to 4.1 the nibbles
    // are 6 up to but not including 9, and the bytes run from 6 / 2 = 3 to (9 - 1) / 2 = 4.
    void selectionQueries_data()
    {
        QTest::addColumn<QHexPosition>("anchor");
        QTest::addColumn<QHexPosition>("cursor");
        QTest::addColumn<Range>("nibbles");
        QTest::addColumn<Range>("bytes");
        QTest::addColumn<QString>("selectedNibbles"); // one character per nibble of bytes 0 to 7

        QTest::newRow("high nibble") << QHexPosition {3, 0} << QHexPosition {3, 1} << Range({6, 7})
                                     << Range({3, 3}) << QStringLiteral("......x.........");
        QTest::newRow("over a byte boundary") << QHexPosition {3, 0} << QHexPosition {4, 1} << Range({6, 9})
                                              << Range({3, 4}) << QStringLiteral("......xxx.......");
        // The anchor at 6.2 is offset 14 and the cursor at 2.0 is offset 4. The range comes back
        // in ascending order, the same as in the next row where the two are swapped.
        QTest::newRow("cursor before the anchor")
            << QHexPosition {6, 2} << QHexPosition {2, 0} << Range({4, 14}) << Range({2, 6})
            << QStringLiteral("....xxxxxxxxxx..");
        QTest::newRow("anchor before the cursor")
            << QHexPosition {2, 0} << QHexPosition {6, 2} << Range({4, 14}) << Range({2, 6})
            << QStringLiteral("....xxxxxxxxxx..");
        // Both ends are offset 10, so the nibble range is empty. The byte range becomes 10 / 2 = 5
        // to (10 - 1) / 2 = 4, and a last byte below the first is how an empty range looks to a
        // caller.
        QTest::newRow("empty range") << QHexPosition {4, 2} << QHexPosition {5, 0} << Range({10, 10})
                                     << Range({5, 4}) << QStringLiteral("................");
        QTest::newRow("low nibble of byte 0") << QHexPosition {0, 1} << QHexPosition {1, 0} << Range({1, 2})
                                              << Range({0, 0}) << QStringLiteral(".x..............");
    }

    void selectionQueries()
    {
        QFETCH(QHexPosition, anchor);
        QFETCH(QHexPosition, cursor);
        QFETCH(Range, nibbles);
        QFETCH(Range, bytes);
        QFETCH(QString, selectedNibbles);

        QOctavane editor;
        editor.setCursorPos(anchor.byte, anchor.nibble);
        editor.setCursorPos(cursor.byte, cursor.nibble, true);
        QVERIFY(editor.hasSelection());
        QCOMPARE(editor.nibbleSelection(), nibbles);
        QCOMPARE(editor.byteSelection(), bytes);
        // Character i stands for nibble i % 2 of byte i / 2, so the 16 characters cover bytes 0 to
        // 7.
        for (int i = 0; i < selectedNibbles.size(); ++i) {
            const bool selected = selectedNibbles.at(i) == QLatin1Char('x');
            QCOMPARE(editor.isNibbleSelected(i / 2, i % 2), selected);
            if (i % 2 == 1) {
                // Checked at the low nibble, when both characters of the byte are at hand. One
                // selected nibble is enough for the byte: in the "high nibble" row only character
                // 6 is set, and byte 3 counts as selected.
                const bool byteSelected = selected || selectedNibbles.at(i - 1) == QLatin1Char('x');
                QCOMPARE(editor.isByteSelected(i / 2), byteSelected);
            }
        }
    }

    // Positions are stored as given and looked at only when a selection is turned into a range, so
    // a bad one surfaces in the query and not in the setter.
    void selectionQueriesRefuseBadPositions()
    {
        QOctavane editor;
        // Nibble 2 is a valid place for the cursor, the boundary after a byte, but no digit that
        // could be selected.
        QVERIFY_THROWS_EXCEPTION(AssertionError, editor.isNibbleSelected(0, 2));
        editor.setCursorPos(-1, 0, true); // stored unchecked
        QCOMPARE(editor.cursorPos(), (QHexPosition {-1, 0}));
        QVERIFY_THROWS_EXCEPTION(AssertionError, editor.nibbleSelection());
        editor.setCursorPos(2, 3);
        QVERIFY(!editor.hasSelection());
        QCOMPARE(editor.nibbleSelection(), Range()); // no selection: no check
        // The anchor is still the bad 2.3 from the call above. Moving only the cursor creates a
        // selection, and now the query has to check both ends.
        editor.setCursorPos(2, 0, true);
        QVERIFY_THROWS_EXCEPTION(AssertionError, editor.byteSelection());
        // Painting such a state must not throw.
        editor.resize(300, 100);
        editor.show();
        // The grab forces a paint while the selection still has its bad anchor.
        QVERIFY(!render(editor).isNull());
    }

    // The row count is the size divided by the columns, rounded up, and at least 1: 17 bytes at 8
    // per row fill two rows and start a third, while 16 bytes at 16 per row must not open an empty
    // second one.
    void rowCount_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qint64>("rows");
        QTest::newRow("empty") << 0 << 16 << qint64(1);
        QTest::newRow("one full row") << 16 << 16 << qint64(1);
        QTest::newRow("one byte more") << 17 << 16 << qint64(2);
        QTest::newRow("8 per row") << 17 << 8 << qint64(3);
        QTest::newRow("64 per row") << 1000 << 64 << qint64(16);
    }

    void rowCount()
    {
        QFETCH(int, size);
        QFETCH(int, columns);
        QFETCH(qint64, rows);
        QOctavane editor;
        editor.setColumnCount(columns);
        editor.setBytes(counting(size));
        QCOMPARE(editor.rowCount(), rows);
    }

    void scrollRanges()
    {
        QOctavane editor;
        const int lh = lineHeight(editor);
        const int cw = charWidth(editor);
        editor.setBytes(counting(100 * 16));
        // The extra half row separates the two ways of counting: the page and the scroll range use
        // the 10 whole rows, the visible range also takes in the row that is cut off.
        QVERIFY(showWithViewport(editor, 400, 10 * lh + lh / 2));
        QScrollBar *v = editor.verticalScrollBar();
        QCOMPARE(v->minimum(), 0);
        // 100 rows less the 10 whole ones in view.
        QCOMPARE(v->maximum(), 90);
        QCOMPARE(v->pageStep(), 10);
        QCOMPARE(editor.visibleRowsRange(), (std::pair<qint64, qint64>(0, 10)));
        v->setValue(90);
        // At the end the range stops at the last existing row, 99, although the half row below it
        // is still in the viewport.
        QCOMPARE(editor.visibleRowsRange(), (std::pair<qint64, qint64>(90, 99)));

        // Address 10 cells, hex area 48, gap 2, characters 16, margin 2.
        QScrollBar *h = editor.horizontalScrollBar();
        // The parts add up to 10 + 48 + 2 + 16 + 2 = 78 cells. The hex area is 48 wide because 16
        // bytes take three cells each, one more is the gap in the middle, and the last byte has no
        // blank after it.
        QCOMPARE(h->maximum(), std::max(0, 78 * cw - 400));
        QCOMPARE(h->pageStep(), 400);
        QVERIFY(showWithViewport(editor, 80 * cw, 10 * lh));
        QCOMPARE(h->maximum(), 0);

        // Lower than one row: no page, and nothing to paint at the end.
        QVERIFY(showWithViewport(editor, 400, lh - 1));
        QCOMPARE(v->pageStep(), 0);
        // With no whole row in view nothing is taken off the 100 rows, so the bar can reach 100,
        // one past the last row 99.
        QCOMPARE(v->maximum(), 100);
        v->setValue(100);
        const auto [first, last] = editor.visibleRowsRange();
        // A first row above the last means that there is no row to paint; loops over the range
        // must cope with that.
        QVERIFY(first > last);
        editor.setScheme(cellScheme());
        const QImage image = render(editor);
        // Neither the band nor a cell may reach the middle of the view when no row is left, hence
        // plain background.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
    }

    void setBytes()
    {
        QOctavane editor;
        const int lh = lineHeight(editor);
        QVERIFY(showWithViewport(editor, 400, 10 * lh));
        auto host = counting(300 * 16);
        editor.setBytes(host);
        QCOMPARE(editor.bytes(), host); // the host's own array, no copy
        // The scroll value and the selection are set up before the log starts, so that the swap of
        // the data has something to reset and something to keep.
        editor.verticalScrollBar()->setValue(50);
        editor.setCursorPos(40, 1);
        editor.setCursorPos(60, 2, true);

        SignalLog log(&editor);
        editor.setBytes(counting(200 * 16));
        // Replacing the data sends cursor and anchor back to 0.0, and each signal comes once for
        // both changes together.
        QCOMPARE(log, (QStringList {QStringLiteral("cursor"), QStringLiteral("selection")}));
        QCOMPARE(editor.cursorPos(), QHexPosition());
        QCOMPARE(editor.anchorPos(), QHexPosition());
        QCOMPARE(editor.verticalScrollBar()->value(), 50); // not scrolled to the cursor

        editor.setBytes(counting(20 * 16));
        // 20 rows less the 10 in view. The old value 50 lies outside the new range and has to come
        // down to 10.
        QCOMPARE(editor.verticalScrollBar()->maximum(), 10);
        QCOMPARE(editor.verticalScrollBar()->value(), 10); // clamped

        const auto kept = editor.bytes();
        // The refusal must come before anything is replaced, so the former array is still in place
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(TypeError, editor.setBytes(nullptr));
        QCOMPARE(editor.bytes(), kept);
    }

    void setColumnCount()
    {
        QOctavane editor;
        QVERIFY(showWithViewport(editor, 400, 5 * lineHeight(editor)));
        editor.setBytes(counting(100));
        // A refused count throws and leaves the old one in force. 8, 16, 32 and 64 are the counts
        // this document sets successfully.
        for (int refused : {12, 0, -16, 128}) {
            QVERIFY_THROWS_EXCEPTION(AssertionError, editor.setColumnCount(refused));
            QCOMPARE(editor.columnCount(), 16);
        }
        editor.setCursorPos(40, 1);
        editor.setColumnCount(8);
        QCOMPARE(editor.columnCount(), 8);
        // 100 bytes at 8 per row are 12 full rows and a started one, and 5 of the 13 fit into the
        // view.
        QCOMPARE(editor.rowCount(), 13);
        QCOMPARE(editor.verticalScrollBar()->maximum(), 13 - 5);
        // The cursor is kept as a byte and a nibble and not as a row and a column, so it stays on
        // byte 40 while that byte moves from row 2 to row 5.
        QCOMPARE(editor.cursorPos(), (QHexPosition {40, 1}));
        editor.setColumnCount(64);
        // Two rows fit into the five in view, so the scroll range has to collapse to nothing
        // again.
        QCOMPARE(editor.rowCount(), 2);
        QCOMPARE(editor.verticalScrollBar()->maximum(), 0);
    }

    void ensureCursorVisible_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<int>("value");
        // Row 31 has to become the last of the 20 whole rows: 31 - 20 + 1 = 12.
        QTest::newRow("below the last row") << qint64(31) << 12;
        // A row above the view becomes its first row, so the value is the row itself.
        QTest::newRow("above the first row") << qint64(5) << 5;
        QTest::newRow("in view") << qint64(25) << 10;
        // Row 30 is only half visible at the lower edge but counts as in view, so the view stays
        // where it is.
        QTest::newRow("the last painted row") << qint64(30) << 10;
    }

    // Movement keys keep the cursor's row in view; a move inside the row shows it.
    void ensureCursorVisible()
    {
        QFETCH(qint64, row);
        QFETCH(int, value);
        QOctavane editor;
        const int lh = lineHeight(editor);
        // 100 rows against a view of 20 and a half leave room to scroll both ways from 10.
        editor.setBytes(counting(100 * 16));
        QVERIFY(showWithViewport(editor, 400, 20 * lh + lh / 2));
        editor.verticalScrollBar()->setValue(10);
        QCOMPARE(editor.visibleRowsRange(), (std::pair<qint64, qint64>(10, 30)));
        editor.setCursorPos(row * 16 + 3, 1);
        QCOMPARE(editor.verticalScrollBar()->value(), 10); // setCursorPos never scrolls
        // From the low nibble the key goes to the high one of the same byte, so the row that
        // decides the scrolling is still the one from the data table.
        pressKey(editor, Qt::Key_Left);
        QCOMPARE(editor.cursorPos(), (QHexPosition {row * 16 + 3, 0}));
        QCOMPARE(editor.verticalScrollBar()->value(), value);
    }

    // The texts are computed while the table is built, and the test itself only compares them.
    void formatting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address of row 1") << hexAddressText(16, 8) << QStringLiteral("00000010");
        QTest::newRow("address in upper case") << hexAddressText(0xABCDEF, 8) << QStringLiteral("00ABCDEF");
        // 4294967296 is 0x100000000 and needs nine digits. The width of 8 is a minimum, so the
        // address grows instead of losing its leading digit.
        QTest::newRow("address never cut") << hexAddressText(4294967296LL, 8) << QStringLiteral("100000000");
        QTest::newRow("byte 10") << hexByteText(10) << QStringLiteral("0A");
        QTest::newRow("byte 255") << hexByteText(255) << QStringLiteral("FF");
        QTest::newRow("byte 0") << hexByteText(0) << QStringLiteral("00");
        // Where char is signed this value is -84, and the conversion to quint8 turns it back into
        // 172, or AC. Without it a negative number would reach the formatter.
        QTest::newRow("byte 0xAC") << hexByteText(quint8(char(0xAC))) << QStringLiteral("AC");
        // Codes 32 to 126 are shown as themselves and the rest as a dot. The rows test both
        // borders from either side: 31 and 32, 126 and 127.
        QTest::newRow("blank") << QString(hexAsciiChar(32)) << QStringLiteral(" ");
        QTest::newRow("tilde") << QString(hexAsciiChar(126)) << QStringLiteral("~");
        QTest::newRow("letter") << QString(hexAsciiChar(65)) << QStringLiteral("A");
        QTest::newRow("31") << QString(hexAsciiChar(31)) << QStringLiteral(".");
        QTest::newRow("127") << QString(hexAsciiChar(127)) << QStringLiteral(".");
        QTest::newRow("128") << QString(hexAsciiChar(128)) << QStringLiteral(".");
        QTest::newRow("255") << QString(hexAsciiChar(255)) << QStringLiteral(".");
    }

    void formatting()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Selection cells, sampled at their centres: digits of selected nibbles in the
    // hex area, bytes with a selected nibble in the character area, never a blank.
    void paintsSelectionCells()
    {
        QOctavane editor;
        const int cw = charWidth(editor);
        const int lh = lineHeight(editor);
        editor.setScheme(cellScheme());
        editor.setBytes(counting(20)); // a partial second row
        QVERIFY(showWithViewport(editor, 80 * cw, 4 * lh));
        // Offsets 3 * 2 + 1 = 7 and 5 * 2 + 1 = 11, end excluded: the low digit of byte 3, both
        // digits of byte 4 and the high digit of byte 5.
        editor.setCursorPos(3, 1);
        editor.setCursorPos(5, 1, true); // nibbles 7 to 11

        const QColor background(Qt::white), band(Qt::green), matched(Qt::red);
        QImage image = render(editor);
        // Captures the image by reference, so after each new render the same lambda reads the new
        // picture.
        const auto at
            = [&](int cell, int row) { return image.pixelColor(cell * cw + cw / 2, row * lh + lh / 2); };
        for (int c = 0; c < 16; ++c) {
            // Each byte takes three cells, high digit, low digit and blank, and from byte 8 on the
            // group gap shifts it by one more: byte 4 starts at cell 22, byte 8 at cell 35.
            const int high = 10 + 3 * c + (c >= 8 ? 1 : 0);
            QCOMPARE(at(high, 0), (c == 4 || c == 5) ? matched : band);
            QCOMPARE(at(high + 1, 0), (c == 3 || c == 4) ? matched : band);
            // The blank keeps the band's colour even between two selected bytes, such as cell 24
            // between bytes 4 and 5.
            QCOMPARE(at(high + 2, 0), band);
            // The character area has one cell per byte, so a half-selected byte is filled
            // completely, which is why bytes 3 and 5 count here as well as 4.
            QCOMPARE(at(60 + c, 0), (c >= 3 && c <= 5) ? matched : band);
        }
        QCOMPARE(at(34, 0), band); // the group gap
        QCOMPARE(at(5, 1), background); // row 1 does not hold the cursor

        // A selection running past the data fills only the cells of existing bytes,
        // and no row is painted past the last one.
        editor.setCursorPos(17, 0);
        // The cursor lands on byte 40, row 2, beyond the 20 bytes. Row 1 therefore has no band,
        // and its cells after byte 19 show the plain background.
        editor.setCursorPos(40, 0, true);
        image = render(editor);
        QCOMPARE(at(10 + 3 * 1, 1), matched);
        QCOMPARE(at(60 + 3, 1), matched);
        QCOMPARE(at(10 + 3 * 4, 1), background);
        QCOMPARE(at(60 + 4, 1), background);
        QCOMPARE(at(10 + 3 * 4, 2), background);

        // Scrolled sideways, the cells move and the band still starts at the left edge.
        editor.setCursorPos(40, 0);
        editor.setCursorPos(17, 0, true);
        // 78 cells of content in a view of 70 leave 8 to scroll, enough for the 5 used here.
        QVERIFY(showWithViewport(editor, 70 * cw, 4 * lh));
        editor.horizontalScrollBar()->setValue(5 * cw);
        QCOMPARE(editor.horizontalScrollBar()->value(), 5 * cw);
        image = render(editor);
        // A cell of the content appears 5 cells further left in the image, so the expected cell
        // number is reduced by 5.
        QCOMPARE(at(10 + 3 * 1 - 5, 1), matched);
        QCOMPARE(at(60 + 3 - 5, 1), matched);
        QCOMPARE(image.pixelColor(0, lh + lh / 2), band);
    }

    void paintsTheCaret_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QHexPosition>("cursor");
        QTest::addColumn<int>("cell"); // left edge of the bar; -1 for no bar
        QTest::addColumn<int>("row");
        QTest::newRow("empty document, nibble 1") << 0 << QHexPosition {0, 1} << 11 << 0;
        // Byte 15 starts at 10 + 45 + 1 = 56, and the boundary after its two digits is cell 58,
        // the right edge of the hex area.
        QTest::newRow("boundary after byte 15") << 32 << QHexPosition {15, 2} << 10 + 45 + 1 + 2 << 0;
        QTest::newRow("low nibble in row 1") << 32 << QHexPosition {17, 1} << 10 + 3 + 1 << 1;
        // Byte 40 does not exist, so the bar stands on the high digit of the last one, byte 31, in
        // column 15 of row 1. The stored position is not what is drawn.
        QTest::newRow("past the data: on the last byte") << 32 << QHexPosition {40, 0} << 10 + 45 + 1 << 1;
        // Row 30 lies far below the four rows in view, and the bar must vanish rather than be
        // drawn at an edge.
        QTest::newRow("row out of view") << 16 * 50 << QHexPosition {16 * 30, 0} << -1 << 0;
    }

    // Only the caret differs between a focused and an unfocused paint.
    void paintsTheCaret()
    {
        QFETCH(int, size);
        QFETCH(QHexPosition, cursor);
        QFETCH(int, cell);
        QFETCH(int, row);

        QOctavane editor;
        const int cw = charWidth(editor);
        const int lh = lineHeight(editor);
        // The caret is as high as the font, which may be less than the line height, so both are
        // needed to find its place in the row.
        const int fh = editor.fontMetrics().height();
        editor.setBytes(counting(size));
        QVERIFY(showWithViewport(editor, 80 * cw, 4 * lh));
        editor.setCursorPos(cursor.byte, cursor.nibble);
        editor.activateWindow();
        editor.setFocus();
        // The event loop has to deliver the activation first; without the focus both images would
        // be equal and the comparison would say nothing.
        QTRY_VERIFY_WITH_TIMEOUT(editor.hasFocus(), testlimits::waitMs);
        editor.clearFocus(); // a focus-in shows the caret at once, whatever the blink
        editor.setFocus();
        const QImage focused = render(editor);
        editor.clearFocus();
        const QImage unfocused = render(editor);
        // Everything but the bar is equal in both images, so the box of the differing pixels is
        // the bar itself, with no need to know its colour.
        const QRect bar = difference(focused, unfocused);
        // The bar is 2 pixels wide, the default cursor width, starts at the left edge of its cell
        // and is centred vertically in the line.
        if (cell < 0)
            QVERIFY(bar.isNull());
        else
            QCOMPARE(bar, QRect(cell * cw, row * lh + (lh - fh) / 2, 2, fh));
    }

    void caretBlinks()
    {
        QOctavane editor;
        editor.setBytes(counting(16));
        QVERIFY(showWithViewport(editor, 300, 3 * lineHeight(editor)));
        editor.activateWindow();
        editor.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(editor.hasFocus(), testlimits::waitMs);
        editor.clearFocus();
        // Without the focus no caret is drawn, so this image stands for the hidden phase of the
        // blink.
        const QImage hidden = render(editor);
        editor.setFocus();
        // The caret has to show at once, before the event loop runs again.
        QVERIFY(render(editor) != hidden);
        // One full cycle is awaited, first gone and then back. Each attempt renders anew and the
        // wait lets timers run, so no fixed blink time is assumed.
        QTRY_VERIFY_WITH_TIMEOUT(render(editor) == hidden, testlimits::waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(render(editor) != hidden, testlimits::waitMs);
    }

    // Cells are those of the content, 80 of which fit into the view. Nibble 2 in an answer is the
    // boundary after a byte, which clicks on the blank and to the right of the hex digits give.
    void hitTest_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("offset"); // pixels into the cell: 0, 1 (left half) or 2 (its last pixel)
        QTest::addColumn<int>("row"); // -1: above the viewport; 99: far below
        QTest::addColumn<QHexPosition>("expected");

        QTest::newRow("address column") << 32 << 3 << 0 << 0 << QHexPosition {0, 0};
        QTest::newRow("address column, row 1") << 32 << 0 << 0 << 1 << QHexPosition {16, 0};
        QTest::newRow("character area") << 32 << 62 << 0 << 0 << QHexPosition {15, 2};
        QTest::newRow("margin after the characters") << 32 << 77 << 0 << 1 << QHexPosition {31, 2};
        QTest::newRow("high digit") << 32 << 19 << 1 << 0 << QHexPosition {3, 0};
        QTest::newRow("low digit") << 32 << 20 << 2 << 0 << QHexPosition {3, 1};
        QTest::newRow("blank after a byte") << 32 << 21 << 0 << 0 << QHexPosition {3, 2};
        // Cell 34 lies between bytes 7 and 8. Its halves go to different neighbours, the left one
        // to the end of byte 7 and the right one to the start of byte 8.
        QTest::newRow("gap, left half") << 32 << 34 << 1 << 0 << QHexPosition {7, 2};
        QTest::newRow("gap, right half") << 32 << 34 << 2 << 0 << QHexPosition {8, 0};
        QTest::newRow("right edge of the hex area") << 32 << 58 << 0 << 0 << QHexPosition {15, 2};
        // Clamped to the last row while the column is kept: cell 19 is column 3, so the answer is
        // 16 + 3 = 19.
        QTest::newRow("below the last row") << 32 << 19 << 1 << 99 << QHexPosition {19, 0};
        QTest::newRow("above the viewport") << 32 << 19 << 1 << -1 << QHexPosition {3, 0};
        // Cell 42 is the low digit of column 10, which has no byte in a row of 5. The byte falls
        // back to the last one, 4, and the nibble that was hit is kept.
        QTest::newRow("short row: empty column") << 5 << 11 + 3 * 10 + 1 << 1 << 0 << QHexPosition {4, 1};
        // On a full row this spot gives 8.0. The byte is pulled back to 4 and the nibble 0 stays.
        QTest::newRow("short row: gap") << 5 << 34 << 2 << 0 << QHexPosition {4, 0};
        QTest::newRow("short row: characters") << 5 << 61 << 0 << 0 << QHexPosition {4, 2};
        QTest::newRow("empty: address") << 0 << 2 << 0 << 0 << QHexPosition {0, 0};
        QTest::newRow("empty: characters") << 0 << 60 << 0 << 0 << QHexPosition {0, 2};
        // With no data at all each column answers with byte 0, but the digit or blank that was hit
        // still decides the nibble; cells 16 to 18 are column 2.
        QTest::newRow("empty: high digit") << 0 << 16 << 1 << 0 << QHexPosition {0, 0};
        QTest::newRow("empty: low digit") << 0 << 17 << 1 << 0 << QHexPosition {0, 1};
        QTest::newRow("empty: blank") << 0 << 18 << 1 << 0 << QHexPosition {0, 2};
    }

    void hitTest()
    {
        QFETCH(int, size);
        QFETCH(int, cell);
        QFETCH(int, offset);
        QFETCH(int, row);
        QFETCH(QHexPosition, expected);

        QOctavane editor;
        const int cw = charWidth(editor);
        const int lh = lineHeight(editor);
        // Keeps the sampled pixels of a cell apart: with a width of 4 they are 0, 1 and 3, so the
        // two halves of the gap are really told apart.
        QVERIFY(cw >= 4);
        editor.setBytes(counting(size));
        QVERIFY(showWithViewport(editor, 80 * cw, 4 * lh));
        // The offset is a code and not a distance, because the middle and the last pixel depend on
        // the font's width.
        const int x = cell * cw + (offset == 0 ? 0 : offset == 1 ? (cw - 1) / 2 : cw - 1);
        // A row of 99 becomes ten line heights, below both the view of four rows and the data.
        const int y = row < 0 ? -30 : row == 99 ? 10 * lh : row * lh + lh / 2;
        QCOMPARE(editor.cursorForPosition(QPoint(x, y)), expected);

        // Scrolled sideways, the same content position gives the same answer.
        if (cell >= 3) {
            // Cells 0 to 2 would be pushed off the left edge and are left out. In the narrower
            // view cell 77 comes to lie at 74, beyond the right edge, and must still be answered
            // in the same way.
            QVERIFY(showWithViewport(editor, 70 * cw, 4 * lh));
            editor.horizontalScrollBar()->setValue(3 * cw);
            QCOMPARE(editor.horizontalScrollBar()->value(), 3 * cw);
            QCOMPARE(editor.cursorForPosition(QPoint(x - 3 * cw, y)), expected);
        }
    }

    // 32 bytes per row: group gaps after bytes 7, 15 and 23, none after byte 31.
    void wideRowsLayout()
    {
        // The extra gaps give the hex area 32 * 3 - 1 + 3 = 98 cells, so it ends at cell 108 and
        // the characters start at 110.
        QOctavane editor;
        const int cw = charWidth(editor);
        const int lh = lineHeight(editor);
        editor.setColumnCount(32);
        editor.setBytes(counting(64));
        editor.setScheme(cellScheme());
        QVERIFY(showWithViewport(editor, 150 * cw, 4 * lh));
        const auto hit = [&](int cell, int pixel) {
            // One pixel below the first line, so row 1 is hit and its bytes start at 32.
            return editor.cursorForPosition(QPoint(cell * cw + pixel, lh + 1));
        };
        // Cell 84 is the third gap, between columns 23 and 24. Two gaps precede it, hence the 2,
        // and again its halves belong to different bytes.
        QCOMPARE(hit(10 + 24 * 3 + 2, 0), (QHexPosition {32 + 23, 2}));
        QCOMPARE(hit(10 + 24 * 3 + 2, cw - 1), (QHexPosition {32 + 24, 0}));
        // Column 31 has three gaps before it. A fourth one after it would move the right edge
        // checked in the next line.
        QCOMPARE(hit(10 + 31 * 3 + 3, 0), (QHexPosition {32 + 31, 0}));
        QCOMPARE(hit(10 + 98, 0), (QHexPosition {32 + 31, 2})); // the hex area's right edge
        QCOMPARE(hit(10 + 98 + 1, 0), (QHexPosition {32 + 31, 2}));

        editor.setCursorPos(32 + 31, 0);
        editor.setCursorPos(32 + 31, 1, true);
        const QImage image = render(editor);
        // The high digit of byte 63 is at cell 106 and its character at 141; both must be filled
        // for a selection of this one nibble.
        QCOMPARE(image.pixelColor((10 + 31 * 3 + 3) * cw + cw / 2, lh + lh / 2), QColor(Qt::red));
        QCOMPARE(image.pixelColor((10 + 98 + 2 + 31) * cw + cw / 2, lh + lh / 2), QColor(Qt::red));
        // The whole row is 10 + 98 + 2 + 32 + 2 = 144 cells wide and fits into 150, so the
        // expected range is 0.
        QCOMPARE(editor.horizontalScrollBar()->maximum(),
                 std::max(0, (10 + 98 + 2 + 32 + 2) * cw - 150 * cw));
    }

    // The new font can come from the editor itself, from its parent or from a style sheet, and
    // each way has to lead to the same new layout.
    void fontChangeWhileShown_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("setFont, larger") << "setFont" << 16;
        QTest::newRow("setFont, smaller") << "setFont" << 6;
        QTest::newRow("the parent's font, larger") << "parent" << 16;
        QTest::newRow("the parent's font, smaller") << "parent" << 6;
        QTest::newRow("a style sheet's font") << "styleSheet" << 16;
    }

    // A font that arrives while the editor is shown lays it out as an editor built
    // with that font: the same cells, scroll ranges, rows in view and image.
    void fontChangeWhileShown()
    {
        QFETCH(QString, source);
        QFETCH(int, pointSize);
        // Style sheet selectors write the :: of a namespace as two hyphens.
        const QString sheet = source == QLatin1String("styleSheet")
            ? QStringLiteral("varnel--QOctavane { font-size: %1pt; }").arg(pointSize)
            : QString();
        const auto show = [](QWidget &holder, QOctavane *editor) {
            editor->setBytes(counting(16 * 300));
            editor->setGeometry(0, 0, 520, 260);
            // Rows 45 and 46 lie a little below the row 40 that is scrolled to, which brings the
            // selection and the caret into the compared images.
            editor->setCursorPos(45 * 16 + 3, 1);
            editor->setCursorPos(46 * 16 + 9, 0, true);
            holder.resize(540, 280);
            holder.show();
            return QTest::qWaitForWindowExposed(&holder, testlimits::waitMs);
        };

        QWidget liveHolder;
        auto *live = new QOctavane(&liveHolder);
        QVERIFY(show(liveHolder, live));
        live->verticalScrollBar()->setValue(40);
        // Parks the view at the old font's right end. A smaller font has a shorter range, so the
        // value has to be brought back into it when the font changes.
        live->horizontalScrollBar()->setValue(live->horizontalScrollBar()->maximum());
        if (source == QLatin1String("setFont")) {
            QFont font = live->font();
            font.setPointSize(pointSize);
            live->setFont(font);
        } else if (source == QLatin1String("parent")) {
            QFont font = liveHolder.font();
            font.setPointSize(pointSize);
            liveHolder.setFont(font);
        } else {
            live->setStyleSheet(sheet);
        }

        QWidget freshHolder;
        QFont font = freshHolder.font();
        font.setPointSize(pointSize);
        // The holder gets the size before the editor is created, so the editor inherits it from
        // the start and never has to adapt while it is shown.
        freshHolder.setFont(font);
        auto *fresh = new QOctavane(&freshHolder);
        fresh->setStyleSheet(sheet);
        QVERIFY(show(freshHolder, fresh));
        // Copied only after both are laid out. A scroll bar clamps what it is given to its own
        // range, so a live value outside the right range shows up as a difference.
        fresh->verticalScrollBar()->setValue(live->verticalScrollBar()->value());
        fresh->horizontalScrollBar()->setValue(live->horizontalScrollBar()->value());

        QCOMPARE(live->font().key(), fresh->font().key());
        // The first row in view must survive the change: the value counts rows, not pixels.
        QCOMPARE(live->verticalScrollBar()->value(), 40);
        QCOMPARE(layoutFigures(*live), layoutFigures(*fresh));
        const QImage liveCaret = renderWithCaret(*live);
        // Null means that the editor never got the focus; two such images would compare as equal
        // and prove nothing.
        QVERIFY(!liveCaret.isNull());
        live->clearFocus();
        const QImage liveImage = render(*live);
        // Shows that the caret really is in view, since otherwise the comparison of the caret
        // images would add nothing to the plain one.
        QVERIFY(liveCaret != liveImage);
        QCOMPARE(renderWithCaret(*fresh), liveCaret);
        fresh->clearFocus();
        QCOMPARE(render(*fresh), liveImage);
    }

    void mouseSelects()
    {
        QOctavane editor;
        const int cw = charWidth(editor);
        const int lh = lineHeight(editor);
        editor.setBytes(counting(64));
        QVERIFY(showWithViewport(editor, 80 * cw, 4 * lh));
        const auto cellOf = [&](int byte, int nibble) {
            // The division by 8 adds the group gap from column 8 on: byte 5, nibble 1 gives cell
            // 10 + 15 + 0 + 1 = 26. The extra pixel keeps the point inside the cell.
            return QPoint((10 + 3 * (byte % 16) + (byte % 16) / 8 + nibble) * cw + 1, (byte / 16) * lh + 1);
        };

        SignalLog log(&editor);
        sendMouse(editor, QEvent::MouseButtonPress, cellOf(5, 1), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(editor.cursorPos(), (QHexPosition {5, 1}));
        QCOMPARE(editor.anchorPos(), (QHexPosition {5, 1}));
        // A move event carries no button of its own; the held button is in the last argument, and
        // that is what makes it a drag.
        sendMouse(editor, QEvent::MouseMove, cellOf(20, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(editor.cursorPos(), (QHexPosition {20, 0}));
        QCOMPARE(editor.anchorPos(), (QHexPosition {5, 1}));
        sendMouse(editor, QEvent::MouseButtonRelease, cellOf(20, 0), Qt::LeftButton, Qt::NoButton);
        // The press and the drag each give one pair, the second because the selection appears, and
        // the release adds nothing.
        QCOMPARE(log, (QStringList {"cursor", "selection", "cursor", "selection"}));

        // Moves without the button and other buttons change nothing.
        sendMouse(editor, QEvent::MouseMove, cellOf(30, 0), Qt::NoButton, Qt::NoButton);
        sendMouse(editor, QEvent::MouseButtonPress, cellOf(30, 0), Qt::RightButton, Qt::RightButton);
        sendMouse(editor, QEvent::MouseButtonPress, cellOf(31, 0), Qt::MiddleButton, Qt::MiddleButton);
        QCOMPARE(editor.cursorPos(), (QHexPosition {20, 0}));
        QCOMPARE(editor.anchorPos(), (QHexPosition {5, 1}));

        // Shift extends from the anchor; a plain press drops the selection.
        sendMouse(editor, QEvent::MouseButtonPress, cellOf(40, 2), Qt::LeftButton, Qt::LeftButton,
                  Qt::ShiftModifier);
        // The anchor is still the one of the first press, byte 5, and not the end of the last
        // drag.
        QCOMPARE(editor.cursorPos(), (QHexPosition {40, 2}));
        QCOMPARE(editor.anchorPos(), (QHexPosition {5, 1}));
        sendMouse(editor, QEvent::MouseButtonPress, cellOf(2, 0), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!editor.hasSelection());
        QCOMPARE(editor.cursorPos(), (QHexPosition {2, 0}));
    }

    void autoScrollInterval_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("interval");
        // The intervals are 500 ms divided by the rows in whole numbers, but no less than 5: 3
        // rows give 166, 100 give 5, and 400 would give 1 and stay at 5.
        const int rows[] = {1, 2, 3, 4, 5, 10, 50, 100, 400};
        const int intervals[] = {500, 250, 166, 125, 100, 50, 10, 5, 5};
        // Both arrays are read with the same index, so a new pair needs an entry in each and a
        // higher bound here.
        for (int i = 0; i < 9; ++i)
            QTest::addRow("%d rows", rows[i]) << rows[i] << intervals[i];
    }

    // The interval falls with the distance beyond the edge, counted in started rows.
    void autoScrollInterval()
    {
        QFETCH(int, rows);
        QFETCH(int, interval);
        QOctavane editor;
        const int lh = lineHeight(editor);
        editor.setBytes(counting(16 * 200));
        QVERIFY(showWithViewport(editor, 400, 5 * lh));
        // Fetched before the drag, because at one row beyond the edge the running timer has the
        // 500 ms that the helper skips.
        QTimer *timer = autoScrollTimer(editor);
        // The last pixel inside the view, height less 1. Distances downwards are counted from it
        // and distances upwards from pixel 0.
        const int bottom = editor.viewport()->rect().bottom();
        sendMouse(editor, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        // The first and the last distance tried within one started row must give the same
        // interval: with a line height of 20 and 3 rows these are 41 and 59 pixels.
        for (int delta : {(rows - 1) * lh + 1, rows * lh - 1}) {
            sendMouse(editor, QEvent::MouseMove, QPoint(5, bottom + delta), Qt::NoButton, Qt::LeftButton);
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), interval);
            sendMouse(editor, QEvent::MouseMove, QPoint(5, -delta), Qt::NoButton, Qt::LeftButton);
            QCOMPARE(timer->interval(), interval);
        }
        // The edge pixel still belongs to the view, so coming back to it ends the scrolling
        // although the button is held.
        sendMouse(editor, QEvent::MouseMove, QPoint(5, bottom), Qt::NoButton, Qt::LeftButton);
        QVERIFY(!timer->isActive());
    }

    void autoScrollFollowsThePointer()
    {
        QOctavane editor;
        const int lh = lineHeight(editor);
        editor.setBytes(counting(16 * 200));
        QVERIFY(showWithViewport(editor, 400, 5 * lh));
        QTimer *timer = autoScrollTimer(editor);
        QScrollBar *v = editor.verticalScrollBar();

        // At the top a drag upwards keeps ticking without moving the view.
        sendMouse(editor, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        // 200 rows beyond the edge select the shortest interval, which keeps the waits below
        // brief.
        sendMouse(editor, QEvent::MouseMove, QPoint(5, -200 * lh), Qt::NoButton, Qt::LeftButton);
        QVERIFY(timer->isActive());
        QSignalSpy ticks(timer, &QTimer::timeout);
        // A second tick proves that the first one, which found nothing to scroll, did not stop the
        // timer. It has to go on because the pointer may still turn downwards in the same drag.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, testlimits::waitMs);
        QCOMPARE(v->value(), 0);
        QVERIFY(timer->isActive());

        // Far below it scrolls one row per tick and the cursor stays on or past the
        // last row shown.
        const QPoint below(5, editor.viewport()->height() + 200 * lh);
        sendMouse(editor, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        // The mouse is not moved again, so three rows of scrolling can only come from the timer.
        QTRY_VERIFY_WITH_TIMEOUT(v->value() >= 3, testlimits::waitMs);
        // The visible range may include a row that is cut off, so the cursor is allowed to be one
        // row short of its end.
        QVERIFY(editor.cursorPos().byte / 16 >= editor.visibleRowsRange().second - 1);
        // The press at the top left hit the address column of row 0, which means 0.0, and
        // scrolling must not move that anchor.
        QCOMPARE(editor.anchorPos(), QHexPosition());

        sendMouse(editor, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!timer->isActive());
        const int stopped = v->value();
        // Several ticks would fit into 30 ms at this distance, so a timer that was still running
        // would have moved the view.
        QTest::qWait(30);
        QCOMPARE(v->value(), stopped);
    }
};

QTEST_MAIN(TestOctavane)
#include "tst_octavane.moc"
