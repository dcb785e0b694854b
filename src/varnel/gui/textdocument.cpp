#include "varnel/gui/textdocument.h"

#include "varnel/errors.h"

#include <QHash>
#include <QPlainTextDocumentLayout>
#include <QTextBlockUserData>

namespace varnel {

namespace {

// Keyed values of one block; Qt moves it with the block as the text changes.
class KeyedBlockData : public QTextBlockUserData
{
public:
    QHash<QString, QVariant> values;
};

KeyedBlockData *keyedData(const QTextBlock &block)
{
    return static_cast<KeyedBlockData *>(block.userData());
}

const QString kFoldKey = QStringLiteral("fold");

QTextPoint pointAt(const QString &text, int position)
{
    const int block = int(QStringView(text).left(position).count(u'\n'));
    const int lineStart = position > 0 ? int(text.lastIndexOf(u'\n', position - 1)) + 1 : 0;
    return {block, position - lineStart};
}

} // namespace

QTextEditChange::QTextEditChange(int startCharacter, int oldEndCharacter, int newEndCharacter,
                                 QTextPoint startPoint, QTextPoint oldEndPoint, QTextPoint newEndPoint,
                                 QString removedText, QString addedText)
    : startCharacter(startCharacter)
    , oldEndCharacter(oldEndCharacter)
    , newEndCharacter(newEndCharacter)
    , startPoint(startPoint)
    , oldEndPoint(oldEndPoint)
    , newEndPoint(newEndPoint)
    , removedText(std::move(removedText))
    , addedText(std::move(addedText))
{ }

QFoldRegion::QFoldRegion(int blockCount)
    : blockCount(blockCount)
{ }

QFoldRegion::~QFoldRegion() = default;

QTextFoldOp::QTextFoldOp(Type op, int blockNumber)
    : op(op)
    , blockNumber(blockNumber)
{ }

QTextContentsChangeRecorder::QTextContentsChangeRecorder(QTextDocumentEx *document)
    : _document(document)
{
    if (document)
        _before = document->rawPlainText();
}

QTextContentsChangeRecorder::QTextContentsChangeRecorder(QTextContentsChangeRecorder &&other) noexcept
    : _document(std::move(other._document))
    , _before(std::move(other._before))
{
    other._document.clear();
}

QTextContentsChangeRecorder::~QTextContentsChangeRecorder()
{
    if (!_document)
        return;
    const QString after = _document->rawPlainText();
    if (after == _before)
        return;

    // The change is the stretch between the common prefix and the common suffix.
    const int oldLength = int(_before.size());
    const int newLength = int(after.size());
    int prefix = 0;
    const int maxPrefix = std::min(oldLength, newLength);
    while (prefix < maxPrefix && _before.at(prefix) == after.at(prefix))
        ++prefix;
    if (prefix > 0 && _before.at(prefix - 1).isHighSurrogate())
        --prefix; // never split a surrogate pair
    int suffix = 0;
    const int maxSuffix = maxPrefix - prefix;
    while (suffix < maxSuffix && _before.at(oldLength - 1 - suffix) == after.at(newLength - 1 - suffix))
        ++suffix;
    if (suffix > 0 && _before.at(oldLength - suffix).isLowSurrogate())
        --suffix;

    const int oldEnd = oldLength - suffix;
    const int newEnd = newLength - suffix;
    const QTextEditChange change(prefix, oldEnd, newEnd, pointAt(_before, prefix), pointAt(_before, oldEnd),
                                 pointAt(after, newEnd), _before.mid(prefix, oldEnd - prefix),
                                 after.mid(prefix, newEnd - prefix));
    // Announced from a destructor, so a throwing listener must not end the program.
    try {
        Q_EMIT _document->textEditChanged(change);
    } catch (const std::exception &error) {
        qWarning("varnel: a textEditChanged listener threw: %s", error.what());
    } catch (...) {
        qWarning("varnel: a textEditChanged listener threw");
    }
}

QTextDocumentEx::QTextDocumentEx(QObject *parent)
    : QTextDocument(parent)
{
    // Every editor of the family is a plain-text edit, which takes no other layout.
    setDocumentLayout(new QPlainTextDocumentLayout(this));
}

QTextDocumentEx::~QTextDocumentEx() = default;

QVariant QTextDocumentEx::blockUserData(const QTextBlock &block, const QString &key,
                                        const QVariant &def) const
{
    if (!block.isValid() || block.document() != this)
        return def;
    const KeyedBlockData *data = keyedData(block);
    if (!data)
        return def;
    return data->values.value(key, def);
}

QVariant QTextDocumentEx::blockUserData(int blockNumber, const QString &key, const QVariant &def) const
{
    return blockUserData(findBlockByNumber(blockNumber), key, def);
}

void QTextDocumentEx::setBlockUserData(const QTextBlock &block, const QString &key, const QVariant &value)
{
    // Readers find fold records by their one stored type; any other would be lost.
    if (key == kFoldKey && value.isValid() && value.metaType() != QMetaType::fromType<QFoldRegionPtr>())
        throw TypeError(QStringLiteral("a fold record must be stored as a QFoldRegionPtr"));
    if (!block.isValid() || block.document() != this)
        return;
    KeyedBlockData *data = keyedData(block);
    if (!value.isValid()) {
        if (data)
            data->values.remove(key);
        return;
    }
    if (!data) {
        data = new KeyedBlockData;
        QTextBlock(block).setUserData(data);
    }
    data->values.insert(key, value);
}

void QTextDocumentEx::setBlockUserData(int blockNumber, const QString &key, const QVariant &value)
{
    setBlockUserData(findBlockByNumber(blockNumber), key, value);
}

void QTextDocumentEx::setBlockUserData(const QTextBlock &block, const QString &key,
                                       const QFoldRegionPtr &region)
{
    setBlockUserData(block, key, region ? QVariant::fromValue(region) : QVariant());
}

void QTextDocumentEx::setBlockUserData(int blockNumber, const QString &key, const QFoldRegionPtr &region)
{
    setBlockUserData(findBlockByNumber(blockNumber), key, region);
}

QFoldRegion *QTextDocumentEx::foldRegionAt(const QTextBlock &block) const
{
    return blockUserData(block, kFoldKey).value<QFoldRegionPtr>().data();
}

QFoldRegion *QTextDocumentEx::foldRegionAt(int blockNumber) const
{
    return foldRegionAt(findBlockByNumber(blockNumber));
}

void QTextDocumentEx::foldRegion(const QTextBlock &block)
{
    if (setFolded(block, true))
        Q_EMIT foldPerformed(QTextFoldOp(QTextFoldOp::Type::Fold, block.blockNumber()));
}

void QTextDocumentEx::foldRegion(int blockNumber)
{
    foldRegion(findBlockByNumber(blockNumber));
}

void QTextDocumentEx::unfoldRegion(const QTextBlock &block)
{
    if (setFolded(block, false))
        Q_EMIT foldPerformed(QTextFoldOp(QTextFoldOp::Type::Unfold, block.blockNumber()));
}

void QTextDocumentEx::unfoldRegion(int blockNumber)
{
    unfoldRegion(findBlockByNumber(blockNumber));
}

void QTextDocumentEx::foldAllRegions()
{
    bool changed = false;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        if (QFoldRegion *region = foldRegionAt(b); region && !region->folded) {
            region->folded = true;
            changed = true;
        }
    }
    if (!changed)
        return;
    QTextBlock first = begin();
    first.setVisible(true);
    applyVisibility(first, blockCount());
    Q_EMIT foldPerformed(QTextFoldOp(QTextFoldOp::Type::FoldAll));
}

