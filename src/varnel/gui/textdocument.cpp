#include "varnel/gui/textdocument.h"

#include "varnel/errors.h"
#include "varnel/gui/rowtextlayout.h"

#include <QHash>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <optional>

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

// The text as a recorder's scope began, in terms of the text as it is now: equal
// to it before `start` and, shifted, from `newEnd` on; in between it was `removed`
// where the text now has [start, newEnd). `full` holds the whole text instead, where
// the document could not tell where it changed.
struct QTextContentsChangeRecorder::Window
{
    bool changed = false;
    int start = 0;
    int oldEnd = 0;
    int newEnd = 0;
    QString removed;
    std::optional<QString> full;
    int blockCount = 0;
};

namespace {

// Text with a gap at the last place it changed: a change costs the distance from
// the change before, not the length of the text after it, so that typing into a
// long text stays as cheap as Qt's own edit.
class GapText
{
public:
    GapText &operator=(QString text)
    {
        // With room for edits from the start: the first keystroke into a long text
        // would otherwise copy all of it into a larger buffer.
        const qsizetype gap = text.size() / 16 + 64;
        _buffer = QString(text.size() + gap, Qt::Uninitialized);
        std::copy_n(text.constData(), text.size(), _buffer.data());
        _gapStart = text.size();
        _gapEnd = _buffer.size();
        return *this;
    }

    qsizetype size() const { return _buffer.size() - (_gapEnd - _gapStart); }
    QChar at(qsizetype i) const { return _buffer.at(i < _gapStart ? i : i + (_gapEnd - _gapStart)); }

    QString mid(qsizetype position, qsizetype count) const
    {
        position = std::clamp<qsizetype>(position, 0, size());
        count = std::clamp<qsizetype>(count, 0, size() - position);
        const QStringView all(_buffer);
        if (position + count <= _gapStart)
            return all.mid(position, count).toString();
        const qsizetype gap = _gapEnd - _gapStart;
        if (position >= _gapStart)
            return all.mid(position + gap, count).toString();
        // One allocation: a long text is read whole, and growing a first copy of its
        // start would copy it again.
        QString joined(count, Qt::Uninitialized);
        const qsizetype head = _gapStart - position;
        std::copy_n(_buffer.constData() + position, head, joined.data());
        std::copy_n(_buffer.constData() + _gapEnd, count - head, joined.data() + head);
        return joined;
    }
    QString left(qsizetype count) const { return mid(0, count); }
    QString toString() const { return mid(0, size()); }

    void replace(qsizetype position, qsizetype removed, QStringView text)
    {
        std::copy_n(text.data(), text.size(), replaceUninitialized(position, removed, text.size()));
    }

    // Puts `count` units in place of [position, position + removed) and returns
    // where they begin, for the caller to fill.
    QChar *replaceUninitialized(qsizetype position, qsizetype removed, qsizetype count)
    {
        position = std::clamp<qsizetype>(position, 0, size());
        removed = std::clamp<qsizetype>(removed, 0, size() - position);
        moveGap(position);
        _gapEnd += removed;
        if (count > _gapEnd - _gapStart) {
            // Room for this text and for as much again as a sixteenth of the whole.
            const qsizetype gap = count + size() / 16 + 64;
            QString grown(size() + gap, Qt::Uninitialized);
            const qsizetype tail = _buffer.size() - _gapEnd;
            std::copy_n(_buffer.constData(), _gapStart, grown.data());
            std::copy_n(_buffer.constData() + _gapEnd, tail, grown.data() + grown.size() - tail);
            _buffer = std::move(grown);
            _gapEnd = _buffer.size() - tail;
        }
        QChar *at = _buffer.data() + _gapStart;
        _gapStart += count;
        return at;
    }

private:
    void moveGap(qsizetype position)
    {
        QChar *data = _buffer.data();
        if (position < _gapStart) {
            const qsizetype count = _gapStart - position;
            std::copy_backward(data + position, data + _gapStart, data + _gapEnd);
            _gapStart -= count;
            _gapEnd -= count;
        } else if (position > _gapStart) {
            const qsizetype count = position - _gapStart;
            std::copy_n(data + _gapEnd, count, data + _gapStart);
            _gapStart += count;
            _gapEnd += count;
        }
    }

    QString _buffer;
    qsizetype _gapStart = 0;
    qsizetype _gapEnd = 0;
};

} // namespace

