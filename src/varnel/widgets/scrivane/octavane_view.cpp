// Painting, hit-testing and the mouse of the hex editor: the layout read forwards
// by the painter and backwards by cursorForPosition(), which must stay in step.

#include "varnel/widgets/scrivane/octavane.h"

#include "varnel/platform.h"

#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace varnel {

// ---- painting

void QOctavane::paintEvent(QPaintEvent *)
{
    _guarded("painting", [&] {
        const QCodeScheme &scheme = *_scheme;
        const QColor background = QColor::fromString(scheme.backgroundColor());
        const QColor caretLine = QColor::fromString(scheme.caretLineColor());
        const QColor comment = QColor::fromString(scheme.commentColor());
        const QColor normal = QColor::fromString(scheme.normalColor());
        const QColor matched = QColor::fromString(scheme.matchedColor());

        QPainter p(viewport());
        p.fillRect(QRect(0, 0, width(), height()), background);
        p.setFont(font());

        const int cw = _charWidth;
        const int lh = _lineHeight;
        const int bpr = _bytesPerRow;
        const int cpb = _charactersPerByte;
        const int g = _groupBytes;
        const QFontMetrics metrics = fontMetrics();
        const int fd = metrics.descent();
        // Scrolling right by 30 pixels moves every column 30 pixels left. cursorForPosition() adds
        // the same scroll value back before it compares columns.
        const int xAddr = -horizontalScrollBar()->value();
        const int xHex = xAddr + _addrViewWidth;
        const int xAscii = xHex + _hexAreaWidth() + _hexAsciiSpacing;
        // Half of the spare row height goes below the text: with a row of 20 pixels and a font of
        // 16, the baseline sits the descent plus 2 pixels above the row's bottom edge.
        const int bottomMargin = int(floorDiv(lh - metrics.height(), 2));
        const auto [first, last] = visibleRowsRange();
        const qint64 length = _doc.length();
        const qint64 cursorRow = floorDiv(cursorPos().byte, bpr);
        const auto selection = _nibbleRange();
        // Overlap of two half-open nibble ranges. For a selection of [3, 5), nibble 4 matches and
        // nibble 5 does not, while byte 1, asked for as 2 nibbles from 2, matches through its low
        // nibble.
        const auto selected = [&](qint64 nibble, qint64 nibbles) {
            return selection && selection->first < nibble + nibbles && selection->second > nibble;
        };

        for (qint64 r = first; r <= last; ++r) {
            // y is the bottom edge of the row in the viewport, so the first row has y = lh and
            // every fill of a cell starts at y - lh.
            const int y = int((r - first + 1) * lh);
            const int baseline = y - fd - bottomMargin;
            const qint64 rowStart = r * bpr;
            const qint64 rowEnd = std::min(rowStart + bpr, length);

            // Filled before anything else in the row, because the selection and the text must end
            // up on top of it.
            if (cursorRow == r)
                p.fillRect(QRect(0, y - lh, viewport()->width(), lh), caretLine);

            p.setPen(comment);
            p.drawText(QPoint(xAddr + cw, baseline), hexAddressText(rowStart, _addrChars));

            p.setPen(normal);
            int x = xHex;
            for (qint64 i = rowStart; i < rowStart + bpr && i < length; ++i) {
                if (selected(2 * i, 1))
                    p.fillRect(QRectF(x, y - lh, cw, lh), matched);
                if (selected(2 * i + 1, 1))
                    p.fillRect(QRectF(x + cw, y - lh, cw, lh), matched);
                const QByteArray value = _doc.read(i, 1);
                // value.at(0) below needs a byte to exist, so an empty read ends the row.
                if (value.isEmpty())
                    break;
                p.drawText(QPoint(x, baseline), hexByteText(quint8(value.at(0))));
                x += cpb * cw;
                const qint64 column = i - rowStart;
                // One extra cell separates the groups but never follows the row's last byte: with
                // 16 bytes in groups of 8 it comes after column 7 only. _drawCursor() and
                // cursorForPosition() have to count the same gaps.
                if (column % g == g - 1 && column != bpr - 1)
                    x += cw;
            }

            x = xAscii;
            for (qint64 i = rowStart; i < rowEnd; ++i) {
                const QByteArray value = _doc.read(i, 1);
                if (value.isEmpty())
                    break;
                // A byte has a single cell here, so one selected nibble is enough to mark the
                // whole character.
                if (selected(2 * i, 2))
                    p.fillRect(QRectF(x, y - lh, cw, lh), matched);
                p.drawText(QPoint(x, baseline), QString(hexAsciiChar(quint8(value.at(0)))));
                x += cw;
            }
        }

        _drawCursor(p, xHex);
    });
}