void QTextDocumentEx::unfoldAllRegions()
{
    bool changed = false;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        if (QFoldRegion *region = foldRegionAt(b); region && region->folded) {
            region->folded = false;
            changed = true;
        }
    }
    if (!changed)
        return;
    QTextBlock first = begin();
    first.setVisible(true);
    applyVisibility(first, blockCount());
    Q_EMIT foldPerformed(QTextFoldOp(QTextFoldOp::Type::UnfoldAll));
}

bool QTextDocumentEx::setFolded(const QTextBlock &first, bool folded)
{
    QFoldRegion *region = foldRegionAt(first);
    if (!region || region->folded == folded)
        return false;
    region->folded = folded;
    applyVisibility(first, std::max(region->blockCount, 1));
    return true;
}

// Makes the visibility of blocks [first, first + count) follow the fold records: a
// block is hidden when it lies in a folded region whose first block is shown. The
// first block keeps its own visibility, so a region inside a folded one stays
// hidden whatever happens to it.
void QTextDocumentEx::applyVisibility(const QTextBlock &first, int count)
{
    if (!first.isValid())
        return;
    const int firstNumber = first.blockNumber();
    const int end = firstNumber + count;
    const bool shown = first.isVisible();
    int hiddenUntil = -1;
    QTextBlock last = first;
    for (QTextBlock b = first; b.isValid() && b.blockNumber() < end; b = b.next()) {
        const int n = b.blockNumber();
        const bool visible = n == firstNumber ? shown : shown && n >= hiddenUntil;
        b.setVisible(visible);
        if (QFoldRegion *region = foldRegionAt(b); visible && region && region->folded)
            hiddenUntil = std::max(hiddenUntil, n + region->blockCount);
        last = b;
    }
    markContentsDirty(first.position(), last.position() + last.length() - first.position());
}

QGlossmarkInterface *QTextDocumentEx::glossmark() const
{
    return _glossmark;
}

void QTextDocumentEx::setGlossmark(QGlossmarkInterface *glossmark)
{
    _glossmark = glossmark;
}

QTextContentsChangeRecorder
QTextDocumentEx::recordDocumentForContentsChangeComparison(QTextDocumentEx *document)
{
    return QTextContentsChangeRecorder(document);
}

QString QTextDocumentEx::rawPlainText() const
{
    QString text = toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

int qcharCount(const QString &text)
{
    return int(text.size());
}

namespace {

int codeUnitsAt(const QString &text, int i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

} // namespace

int qcharToCodepoint(const QString &text, int qcharPos)
{
    // A position inside a surrogate pair belongs to the character the pair forms.
    const int end = std::min(qcharPos, int(text.size()));
    int index = 0;
    for (int i = 0; i < end;) {
        i += codeUnitsAt(text, i);
        if (i > end)
            break;
        ++index;
    }
    return index;
}

int codepointToQchar(const QString &text, int codepointPos)
{
    const int n = int(text.size());
    int i = 0;
    for (int index = 0; index < codepointPos && i < n; ++index)
        i += codeUnitsAt(text, i);
    return i;
}

} // namespace varnel
