/*
 * Drives a scrolling hex editor over a shared byte array, which this code overwrites in place and
 * never resizes. A key becomes a caret move counted in character cells, an overwrite of one nibble
 * or of the selection, or an undo step. Caret and anchor are byte and nibble pairs, and the
 * selection is the span between them. An edit is written to the document first and then recorded
 * with its old and new bytes, which undo and redo write back.
 */
#include "varnel/widgets/scrivane/octavane.h"

#include "varnel/clamp_p.h"
#include "varnel/errors.h"
#include "varnel/gui/letterform_setup.h"
#include "varnel/platform.h"
#include "varnel/widgets/scrollbar.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QtNumeric>

#include <algorithm>
#include <limits>

namespace varnel {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Positions may be anything a host stored; arithmetic on them saturates instead of
// overflowing, which keeps every comparison with the real bounds right.
qint64 satAdd(qint64 a, qint64 b)
{
    qint64 r;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (qAddOverflow(a, b, &r))
        return b > 0 ? kMax : kMin;
    return r;
}

qint64 satMul(qint64 a, qint64 b)
{
    qint64 r;
    if (qMulOverflow(a, b, &r))
        return (a < 0) != (b < 0) ? kMin : kMax;
    return r;
}

// Counts nibbles from the start of the data, two per byte: (3, 1) is 7. The boundary (3, 2) and
// the start (4, 0) both give 8. A negative byte counts as byte 0.
qint64 nibbleIndex(qint64 byte, int nibble)
{
    return satAdd(satMul(2, std::max<qint64>(byte, 0)), nibble);
}

qint64 nibbleOffset(qint64 byte, int nibble)
{
    VARNEL_ASSERT(byte >= 0, QString());
    VARNEL_ASSERT(nibble >= 0 && nibble <= 2, QString());
    return nibbleIndex(byte, nibble);
}

bool overlaps(const std::optional<std::pair<qint64, qint64>> &range, qint64 s, qint64 e)
{
    return range && range->first < e && range->second > s;
}

// The nibble a key's text types, or -1. Only the first character counts, and only
// an ASCII hex digit: the upper case of other letters may begin with one (U+FB00,
// the ff ligature, is "FF").
int typedNibble(const QString &text)
{
    if (text.isEmpty())
        return -1;
    const char16_t c = text.at(0).unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

// ---- construction and settings

QOctavane::QOctavane(QWidget *parent)
    : QAbstractScrollArea(parent)
    , _doc(std::make_shared<QByteArray>())
    , _scheme(Q_CODE_LIGHT.clone())
{
    QFont monospace = font();
    monospace.setFamilies(Q_FONT_FAMILIES_MONOSPACE);
    setFont(monospace);
    // Must come before the first direct call of _updateScrollBars() below, which divides by the
    // line height measured here.
    _measureFont();

    _blinkTimer = new QTimer(this);
    connect(_blinkTimer, &QTimer::timeout, this, &QOctavane::_toggleCursorVisible);
    _blinkTimer->start(500);

    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    new QScrollDelegate(this);
    _updateScrollBars();

    _autoScrollTimer = new QTimer(this);
    connect(_autoScrollTimer, &QTimer::timeout, this, &QOctavane::_doAutoScroll);
}

QOctavane::~QOctavane() = default;

void QOctavane::_measureFont()
{
    // Measured here, not on each paint or hit test.
    const QFontMetrics metrics = fontMetrics();
    _charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    _addrChars = 8;
    _addrViewWidth = _addrChars * _charWidth + 2 * _charWidth;
    // Two digits and the gap after them. The caret arithmetic relies on these three cells matching
    // nibble values 0, 1 and 2.
    _charactersPerByte = 3;
    _groupBytes = 8;
    _hexAsciiSpacing = 2 * _charWidth;
    _lineHeight = metrics.height() + 4;
}

void QOctavane::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    // A font from setFont(), a style sheet or the parent: the cells, the rows and the
    // scroll ranges are those of an editor built with it.
    if (e->type() == QEvent::FontChange) {
        _measureFont();
        _updateScrollBars();
        viewport()->update();
    }
}

void QOctavane::setCursorWidth(int width)
{
    _cursorWidth = width;
    viewport()->update();
}

void QOctavane::setScheme(const QCodeScheme &scheme)
{
    _scheme = scheme.clone();
    viewport()->update();
}

void QOctavane::setColumnCount(int columns)
{
    // Refused in every build: the width divides the layout.
    if (columns != 8 && columns != 16 && columns != 32 && columns != 64)
        throw AssertionError();
    _bytesPerRow = columns;
    _updateScrollBars();
    viewport()->update();
}

void QOctavane::setBytes(std::shared_ptr<QByteArray> bytes)
{
    // Throws on a null pointer before anything else changes, so the history and the caret survive
    // a refused call.
    _doc.setBytes(std::move(bytes));
    // The history belongs to the old bytes; replayed onto the new array, which the
    // host shares, it would write old data into it.
    const bool hadUndo = !_undoStack.isEmpty();
    const bool hadRedo = !_redoStack.isEmpty();
    _undoStack.clear();
    _redoStack.clear();
    // Both stacks are empty before the first signal, so a slot never meets a half-cleared history.
    if (hadUndo)
        Q_EMIT undoAvailable(false);
    if (hadRedo)
        Q_EMIT redoAvailable(false);
    setCursorPos(0, 0);
    _updateScrollBars();
    viewport()->update();
}

qint64 QOctavane::rowCount() const
{
    const qint64 n = _doc.length();
    // Rounds up: 17 bytes at 16 per row make (17 + 15) / 16 = 2 rows. Empty data still counts as
    // one row.
    return n > 0 ? (n + _bytesPerRow - 1) / _bytesPerRow : 1;
}

void QOctavane::setReadOnly(bool ro)
{
    _readOnly = ro;
}

// ---- scrolling and the caret blink

std::pair<qint64, qint64> QOctavane::visibleRowsRange() const
{
    const qint64 rowsPerView = std::max(1, viewport()->height() / _lineHeight);
    const qint64 first = verticalScrollBar()->value();
    // The last row is inclusive, so it lies one beyond the full rows and may show only in part:
    // with 10 full rows and first at 0 it is 10. The end of the data limits it.
    const qint64 last = std::min(first + rowsPerView, rowCount() - 1);
    return {first, last};
}

int QOctavane::_hexAreaWidth() const
{
    // No gap follows the last byte, and each group after the first adds a space: 16 columns give
    // 47 characters plus 1.
    const int characters = _bytesPerRow * _charactersPerByte - 1;
    const int spaces = (_bytesPerRow - 1) / _groupBytes;
    return (characters + spaces) * _charWidth;
}

void QOctavane::_updateScrollBars()
{
    const qint64 rows = rowCount();
    const int pageRows = viewport()->height() / _lineHeight;
    // The maximum is the first row of the last full page: 100 rows with 10 in view give 90. Data
    // that fits gives 0.
    verticalScrollBar()->setRange(0, clampToInt(std::max<qint64>(0, rows - pageRows)));
    verticalScrollBar()->setPageStep(pageRows);

    const int contentWidth
        = _addrViewWidth + _hexAreaWidth() + _hexAsciiSpacing + _bytesPerRow * _charWidth + 2 * _charWidth;
    const int pageWidth = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - pageWidth));
    horizontalScrollBar()->setPageStep(pageWidth);
}

