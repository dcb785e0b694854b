#pragma once

#include "varnel/global.h"

#include <QByteArray>

#include <memory>

namespace varnel {

/// The bytes a hex editor shows and edits.
///
/// The document never copies its array: it keeps the very QByteArray it is given,
/// hands that same one back from bytes(), and changes it in place, so whoever else
/// holds the array sees every edit at once. A bad range is reported through the
/// result (an empty byte string, or false), never by an exception. Offsets and
/// lengths are counted in bytes from 0.
class VARNEL_EXPORT QHexDocument
{
public:
    /// Keeps bytes itself; a null pointer throws TypeError.
    explicit QHexDocument(std::shared_ptr<QByteArray> bytes);

    /// The array itself, not a copy.
    std::shared_ptr<QByteArray> bytes() const { return _bytes; }
    /// Replaces the array by the given one (no copy); a null pointer throws
    /// TypeError and changes nothing.
    void setBytes(std::shared_ptr<QByteArray> bytes);

    qint64 length() const;

    /// A copy of up to length bytes from offset, cut at the last byte; empty for a
    /// negative offset, an offset at or past the end, or a length below 1.
    QByteArray read(qint64 offset, qint64 length) const;
    /// Overwrites data.size() bytes from offset; false, writing nothing, when the
    /// range does not lie inside the bytes. Never makes the array longer.
    bool write(qint64 offset, const QByteArray &data);
    /// Inserts data before the byte at offset (at length(): appends); false unless
    /// 0 <= offset <= length().
    bool insert(qint64 offset, const QByteArray &data);
    /// Removes up to length bytes from offset, cut at the last byte; false for a
    /// negative offset, an offset at or past the end, or a length below 1.
    bool remove(qint64 offset, qint64 length);

private:
    std::shared_ptr<QByteArray> _bytes;
};

/// One overwrite made by the hex editor: the bytes from offset before and after it.
/// Never changes after construction.
class VARNEL_EXPORT HexEditCommand
{
public:
    HexEditCommand(qint64 offset, QByteArray oldData, QByteArray newData);

    qint64 offset() const { return _offset; }
    const QByteArray &oldData() const { return _oldData; }
    const QByteArray &newData() const { return _newData; }

    /// Writes oldData back at offset; whether the document took it (it refuses once
    /// it has become shorter than the range).
    bool undo(QHexDocument &doc) const;
    /// Writes newData at offset; whether the document took it.
    bool redo(QHexDocument &doc) const;

private:
    qint64 _offset;
    QByteArray _oldData;
    QByteArray _newData;
};

} // namespace varnel