// The document's text with line feeds for block breaks, kept up to date from Qt's
// change signal once a recorder or a reader of rawPlainText() needs it, so that a
// recorder never copies the text and a reader copies it once.
struct QTextDocumentEx::Shadow
{
    GapText text;
    int revision = -1; // the document's revision that `text` shows
    QList<QTextContentsChangeRecorder::Window *> windows;
};

namespace {

// Where two texts differ, between their common prefix and suffix: the texts are
// reached through accessors, so that the text as it was need not exist as one
// string. The scans start where the texts are already known to agree.
struct Span
{
    int start = 0;
    int oldEnd = 0;
    int newEnd = 0;
};

template<typename Before, typename After>
std::optional<Span> differingSpan(int oldLength, int newLength, int knownPrefix, int knownSuffix,
                                  Before before, After after)
{
    int prefix = std::min({knownPrefix, oldLength, newLength});
    const int maxPrefix = std::min(oldLength, newLength);
    while (prefix < maxPrefix && before(prefix) == after(prefix))
        ++prefix;
    if (prefix > 0 && before(prefix - 1).isHighSurrogate())
        --prefix; // never split a surrogate pair
    const int maxSuffix = maxPrefix - prefix;
    int suffix = std::min(knownSuffix, maxSuffix);
    while (suffix < maxSuffix && before(oldLength - 1 - suffix) == after(newLength - 1 - suffix))
        ++suffix;
    if (suffix > 0 && before(oldLength - suffix).isLowSurrogate())
        --suffix;
    const Span span {prefix, oldLength - suffix, newLength - suffix};
    if (span.start == span.oldEnd && span.start == span.newEnd)
        return std::nullopt;
    return span;
}

template<typename Text> QString collect(Text text, int from, int to)
{
    QString collected(to - from, Qt::Uninitialized);
    for (int i = from; i < to; ++i)
        collected[i - from] = text(i);
    return collected;
}

// Copies the document's text [position, position + count) to `out`, block breaks
// as line feeds; false when the document does not hold that many. In pieces, each
// a small string: one string of a long span is a large fresh allocation, whose
// first touch costs more than the copy.
bool readText(QTextDocument *document, int position, int count, QChar *out)
{
    constexpr int kPiece = 16 * 1024;
    QTextCursor cursor(document);
    for (int done = 0; done < count;) {
        const int n = std::min(kPiece, count - done);
        cursor.setPosition(position + done);
        cursor.setPosition(position + done + n, QTextCursor::KeepAnchor);
        const QString piece = cursor.selectedText();
        if (piece.size() != n)
            return false;
        std::replace_copy(piece.cbegin(), piece.cend(), out + done, QChar(QChar::ParagraphSeparator),
                          QChar(u'\n'));
        done += n;
    }
    return true;
}

// The document's text read from Qt's own store, block breaks as line feeds.
QString storedText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void announce(QTextDocumentEx *document, const QTextEditChange &change)
{
    // Announced from a destructor, so a throwing listener must not end the program.
    try {
        Q_EMIT document->textEditChanged(change);
    } catch (const std::exception &error) {
        qWarning("varnel: a textEditChanged listener threw: %s", error.what());
    } catch (...) {
        qWarning("varnel: a textEditChanged listener threw");
    }
}

} // namespace

QTextContentsChangeRecorder::QTextContentsChangeRecorder(QTextDocumentEx *document)
    : _document(document)
{
    if (!document)
        return;
    auto &shadow = document->_shadow;
    if (!shadow)
        shadow = std::make_unique<QTextDocumentEx::Shadow>();
    // Built once, and again after changes the document did not hear of (made while its
    // signals were blocked): Qt counts every change in the revision.
    if (shadow->revision != document->revision()) {
        shadow->text = storedText(document);
        shadow->revision = document->revision();
    }
    _window = std::make_shared<Window>();
    _window->blockCount = document->blockCount();
    // With its signals blocked the document hears of no change: compare it whole.
    if (document->signalsBlocked())
        _window->full = shadow->text.toString();
    shadow->windows.append(_window.get());
}

QTextContentsChangeRecorder::QTextContentsChangeRecorder(QTextContentsChangeRecorder &&other) noexcept
    : _document(std::move(other._document))
    , _window(std::move(other._window))
{
    other._document.clear();
}

