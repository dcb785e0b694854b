#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/hexdocument.h"
#include "varnel/widgets/scrivane/hexformat.h"
#include "varnel/widgets/scrivane/hexposition.h"
#include "varnel/widgets/scrivane/scheme.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QList>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QTimer;

namespace varnel {

/// A hex editor: rows of an address, the bytes as hexadecimal digits and the bytes
/// as characters, with a caret and a selection that move nibble by nibble.
///
/// Editing only overwrites: a typed hexadecimal digit replaces the nibble at the
/// caret (or every nibble of the selection), Backspace sets nibbles to 0, and the
/// number of bytes never changes. Every key press that changes bytes is one undo
/// step (Ctrl+Z, Ctrl+Shift+Z); the host learns of undo and redo only through
/// undoAvailable() and redoAvailable().
///
/// The byte array is shared with the host, never copied: setBytes() keeps the very
/// array, bytes() hands it back, and edits change it in place.
class VARNEL_EXPORT QOctavane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit QOctavane(QWidget *parent = nullptr);
    ~QOctavane() override;

    /// Width of the caret bar in pixels.
    int cursorWidth() const { return _cursorWidth; }
    void setCursorWidth(int width);

    const QCodeScheme &scheme() const { return *_scheme; }
    /// Keeps a copy of scheme (of its own dynamic type) and repaints.
    void setScheme(const QCodeScheme &scheme);

    /// Bytes per row: 8, 16 (the default), 32 or 64.
    int columnCount() const { return _bytesPerRow; }
    /// Any other value than 8, 16, 32 or 64 throws AssertionError (without a
    /// message) and changes nothing, also where the library's assertions are off.
    void setColumnCount(int columns);

    /// The array being edited, the same one that setBytes() was given.
    std::shared_ptr<QByteArray> bytes() const { return _doc.bytes(); }
    /// Shows and edits bytes from now on: the caret and the anchor go to the start,
    /// and the undo and redo history of the earlier bytes is dropped. A null
    /// pointer throws TypeError and changes nothing.
    void setBytes(std::shared_ptr<QByteArray> bytes);

    /// The number of rows, at least 1.
    qint64 rowCount() const;

    bool isReadOnly() const { return _readOnly; }
    /// Read-only blocks typing and Backspace; undo, redo and movement still work.
    void setReadOnly(bool ro);

    /// The first and last row painted: the whole rows that fit into the viewport
    /// and the one after them, cut at the last row. first > last when nothing fits.
    std::pair<qint64, qint64> visibleRowsRange() const;

    QHexPosition cursorPos() const;
    QHexPosition anchorPos() const;
    /// Moves the caret, and the anchor with it unless keepAnchor. Positions are not
    /// checked against the bytes. Emits cursorPositionChanged() when the caret
    /// moved, then selectionChanged() when the anchor moved or a selection appeared
    /// or disappeared (not when one merely grew or shrank).
    void setCursorPos(qint64 byte, int nibble, bool keepAnchor = false);

    /// Whether the caret and the anchor differ.
    bool hasSelection() const;
    /// The selected nibbles as a half-open range of absolute nibble indexes
    /// (2 × byte + nibble), start <= end; no value without a selection. The range
    /// is empty between (k, 2) and (k + 1, 0). A negative byte or a nibble outside
    /// 0 to 2 at either end throws AssertionError.
    std::optional<std::pair<qint64, qint64>> nibbleSelection() const;
    /// The bytes with a selected nibble, both ends included (lo = hi + 1 for an
    /// empty nibble range); no value without a selection.
    std::optional<std::pair<qint64, qint64>> byteSelection() const;
    /// Whether that nibble (0 high, 1 low; anything else throws AssertionError) is
    /// selected.
    bool isNibbleSelected(qint64 byte, int nibble) const;
    /// Whether either nibble of that byte is selected.
    bool isByteSelected(qint64 byte) const;

    /// The caret position under pos (viewport coordinates), held to the bytes: the
    /// address column gives the row's first byte, the character column the
    /// boundary after the row's last byte.
    QHexPosition cursorForPosition(const QPoint &pos) const;

Q_SIGNALS:
    void cursorPositionChanged();
    void selectionChanged();
    void redoAvailable(bool available);
    void undoAvailable(bool available);
    /// Bytes changed through an edit, an undo or a redo.
    void contentChanged();

protected:
    /// Claims the keys the editor acts on before the window's shortcuts see them.
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    /// Measures the cells again when the font changes.
    void changeEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Undo history
    void _undo();
    void _redo();
    void _replay(QList<HexEditCommand> &from, QList<HexEditCommand> &to, bool undo);
    void _recordEdit(qint64 offset, const QByteArray &oldData, const QByteArray &newData);

    // View
    void _measureFont();
    void _updateScrollBars();
    void _toggleCursorVisible();
    void _ensureCursorVisible();
    int _hexAreaWidth() const;
    void _drawCursor(QPainter &p, int xHex);
    // The selected nibble range without the checks of nibbleSelection(): painting
    // must not throw on a position the host placed outside the bytes.
    std::optional<std::pair<qint64, qint64>> _nibbleRange() const;

    // Mouse
    void _startAutoScroll(int deltaPixels);
    void _stopAutoScroll();
    void _doAutoScroll();

    // Keys and editing
    void _handleKey(QKeyEvent *e);
    // Whether _handleKey() acts on the key, rather than handing it to the base class.
    bool _takesKey(const QKeyEvent *e) const;
    void moveCursorByCharacters(qint64 delta, bool keepAnchor = false);
    void typeNibble(int nibbleValue);
    void setNibblesOfSelection(int nibbleValue);
    void clearNibblesOfSelection();
    void _overwriteSelection(std::optional<int> nibbleValue);

    // Runs f from an event handler or a timer: a host's listener that throws must
    // not end the program.
    static void _guarded(const char *what, const std::function<void()> &f) noexcept;

    QHexDocument _doc;
    int _bytesPerRow = 16;
    QCodeSchemePtr _scheme;
    int _charWidth = 1;
    int _addrChars = 8;
    int _addrViewWidth = 0;
    int _charactersPerByte = 3;
    int _groupBytes = 8;
    int _hexAsciiSpacing = 0;
    int _lineHeight = 1;
    qint64 _cursorByte = 0;
    int _cursorNibble = 0;
    qint64 _anchorByte = 0;
    int _anchorNibble = 0;
    int _cursorWidth = 2;
    bool _cursorVisible = true;
    QTimer *_blinkTimer = nullptr;
    QTimer *_autoScrollTimer = nullptr;
    int _autoScrollStep = 1;
    int _autoScrollDirection = 0;
    QPoint _autoScrollCursorPos;
    bool _readOnly = false;
    QList<HexEditCommand> _undoStack;
    QList<HexEditCommand> _redoStack;
};

} // namespace varnel