void QOctavane::_ensureCursorVisible()
{
    const qint64 row = floorDiv(cursorPos().byte, _bytesPerRow);
    const auto [first, last] = visibleRowsRange();
    // A caret above the view becomes the top row. One below it scrolls just far enough to be the
    // last full row: with 10 full rows, first 0 and last 10, row 11 sets the bar to 0 + 1 + 1 = 2.
    if (row < first)
        verticalScrollBar()->setValue(clampToInt(row));
    else if (row > last)
        verticalScrollBar()->setValue(clampToInt(satAdd(first, satAdd(row - last, 1))));
}

void QOctavane::_toggleCursorVisible()
{
    // The state flips without focus too, but only a focused editor repaints for it.
    _cursorVisible = !_cursorVisible;
    if (hasFocus())
        viewport()->update();
}

void QOctavane::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    _updateScrollBars();
}

void QOctavane::focusInEvent(QFocusEvent *e)
{
    _cursorVisible = true;
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void QOctavane::focusOutEvent(QFocusEvent *e)
{
    _cursorVisible = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

// ---- cursor and selection

QHexPosition QOctavane::cursorPos() const
{
    return {_cursorByte, _cursorNibble};
}

QHexPosition QOctavane::anchorPos() const
{
    return {_anchorByte, _anchorNibble};
}

// Stores the position as given, with no check against the data; moveCursorByCharacters() is the
// one that clamps. Without keepAnchor the anchor follows the caret, which drops the selection.
void QOctavane::setCursorPos(qint64 byte, int nibble, bool keepAnchor)
{
    const QHexPosition oldCursor = cursorPos();
    const QHexPosition oldAnchor = anchorPos();
    const QHexPosition newCursor {byte, nibble};
    const QHexPosition newAnchor = keepAnchor ? oldAnchor : newCursor;
    const bool cursorChanged = newCursor != oldCursor;
    const bool selectionChanged = newAnchor != oldAnchor || hasSelection() != (newCursor != newAnchor);

    _cursorByte = newCursor.byte;
    _cursorNibble = newCursor.nibble;
    _anchorByte = newAnchor.byte;
    _anchorNibble = newAnchor.nibble;

    // Both positions are stored before the first signal, so a slot reads the new caret and anchor
    // together.
    if (cursorChanged)
        Q_EMIT cursorPositionChanged();
    if (selectionChanged)
        Q_EMIT this->selectionChanged();
    viewport()->update();
}

bool QOctavane::hasSelection() const
{
    return cursorPos() != anchorPos();
}

std::optional<std::pair<qint64, qint64>> QOctavane::nibbleSelection() const
{
    if (!hasSelection())
        return std::nullopt;
    const QHexPosition anchor = anchorPos();
    const QHexPosition cursor = cursorPos();
    const qint64 a = nibbleOffset(anchor.byte, anchor.nibble);
    const qint64 b = nibbleOffset(cursor.byte, cursor.nibble);
    return a <= b ? std::pair(a, b) : std::pair(b, a);
}

// The range of nibbleSelection() without its assertions: a byte below 0 counts as 0, and a nibble
// outside 0 to 2 is taken as it is.
std::optional<std::pair<qint64, qint64>> QOctavane::_nibbleRange() const
{
    if (!hasSelection())
        return std::nullopt;
    const qint64 a = nibbleIndex(_anchorByte, _anchorNibble);
    const qint64 b = nibbleIndex(_cursorByte, _cursorNibble);
    return a <= b ? std::pair(a, b) : std::pair(b, a);
}

std::optional<std::pair<qint64, qint64>> QOctavane::byteSelection() const
{
    const auto range = nibbleSelection();
    if (!range)
        return std::nullopt;
    // Turns the half-open nibble range into first and last byte, both included. From (1, 1) to (3,
    // 0) the range is 3 to 6, so lo is 1 and hi is (6 - 1) / 2 = 2: no nibble of byte 3 is
    // selected.
    const qint64 lo = floorDiv(range->first, 2);
    const qint64 hi = std::max<qint64>(floorDiv(range->second - 1, 2), 0);
    return std::pair(lo, hi);
}

bool QOctavane::isNibbleSelected(qint64 byte, int nibble) const
{
    VARNEL_ASSERT(nibble == 0 || nibble == 1, QString());
    const qint64 s = satAdd(satMul(2, byte), nibble);
    return overlaps(nibbleSelection(), s, satAdd(s, 1));
}

bool QOctavane::isByteSelected(qint64 byte) const
{
    const qint64 s = satMul(2, byte);
    return overlaps(nibbleSelection(), s, satAdd(s, 2));
}

// ---- undo and redo

void QOctavane::_undo()
{
    _replay(_undoStack, _redoStack, true);
}

void QOctavane::_redo()
{
    _replay(_redoStack, _undoStack, false);
}

void QOctavane::_replay(QList<HexEditCommand> &from, QList<HexEditCommand> &to, bool undo)
{
    if (from.isEmpty())
        return;
    // A local copy, so the command stays valid whatever a slot does to the stacks. It moves to the
    // other stack even when the write is refused.
    const HexEditCommand command = from.takeLast();
    const bool written = undo ? command.undo(_doc) : command.redo(_doc);
    to.append(command);
    Q_EMIT undoAvailable(!_undoStack.isEmpty());
    Q_EMIT redoAvailable(!_redoStack.isEmpty());
    viewport()->update();
    // A command whose range the bytes no longer hold changes nothing.
    if (written)
        Q_EMIT contentChanged();
    // Selects the command's range: two bytes at offset 4 put the anchor at (4, 0) and the caret at
    // (5, 2), the boundary after the last byte.
    const qint64 size = (undo ? command.oldData() : command.newData()).size();
    setCursorPos(command.offset(), 0);
    setCursorPos(satAdd(command.offset(), size - 1), 2, true);
}

void QOctavane::_recordEdit(qint64 offset, const QByteArray &oldData, const QByteArray &newData)
{
    // An edit that changes nothing adds no undo step and keeps the redo stack. A real one clears
    // it, since its commands were made for bytes that have now changed.
    if (newData == oldData)
        return;
    _undoStack.append(HexEditCommand(offset, oldData, newData));
    _redoStack.clear();
    Q_EMIT undoAvailable(true);
    Q_EMIT redoAvailable(false);
    Q_EMIT contentChanged();
}

// ---- keyboard and editing

bool QOctavane::event(QEvent *e)
{
    // Qt offers a key to the window's shortcuts before it delivers it: a host's Undo
    // or one-letter tool action would otherwise take keys the editor acts on.
    if (e->type() == QEvent::ShortcutOverride && _takesKey(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

// Has to agree with _handleKey(): a key handled there but refused here can be taken by a window
// shortcut first.
bool QOctavane::_takesKey(const QKeyEvent *e) const
{
    const int key = e->key();
    // The keypad flag and AltGr's group switch only say how the key was typed: a
    // digit typed with AltGr is the digit, which the window's shortcuts would
    // otherwise take under X11.
    const Qt::KeyboardModifiers mod = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (key == Qt::Key_Z && mod.testFlag(Qt::ControlModifier))
        return true;
    // With Alt or Meta a key stays the host's (menu mnemonics, history keys), as in
    // Qt's text editors; the handler still acts on it when no shortcut takes it.
    const bool moving = !(mod & ~(Qt::ShiftModifier | Qt::ControlModifier));
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return moving;
    case Qt::Key_Backspace:
        return moving && !_readOnly;
    default:
        break;
    }
    const bool typing = !(mod & ~Qt::ShiftModifier);
    // In a read-only or empty editor a digit can change nothing, so it stays free for the host's
    // shortcuts.
    if (!typing || _readOnly || _doc.length() == 0)
        return false;
    return typedNibble(e->text()) >= 0;
}

void QOctavane::keyPressEvent(QKeyEvent *e)
{
    _guarded("a key", [&] { _handleKey(e); });
}

void QOctavane::_handleKey(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mod = e->modifiers();
    const bool shift = mod.testFlag(Qt::ShiftModifier);
    const bool ctrl = mod.testFlag(Qt::ControlModifier);

    if (key == Qt::Key_Z && ctrl) {
        if (shift)
            _redo();
        else
            _undo();
        return;
    }

    const auto [byte, nibble] = cursorPos();
    const qint64 cpb = _charactersPerByte;
    const qint64 rowCharacters = qint64(_bytesPerRow) * cpb;
    // The caret's cell within its row: byte 18, nibble 1 in 16 columns is 2 * 3 + 1 = 7. Moves are
    // a signed number of cells, which moveCursorByCharacters() limits to the data.
    const qint64 col = floorMod(byte, _bytesPerRow) * cpb + nibble;
    const qint64 pageRows = std::max(1, viewport()->height() / _lineHeight);
    std::optional<qint64> delta;
    switch (key) {
    case Qt::Key_Left:
        delta = -1;
        break;
    case Qt::Key_Right:
        delta = 1;
        break;
    case Qt::Key_Up:
        delta = -rowCharacters;
        break;
    case Qt::Key_Down:
        delta = rowCharacters;
        break;
    case Qt::Key_Home:
        delta = ctrl ? satMul(satAdd(satMul(byte, cpb), nibble), -1) : -col;
        break;
    case Qt::Key_End:
        // Ctrl+End asks for more cells than the data holds and relies on that clamp to stop at the
        // boundary after the last byte.
        delta = ctrl ? satMul(_doc.length(), cpb) : rowCharacters - col;
        break;
    case Qt::Key_PageUp:
        delta = -pageRows * rowCharacters;
        break;
    case Qt::Key_PageDown:
        delta = pageRows * rowCharacters;
        break;
    default:
        break;
    }
    if (delta) {
        moveCursorByCharacters(*delta, shift);
        return;
    }

    if (key == Qt::Key_Backspace) {
        if (_readOnly)
            return;
        if (hasSelection()) {
            clearNibblesOfSelection();
            return;
        }
        // Selects the nibble before the caret, to be cleared below. From (5, 0) one cell back is
        // the gap (4, 2), which holds no digit, so the caret goes straight to (4, 1); from (5, 1)
        // it goes to (5, 0). At (0, 0) nothing gets selected and no byte changes.
        if (nibble == 0 && byte > 0)
            setCursorPos(byte - 1, 1, true);
        else
            moveCursorByCharacters(-1, true);
        clearNibblesOfSelection();
        return;
    }

    const QString text = e->text();
    if (!text.isEmpty() && !_readOnly && _doc.length() != 0) {
        const int value = typedNibble(text);
        if (value >= 0) {
            if (hasSelection())
                setNibblesOfSelection(value);
            else
                typeNibble(value);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void QOctavane::moveCursorByCharacters(qint64 delta, bool keepAnchor)
{
    const auto [byte, nibble] = cursorPos();
    const qint64 cpb = _charactersPerByte;
    qint64 characters = satAdd(satAdd(satMul(byte, cpb), nibble), delta);
    // The upper limit is the boundary after the last byte: for 4 bytes, 4 * 3 - 1 = 11, or (3, 2).
    // The lower limit has to come second, because empty data makes the upper one -1.
    characters = std::min(characters, _doc.length() * cpb - 1);
    characters = std::max<qint64>(characters, 0);
    setCursorPos(characters / cpb, int(characters % cpb), keepAnchor);
    _ensureCursorVisible();
    viewport()->update();
}

void QOctavane::typeNibble(int nibbleValue)
{
    const auto [byte, nibble] = cursorPos();
    const qint64 length = _doc.length();
    const QByteArray current = _doc.read(byte, 1);
    // The keys keep the caret on the bytes; only the host (or a replayed command
    // the bytes no longer hold) can leave it elsewhere, and there is nothing to type.
    if (current.isEmpty() || nibble < 0 || nibble > 2)
        return;
    const quint8 oldValue = quint8(current.at(0));

    // From a boundary the caret first moves to the start of the next byte, limited to the last
    // one, and the call repeats once, now with nibble 0.
    if (nibble == 2) {
        setCursorPos(std::min(byte + 1, length - 1), 0);
        typeNibble(nibbleValue);
        return;
    }

    // Replaces one half and keeps the other: typing 7 on 0x3C gives 0x7C at nibble 0 and 0x37 at
    // nibble 1.
    const quint8 newValue = nibble == 0 ? quint8(((nibbleValue & 0x0F) << 4) | (oldValue & 0x0F))
                                        : quint8((oldValue & 0xF0) | (nibbleValue & 0x0F));
    if (newValue != oldValue) {
        const QByteArray newData(1, char(newValue));
        _doc.write(byte, newData);
        _recordEdit(byte, current, newData);
    }

    if (nibble == 0)
        setCursorPos(byte, 1);
    else
        setCursorPos(std::min(byte + 1, length - 1), 0);
    viewport()->update();
}

void QOctavane::setNibblesOfSelection(int nibbleValue)
{
    _overwriteSelection(nibbleValue);
}

void QOctavane::clearNibblesOfSelection()
{
    _overwriteSelection(std::nullopt);
}

void QOctavane::_overwriteSelection(std::optional<int> nibbleValue)
{
    const QHexPosition a = anchorPos();
    const QHexPosition c = cursorPos();
    const auto [start, end] = a > c ? std::pair(c, a) : std::pair(a, c);
    const auto [so, sn] = start;
    const auto [eo, en] = end;

    // Bytes before 0 hold no nibble; the range is recorded from the first real one.
    const qint64 offset = std::max<qint64>(so, 0);
    // The byte at the end counts only if the selection reaches into it: (2, 1) to (4, 0) is 4 - 2
    // + 0 = 2 bytes. read() cuts a range that runs past the data; if nothing is left, only the
    // caret and anchor change.
    const qint64 count = satAdd(eo - offset, en > 0 ? 1 : 0);
    const QByteArray oldData = _doc.read(offset, count);

    // One pass over the bytes read, then one write: the same bytes as overwriting
    // character position by character position, without a copy per nibble.
    QByteArray newData = oldData;
    const qint64 cpb = _charactersPerByte;
    const qint64 startCharacter = std::max<qint64>(satAdd(satMul(so, cpb), sn), 0);
    const qint64 endCharacter = satAdd(satMul(eo, cpb), en);
    // Without a value both halves are 0, so clearing writes zero nibbles and keeps the length of
    // the data.
    const quint8 high = nibbleValue ? quint8((*nibbleValue & 0x0F) << 4) : 0;
    const quint8 low = nibbleValue ? quint8(*nibbleValue & 0x0F) : 0;
    for (qint64 i = 0; i < newData.size(); ++i) {
        const qint64 byte = offset + i;
        const qint64 highAt = byte * cpb;
        quint8 b = quint8(newData.at(i));
        // Tests each digit's cell against the half-open cell range. Filling (2, 1) to (4, 0) with
        // 0xA covers cells 7 up to 12: byte 2 has its high digit at cell 6, so 0x12 becomes 0x1A,
        // while byte 3, with cells 9 and 10, becomes 0xAA.
        if (highAt >= startCharacter && highAt < endCharacter)
            b = quint8(high | (b & 0x0F));
        if (highAt + 1 >= startCharacter && highAt + 1 < endCharacter)
            b = quint8((b & 0xF0) | low);
        newData[i] = char(b);
    }
    if (newData != oldData)
        _doc.write(offset, newData);
    _recordEdit(offset, oldData, newData);

    // Both calls drop the selection. After a fill the caret goes to its end, after a clear to its
    // start, so repeated Backspace keeps working backwards.
    if (nibbleValue)
        setCursorPos(eo, en);
    else
        setCursorPos(so, sn);
    viewport()->update();
}

// Qt does not support exceptions passing through its event handlers, and one leaving this noexcept
// function would end the program, so it ends in a warning here. Changes made before the throw
// stay.
void QOctavane::_guarded(const char *what, const std::function<void()> &f) noexcept
{
    try {
        f();
    } catch (const std::exception &error) {
        qWarning("varnel: hex editor, %s failed: %s", what, error.what());
    } catch (...) {
        qWarning("varnel: hex editor, %s failed", what);
    }
}

} // namespace varnel