QTextContentsChangeRecorder::~QTextContentsChangeRecorder()
{
    if (!_document || !_window)
        return;
    QTextDocumentEx *document = _document;
    document->_shadow->windows.removeOne(_window.get());
    Window &w = *_window;
    if (w.full) {
        document->_shadow->text = storedText(document);
        document->_shadow->revision = document->revision();
    }
    const GapText &now = document->_shadow->text;
    const auto after = [&now](int i) { return now.at(i); };
    const int newLength = int(now.size());

    std::optional<Span> span;
    QString removed;
    if (w.full) {
        const QString &before = *w.full;
        span = differingSpan(
            int(before.size()), newLength, 0, 0, [&before](int i) { return before.at(i); }, after);
        if (span)
            removed = before.mid(span->start, span->oldEnd - span->start);
    } else if (w.changed) {
        const int oldLength = newLength - (w.newEnd - w.start) + int(w.removed.size());
        const auto before = [&w, &now](int i) {
            if (i < w.start)
                return now.at(i);
            if (i < w.oldEnd)
                return w.removed.at(i - w.start);
            return now.at(i - w.oldEnd + w.newEnd);
        };
        span = differingSpan(oldLength, newLength, w.start, oldLength - w.oldEnd, before, after);
        if (span && span->start >= w.start && span->oldEnd <= w.oldEnd) {
            // Cut in place: the window's copy can be long, the undo of a whole
            // replace-all, and a second copy of it costs as much as the undo.
            removed = std::move(w.removed);
            removed.truncate(span->oldEnd - w.start);
            removed.remove(0, span->start - w.start);
        } else if (span) {
            removed = collect(before, span->start, span->oldEnd);
        }
    }
    if (!span)
        return;

    QTextEditChange change;
    change.startCharacter = span->start;
    change.oldEndCharacter = span->oldEnd;
    change.newEndCharacter = span->newEnd;
    // Block breaks are the texts' only line feeds, so the document places the start
    // and the new end, and the blocks it gained place the old end.
    const QTextBlock first = document->findBlock(span->start);
    const QTextBlock last = document->findBlock(span->newEnd);
    change.startPoint = {first.blockNumber(), span->start - first.position()};
    change.newEndPoint = {last.blockNumber(), span->newEnd - last.position()};
    const qsizetype lastBreak = removed.lastIndexOf(u'\n');
    change.oldEndPoint = {change.newEndPoint.first - (document->blockCount() - w.blockCount),
                          lastBreak < 0 ? change.startPoint.second + int(removed.size())
                                        : int(removed.size() - lastBreak - 1)};
    change.removedText = std::move(removed);
    change.addedText = now.mid(span->start, span->newEnd - span->start);
    announce(document, change);
}

QTextDocumentEx::QTextDocumentEx(QObject *parent)
    : QTextDocument(parent)
{
    // Every editor of the family is a plain-text edit, which takes no other layout.
    setDocumentLayout(new RowTextLayout(this));
    _announcedRevision = revision();
    _closedRevision = revision();
    connect(this, &QTextDocument::contentsChange, this, &QTextDocumentEx::onContentsChange);
    connect(this, &QTextDocument::contentsChanged, this, &QTextDocumentEx::onContentsChanged);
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
    // A new fold record, or none, changes which blocks must be hidden: those of the
    // former record and those of the new one.
    int span = 0;
    if (key == kFoldKey) {
        const QFoldRegion *former = foldRegionAt(block);
        const QFoldRegion *region = value.value<QFoldRegionPtr>().data();
        span = std::max(former ? former->blockCount : 1, region ? region->blockCount : 1);
    }
    KeyedBlockData *data = keyedData(block);
    if (!value.isValid()) {
        if (data)
            data->values.remove(key);
    } else {
        if (!data) {
            data = new KeyedBlockData;
            QTextBlock(block).setUserData(data);
        }
        data->values.insert(key, value);
    }
    if (span > 0) {
        const int first = block.blockNumber();
        syncVisibility(first, first + std::min(span - 1, blockCount() - 1 - first));
    }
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
    // Read in place: walks over every block of a long text ask this of each.
    const KeyedBlockData *data = block.isValid() && block.document() == this ? keyedData(block) : nullptr;
    if (!data)
        return nullptr;
    const auto found = data->values.constFind(kFoldKey);
    if (found == data->values.cend())
        return nullptr;
    // setBlockUserData() stores no other type under "fold".
    return static_cast<const QFoldRegionPtr *>(found->constData())->data();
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
    if (setAllFolded(true))
        Q_EMIT foldPerformed(QTextFoldOp(QTextFoldOp::Type::FoldAll));
}

