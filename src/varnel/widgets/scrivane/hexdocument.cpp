/*
 * Reads, overwrites, inserts and removes bytes directly in the shared array, and lets an edit
 * command put its old or new bytes back through write(). The array pointer is checked before it is
 * stored, so the other methods use it without a null test.
 */
#include "varnel/widgets/scrivane/hexdocument.h"

#include "varnel/errors.h"

#include <algorithm>
#include <cstring>

namespace varnel {

namespace {

std::shared_ptr<QByteArray> checkedBytes(std::shared_ptr<QByteArray> bytes)
{
    if (!bytes)
        throw TypeError(QStringLiteral("bytes must be a byte array, not a null pointer"));
    return bytes;
}

} // namespace

QHexDocument::QHexDocument(std::shared_ptr<QByteArray> bytes)
    : _bytes(checkedBytes(std::move(bytes)))
{ }

void QHexDocument::setBytes(std::shared_ptr<QByteArray> bytes)
{
    _bytes = checkedBytes(std::move(bytes));
}

qint64 QHexDocument::length() const
{
    return _bytes->size();
}

QByteArray QHexDocument::read(qint64 offset, qint64 length) const
{
    const qint64 size = this->length();
    if (offset < 0 || length <= 0 || offset >= size)
        return {};
    // With 10 bytes, read(8, 5) gets a count of 2: bytes 8 and 9.
    const qint64 count = std::min(length, size - offset);
    // A deep copy even of the whole array: a result sharing the array's buffer would
    // make the next in-place write copy the whole array.
    return QByteArray(std::as_const(*_bytes).constData() + offset, count);
}

bool QHexDocument::write(qint64 offset, const QByteArray &data)
{
    // Subtracting cannot overflow here, as offset + data.size() could. With 10 bytes, 2 bytes at
    // offset 8 fit and 3 do not; empty data at offset 10 is accepted and changes nothing.
    if (offset < 0 || data.size() > length() - offset)
        return false;
    if (!data.isEmpty())
        std::memmove(_bytes->data() + offset, data.constData(), size_t(data.size()));
    return true;
}

bool QHexDocument::insert(qint64 offset, const QByteArray &data)
{
    if (offset < 0 || offset > length())
        return false;
    _bytes->insert(offset, data);
    return true;
}

bool QHexDocument::remove(qint64 offset, qint64 length)
{
    const qint64 size = this->length();
    if (offset < 0 || offset >= size || length <= 0)
        return false;
    _bytes->remove(offset, std::min(length, size - offset));
    return true;
}

HexEditCommand::HexEditCommand(qint64 offset, QByteArray oldData, QByteArray newData)
    : _offset(offset)
    , _oldData(std::move(oldData))
    , _newData(std::move(newData))
{ }

bool HexEditCommand::undo(QHexDocument &doc) const
{
    return doc.write(_offset, _oldData);
}

bool HexEditCommand::redo(QHexDocument &doc) const
{
    return doc.write(_offset, _newData);
}

} // namespace varnel