void QOctavane::_drawCursor(QPainter &p, int xHex)
{
    if (!hasFocus() || !_cursorVisible)
        return;
    const qint64 n = _doc.length();
    // The caret may lie outside the bytes, so it is drawn at the nearest existing byte. The empty
    // array is handled apart because std::clamp() must not get an upper bound of -1 below its
    // lower bound of 0.
    const qint64 byte = n == 0 ? 0 : std::clamp<qint64>(_cursorByte, 0, n - 1);
    const qint64 row = byte / _bytesPerRow;
    const qint64 col = byte % _bytesPerRow;
    const auto [first, last] = visibleRowsRange();
    if (row < first || row > last)
        return;
    const qreal cw = _charWidth;
    // Counts cells from the start of the hexadecimal area. Byte 10 of a row, nibble 1, with 3
    // cells per byte and groups of 8, gives 30 + 1 + 1 = 32 cells; nibble 2 puts the bar just
    // behind the low digit.
    const qreal x = xHex + qreal(col * _charactersPerByte) * cw + qreal(col / _groupBytes) * cw
        + qreal(_cursorNibble) * cw;
    const qreal y = qreal((row - first + 1) * _lineHeight);
    const qreal fh = fontMetrics().height();
    // Centres a bar of the font's height in the row: for a row of 20 and a font of 16 it starts 18
    // pixels above the bottom edge, 2 below the top.
    p.fillRect(QRectF(x, y - (_lineHeight + fh) / 2, _cursorWidth, fh),
               QColor::fromString(_scheme->normalColor()));
}

// ---- hit-testing

QHexPosition QOctavane::cursorForPosition(const QPoint &pos) const
{
    const qint64 n = _doc.length();
    const qint64 last = std::max<qint64>(n - 1, 0);
    const qint64 bpr = _bytesPerRow;
    const int cw = _charWidth;

    const qint64 first = visibleRowsRange().first;
    // A point above the viewport counts as its first row, while one below it reaches past the
    // visible rows until the next line stops it at the last row. With rows of 20 pixels and first
    // = 10, y = 45 gives row 12.
    qint64 row = std::max(pos.y(), 0) / _lineHeight + first;
    row = std::max<qint64>(std::min(row, rowCount() - 1), 0);
    const qint64 startByte = row * bpr;
    const qint64 endByte = std::min(startByte + bpr, n);
    // The last byte present in the row, also when the row is short: 20 bytes at 16 per row give 19
    // for row 1. No bytes at all give 0.
    const qint64 afterRow = std::max<qint64>(endByte - 1, 0);

    const int xContent = pos.x() + horizontalScrollBar()->value();
    const int xHex = _addrViewWidth;
    if (xContent < xHex)
        return {startByte, 0};
    if (xContent > xHex + _hexAreaWidth())
        return {afterRow, 2};

    const int relX = xContent - xHex;
    int xCursor = 0;
    for (int col = 0; col < bpr; ++col) {
        const int byteStart = xCursor;
        int byteEnd = xCursor + _charactersPerByte * cw;
        // The offset within the byte picks the nibble: with cells of 10 pixels, 12 gives nibble 1
        // and 25 gives nibble 2, the place behind the low digit. Columns beyond the end of the
        // bytes fall back to the last byte.
        if (byteStart <= relX && relX < byteEnd)
            return {std::min(last, startByte + col), std::min(2, (relX - byteStart) / cw)};
        if ((col + 1) % _groupBytes == 0 && col + 1 < bpr) {
            if (byteEnd <= relX && relX < byteEnd + cw) {
                // The gap's left half belongs to the byte before it, its right half
                // to the byte after it.
                if (2 * (relX - byteEnd) < cw)
                    return {std::min(last, startByte + col), 2};
                return {std::min(last, startByte + col + 1), 0};
            }
            // Added only after the gap has been tested, so that the next byte starts behind it, as
            // in the painter.
            byteEnd += cw;
        }
        xCursor = byteEnd;
    }
    return {afterRow, 2};
}