void QTextDocumentEx::unfoldAllRegions()
{
    if (setAllFolded(false))
        Q_EMIT foldPerformed(QTextFoldOp(QTextFoldOp::Type::UnfoldAll));
}

void QTextDocumentEx::updateFoldVisibility(const QTextBlock &block, int formerBlockCount)
{
    if (!block.isValid() || block.document() != this)
        return;
    const QFoldRegion *region = foldRegionAt(block);
    const int span = std::max({1, formerBlockCount, region ? region->blockCount : 1});
    const int first = block.blockNumber();
    syncVisibility(first, first + std::min(span - 1, blockCount() - 1 - first));
}

bool QTextDocumentEx::setAllFolded(bool folded)
{
    bool changed = false;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        if (QFoldRegion *region = foldRegionAt(b); region && region->folded != folded) {
            region->folded = folded;
            changed = true;
        }
    }
    // Also when no record changed: this is how blocks come back in line after a
    // caller changed records in place.
    syncVisibility(0, blockCount() - 1);
    return changed;
}

bool QTextDocumentEx::setFolded(const QTextBlock &first, bool folded)
{
    QFoldRegion *region = foldRegionAt(first);
    if (!region || region->folded == folded)
        return false;
    region->folded = folded;
    const int number = first.blockNumber();
    const int last = number
        + (region->blockCount <= 1 ? 0 : std::min(region->blockCount - 1, blockCount() - 1 - number));
    syncVisibility(number, last);
    return true;
}

namespace {

// The first block after those that the folded region on block `number` covers; a
// record "to the end" (a count near INT_MAX) ends with the document.
int coverEnd(const QFoldRegion *region, int number, int total)
{
    if (!region || !region->folded || region->blockCount <= 1)
        return 0;
    return region->blockCount >= total - number ? total : number + region->blockCount;
}

} // namespace

// Makes the visibility of blocks firstNumber..lastNumber follow the fold records,
// and of the blocks after them as far as the difference reaches: a block is hidden
// exactly when a folded region covers it. Blocks in front are taken to be right, so
// only the regions that start in the hidden stretch just in front can cover the
// first block; the walk stops after lastNumber at the first block that is shown and
// should be. The work follows the blocks that change, not the document's size.
void QTextDocumentEx::syncVisibility(int firstNumber, int lastNumber)
{
    // Most blocks of a long change carry no data at all: no lookup for them.
    const auto regionOf = [this](const QTextBlock &b) { return b.userData() ? foldRegionAt(b) : nullptr; };
    const int total = blockCount();
    QTextBlock first = findBlockByNumber(firstNumber);
    if (!first.isValid())
        return;
    int covered = 0;
    int n = firstNumber - 1;
    for (QTextBlock b = first.previous(); b.isValid(); b = b.previous(), --n) {
        covered = std::max(covered, coverEnd(regionOf(b), n, total));
        if (b.isVisible())
            break;
    }

    int dirtyFrom = -1;
    int dirtyTo = -1;
    n = firstNumber;
    for (QTextBlock b = first; b.isValid(); b = b.next(), ++n) {
        const bool hidden = n < covered;
        if (n > lastNumber && !hidden && b.isVisible())
            break;
        if (b.isVisible() == hidden) {
            b.setVisible(!hidden);
            if (dirtyFrom < 0)
                dirtyFrom = b.position();
            dirtyTo = b.position() + b.length();
        }
        covered = std::max(covered, coverEnd(regionOf(b), n, total));
    }
    // The layout learns of visibility only this way.
    if (dirtyFrom >= 0)
        markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
}

void QTextDocumentEx::markContentsDirty(int from, int length)
{
    // Qt hands a change still pending in an open edit block to the layout with the
    // mark and never announces it: whatever follows the text from contentsChange()
    // (the kept copy, a highlighter, the diff viewer) would miss it.
    if (revision() == _closedRevision) {
        QTextDocument::markContentsDirty(from, length);
        return;
    }
    const int last = characterCount() - 1;
    int start = std::clamp(from, 0, last);
    int end = std::clamp(from + std::max(0, length), start, last);
    if (_heldDirty) {
        start = std::min(start, _heldDirty->selectionStart());
        end = std::max(end, _heldDirty->selectionEnd());
    } else {
        _heldDirty.emplace(this);
        // Should no close be heard (the document's signals blocked), the mark
        // reaches the layout all the same once the event loop runs again.
        QTimer::singleShot(0, this, &QTextDocumentEx::releaseHeldDirty);
    }
    _heldDirty->setPosition(start);
    _heldDirty->setPosition(end, QTextCursor::KeepAnchor);
}

void QTextDocumentEx::releaseHeldDirty()
{
    if (!_heldDirty)
        return;
    const int from = _heldDirty->selectionStart();
    int to = _heldDirty->selectionEnd();
    _heldDirty.reset();
    // A cursor stops before the final block break: a mark that reaches the last row
    // takes it in, or an empty last row would not be laid out again.
    if (to == characterCount() - 1)
        ++to;
    QTextDocument::markContentsDirty(from, to - from);
}

void QTextDocumentEx::onContentsChanged()
{
    // An edit block closed, also one that changed nothing and announced nothing.
    _closedRevision = revision();
    releaseHeldDirty();
}

void QTextDocumentEx::onContentsChange(int position, int removed, int added)
{
    // Marks made now merge with the change being announced; those held since the
    // block opened join them.
    _closedRevision = revision();
    releaseHeldDirty();

    // Qt's counts include the final block break when a change reaches the end, and
    // some changes (replacing or clearing the whole text, typing into an empty
    // document) report counts that do not add up: those are not trusted.
    const int newCount = characterCount();
    const int oldCount = _shadow ? int(_shadow->text.size()) + 1 : newCount - added + removed;
    bool trusted = position >= 0 && removed >= 0 && added >= 0 && position + removed <= oldCount
        && position + added <= newCount && oldCount - removed + added == newCount;
    if (trusted && position + removed == oldCount) {
        // The final block break stays where it is.
        trusted = removed > 0 && added > 0;
        --removed;
        --added;
    }

    // Qt counts each announced change once in the revision; a greater step means
    // changes it did not announce (made while its signals were blocked), which a
    // copy of the text kept from announcements has missed.
    const bool missedChanges = revision() - _announcedRevision > 1;
    _announcedRevision = revision();

    if (_shadow) {
        Shadow &shadow = *_shadow;
        if (!trusted || missedChanges) {
            // The recorders fall back to comparing the whole text as it was.
            for (QTextContentsChangeRecorder::Window *w : std::as_const(shadow.windows)) {
                if (w->full)
                    continue;
                w->full = w->changed
                    ? shadow.text.left(w->start) + w->removed + shadow.text.mid(w->newEnd, shadow.text.size())
                    : shadow.text.toString();
            }
            shadow.text = storedText(this);
        } else {
            for (QTextContentsChangeRecorder::Window *w : std::as_const(shadow.windows)) {
                if (w->full)
                    continue;
                if (!w->changed) {
                    w->changed = true;
                    w->start = w->oldEnd = w->newEnd = position;
                }
                // Grow the window over the change; what it takes in was unchanged so far.
                if (position < w->start) {
                    w->removed.prepend(shadow.text.mid(position, w->start - position));
                    w->start = position;
                }
                int end = w->newEnd;
                if (position + removed > end) {
                    w->removed.append(shadow.text.mid(end, position + removed - end));
                    w->oldEnd += position + removed - end;
                    end = position + removed;
                }
                w->newEnd = end - removed + added;
            }
            if (!readText(this, position, added, shadow.text.replaceUninitialized(position, removed, added)))
                shadow.text = storedText(this);
        }
        shadow.revision = revision();
    }

    if (!trusted) {
        syncVisibility(0, blockCount() - 1);
        return;
    }
    const QTextBlock first = findBlock(position);
    const QTextBlock last = findBlock(std::min(position + added, newCount - 1));
    if (first.isValid())
        syncVisibility(first.blockNumber(), last.isValid() ? last.blockNumber() : blockCount() - 1);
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
    // Inside an edit block Qt has changed the text before it announces the change:
    // only its store holds the text then.
    if (revision() != _announcedRevision)
        return storedText(this);
    // Read once from Qt's store, then kept beside it, each change copied in at its
    // place: a text read again and again (at every comparison of the diff viewer)
    // costs one copy, not a walk over every row.
    if (!_shadow)
        _shadow = std::make_unique<Shadow>();
    if (_shadow->revision != revision()) {
        _shadow->text = storedText(this);
        _shadow->revision = revision();
    }
    return _shadow->text.toString();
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