// ---- mouse selection and drag auto-scroll

void QOctavane::mousePressEvent(QMouseEvent *e)
{
    _guarded("a mouse press", [&] {
        if (e->button() == Qt::LeftButton) {
            const QHexPosition at = cursorForPosition(e->position().toPoint());
            setCursorPos(at.byte, at.nibble, e->modifiers().testFlag(Qt::ShiftModifier));
            viewport()->update();
        }
    });
    QAbstractScrollArea::mousePressEvent(e);
}

void QOctavane::mouseMoveEvent(QMouseEvent *e)
{
    _guarded("a mouse move", [&] {
        // Leaves only the lambda; the base class still gets the event below.
        if (!e->buttons().testFlag(Qt::LeftButton))
            return;
        const QPoint pos = e->position().toPoint();
        const QHexPosition at = cursorForPosition(pos);
        // Keeping the anchor makes the drag extend the selection from where the button went down.
        setCursorPos(at.byte, at.nibble, true);
        const QRect area = viewport()->rect();
        // A pointer resting outside the viewport sends no further move events, so its position is
        // stored for _doAutoScroll() to use again after each scroll.
        if (pos.y() < area.top()) {
            _autoScrollCursorPos = pos;
            _startAutoScroll(pos.y() - area.top());
        } else if (pos.y() > area.bottom()) {
            _autoScrollCursorPos = pos;
            _startAutoScroll(pos.y() - area.bottom());
        } else {
            _stopAutoScroll();
        }
        viewport()->update();
    });
    QAbstractScrollArea::mouseMoveEvent(e);
}

void QOctavane::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        _stopAutoScroll();
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void QOctavane::_startAutoScroll(int deltaPixels)
{
    // With rows of 20 pixels, 1 to 19 pixels beyond the edge count as 1 row (500 ms) and 45 pixels
    // as 3 (166 ms). From 100 rows on the interval stays at 5 ms.
    const int rows = std::abs(deltaPixels) / _lineHeight + 1;
    _autoScrollDirection = deltaPixels < 0 ? -1 : 1;
    // Farther beyond the edge scrolls faster: 500 ms for the first row of distance.
    const int interval = std::max(5, 500 / rows);
    // Setting the interval of a running timer starts its wait anew, so an unchanged interval is
    // left alone; otherwise steady mouse movement could keep postponing the next scroll.
    if (!_autoScrollTimer->isActive())
        _autoScrollTimer->start(interval);
    else if (_autoScrollTimer->interval() != interval)
        _autoScrollTimer->setInterval(interval);
}

void QOctavane::_stopAutoScroll()
{
    _autoScrollTimer->stop();
}

void QOctavane::_doAutoScroll()
{
    _guarded("auto-scrolling", [&] {
        QScrollBar *bar = verticalScrollBar();
        // Computed in 64 bits, so that a step beyond either end of the int range is clamped to the
        // bar's limits instead of overflowing.
        const qint64 value = qint64(bar->value()) + qint64(_autoScrollStep) * _autoScrollDirection;
        bar->setValue(int(std::max<qint64>(std::min<qint64>(value, bar->maximum()), bar->minimum())));
        // Hit-tested only after the bar has moved: the same viewport point now lies over another
        // row, which is what carries the caret and the selection along.
        const QHexPosition at = cursorForPosition(_autoScrollCursorPos);
        setCursorPos(at.byte, at.nibble, true);
        viewport()->update();
    });
}

} // namespace varnel
