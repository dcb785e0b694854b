#include "varnel/widgets/scrivane/glossmark.h"

#include "varnel/errors.h"
#include "varnel/widgets/scrivane/glossmark_p.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <unordered_map>

namespace varnel {

namespace {

const QString kFoldKey = QStringLiteral("fold");

int saturated(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

uint32_t unsignedByte(long long value)
{
    return uint32_t(std::clamp<long long>(value, 0, UINT32_MAX));
}

// Writes the sanitized form of src into out (one unit per character) and
// returns how many supplementary characters src holds.
int sanitizeInto(QStringView src, QChar placeholder, char16_t *out, qsizetype *written)
{
    const char16_t *s = src.utf16();
    const qsizetype n = src.size();
    const char16_t mark = placeholder.unicode();
    qsizetype w = 0;
    int pairs = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u < 0x80 && u != u'?') {
            out[w++] = u;
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            ++i;
            ++pairs;
        }
        out[w++] = mark;
    }
    *written = w;
    return pairs;
}

} // namespace

// --- Private ---

QAsyncTreeSitterGlossmark::Private::Private(QAsyncTreeSitterGlossmark *q)
    : q(q)
{ }

QAsyncTreeSitterGlossmark::Private::~Private()
{
    if (tree)
        ts_tree_cursor_delete(&topCursor);
    if (queryCursor)
        ts_query_cursor_delete(queryCursor);
    if (foldQueryCursor)
        ts_query_cursor_delete(foldQueryCursor);
    if (tree)
        ts_tree_delete(tree);
    for (TSTree *old : retiredTrees)
        ts_tree_delete(old);
    if (parser)
        ts_parser_delete(parser);
}

const char *QAsyncTreeSitterGlossmark::Private::readInput(void *payload, uint32_t, TSPoint position,
                                                          uint32_t *bytesRead)
{
    return static_cast<Private *>(payload)->readChunk(position, bytesRead);
}

TSInput QAsyncTreeSitterGlossmark::Private::input()
{
    return TSInput {this, &Private::readInput, TSInputEncodingUTF16LE, nullptr};
}

const char *QAsyncTreeSitterGlossmark::Private::readChunk(TSPoint position, uint32_t *bytesRead)
{
    *bytesRead = 0;
    if (!document || position.row > uint32_t(INT_MAX))
        return "";
    if (!snapshotRows.empty()) {
        if (size_t(position.row) + 1 >= snapshotRows.size())
            return "";
        const uint32_t size = uint32_t(snapshotRows[position.row + 1] - snapshotRows[position.row]) * 2;
        if (position.column >= size)
            return "";
        *bytesRead = size - position.column;
        return reinterpret_cast<const char *>(snapshot.constData() + snapshotRows[position.row])
            + position.column;
    }
    if (rowCache.size() != size_t(document->blockCount()))
        resetSupplements();
    const int row = int(position.row);
    if (size_t(row) >= rowCache.size())
        return "";
    QString &text = rowCache[size_t(row)];
    if (text.isNull()) {
        const QTextBlock block = lastReadRow >= 0 && row == lastReadRow + 1 && lastReadBlock.isValid()
            ? lastReadBlock.next()
            : document->findBlockByNumber(row);
        if (!block.isValid())
            return "";
        const QString raw = block.text();
        text.resize(raw.size() + 1);
        qsizetype written = 0;
        const int pairs
            = sanitizeInto(raw, kPlaceholder, reinterpret_cast<char16_t *>(text.data()), &written);
        text[written] = u'\n';
        text.truncate(written + 1);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            for (QChar &c : text)
                c = QChar(qToLittleEndian(c.unicode()));
        }
        supplements[size_t(row)] = pairs;
        lastReadRow = row;
        lastReadBlock = block;
    }
    const uint32_t size = uint32_t(text.size()) * 2;
    if (position.column >= size)
        return "";
    *bytesRead = size - position.column;
    return reinterpret_cast<const char *>(text.constData()) + position.column;
}

void QAsyncTreeSitterGlossmark::Private::forgetReads()
{
    lastReadRow = -1;
    lastReadBlock = QTextBlock();
}

bool QAsyncTreeSitterGlossmark::Private::startParse(bool incremental)
{
    ts_parser_reset(parser);
    dropSnapshot();
    parsePending = true;
    parseIncremental = incremental;
    sliced = false;
    return continueParse();
}

// A fresh parse that outlasts its first slice reads every block: from a copy of
// the whole sanitized text, made in one go, rather than block by block.
void QAsyncTreeSitterGlossmark::Private::takeSnapshot()
{
    dropSnapshot();
    if (!document)
        return;
    const QString raw = document->toRawText();
    snapshot = QString(raw.size() + 1, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(snapshot.data());
    const char16_t *in = reinterpret_cast<const char16_t *>(raw.utf16());
    const qsizetype n = raw.size();
    const int blocks = document->blockCount();
    if (supplements.size() != size_t(blocks))
        resetSupplements();
    snapshotRows.reserve(size_t(blocks) + 1);
    snapshotRows.push_back(0);
    qsizetype w = 0;
    int pairs = 0;
    const auto endRow = [&] {
        out[w++] = u'\n';
        const size_t row = snapshotRows.size() - 1;
        if (row < supplements.size())
            supplements[row] = pairs;
        pairs = 0;
        snapshotRows.push_back(w);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80 && u != u'?') {
            out[w++] = u;
        } else if (u == QChar::ParagraphSeparator) {
            endRow();
        } else {
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
                ++i;
                ++pairs;
            }
            out[w++] = kPlaceholder.unicode();
        }
    }
    endRow();
    snapshot.truncate(w);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (QChar &c : snapshot)
            c = QChar(qToLittleEndian(c.unicode()));
    }
    if (snapshotRows.size() != size_t(blocks) + 1)
        dropSnapshot();
}

void QAsyncTreeSitterGlossmark::Private::dropSnapshot()
{
    snapshot = QString();
    snapshotRows = {};
}

bool QAsyncTreeSitterGlossmark::Private::continueParse(bool allAtOnce)
{
    if (!parseIncremental && snapshotRows.empty() && sliced && !allAtOnce) {
        // This tick makes the copy; the next ones parse from it.
        takeSnapshot();
        if (!snapshotRows.empty())
            return false;
    }
    forgetReads();
    ts_parser_set_timeout_micros(parser, allAtOnce ? 0 : kParseSliceMicros);
    TSTree *result = ts_parser_parse(parser, parseIncremental ? tree : nullptr, input());
    ts_parser_set_timeout_micros(parser, 0);
    if (!result) {
        sliced = true;
        return false;
    }
    parsePending = false;
    dropSnapshot();
    replaceTree(result);
    return true;
}

void QAsyncTreeSitterGlossmark::Private::finishParse()
{
    if (parsePending)
        continueParse(true);
}

void QAsyncTreeSitterGlossmark::Private::replaceTree(TSTree *newTree)
{
    if (tree)
        ts_tree_cursor_delete(&topCursor);
    if (tree && tree != newTree)
        retireTree(tree);
    tree = newTree;
    topCursor = ts_tree_cursor_new(ts_tree_root_node(tree));
    forgetCaptures();
}

// Freeing a tree that a reparse replaced can take as long as the reparse's last
// step, so it happens in an event of its own, one tree per event.
void QAsyncTreeSitterGlossmark::Private::retireTree(TSTree *old)
{
    retiredTrees.push_back(old);
    if (retiredTrees.size() == 1)
        QTimer::singleShot(0, q, [this] { deleteRetiredTree(); });
}

void QAsyncTreeSitterGlossmark::Private::deleteRetiredTree()
{
    if (retiredTrees.empty())
        return;
    ts_tree_delete(retiredTrees.front());
    retiredTrees.erase(retiredTrees.begin());
    if (!retiredTrees.empty())
        QTimer::singleShot(0, q, [this] { deleteRetiredTree(); });
}

void QAsyncTreeSitterGlossmark::Private::forgetCaptures()
{
    // Entries refer to nodes of the tree they were made from; none may outlive it.
    nodeCapturesCache.clear();
    lastCaptures.reset();
    runs.clear();
    topValid = false;
    lastRowNode = lastRowStart = rowTop = TSNode {};
    textRow = -1;
    lastTextNode = TSNode {};
}

void QAsyncTreeSitterGlossmark::Private::resetSupplements()
{
    const int blocks = document ? document->blockCount() : 0;
    forgetReads();
    rowCache.assign(size_t(blocks), QString());
    supplements.assign(size_t(blocks), -1);
    supplementPrefix.assign(size_t(blocks) + 1, 0);
    supplementsValid = 0;
}

void QAsyncTreeSitterGlossmark::Private::trackContentsChange(int from, int, int charsAdded)
{
    dropSnapshot();
    forgetReads();
    textRow = -1;
    lastTextNode = TSNode {};
    if (!document)
        return;
    const int newCount = document->blockCount();
    const int oldCount = int(supplements.size());
    const QTextBlock first = document->findBlock(from);
    QTextBlock last = document->findBlock(from + charsAdded);
    if (!last.isValid())
        last = document->lastBlock();
    if (!first.isValid() || !last.isValid()) {
        resetSupplements();
        return;
    }
    const int start = first.blockNumber();
    const int newSpan = last.blockNumber() - start + 1;
    const int oldSpan = newSpan - (newCount - oldCount);
    if (newSpan < 1 || oldSpan < 1 || start + oldSpan > oldCount || rowCache.size() != supplements.size()) {
        resetSupplements();
        return;
    }
    supplements.erase(supplements.begin() + start, supplements.begin() + start + oldSpan);
    supplements.insert(supplements.begin() + start, size_t(newSpan), -1);
    if (oldSpan == newSpan) {
        for (int i = start; i < start + newSpan; ++i)
            rowCache[size_t(i)] = QString();
    } else {
        rowCache.erase(rowCache.begin() + start, rowCache.begin() + start + oldSpan);
        rowCache.insert(rowCache.begin() + start, size_t(newSpan), QString());
    }
    supplementPrefix.resize(size_t(newCount) + 1);
    supplementsValid = std::min(supplementsValid, start);
}

int QAsyncTreeSitterGlossmark::Private::supplementsOfBlock(int number, const QTextBlock *known)
{
    if (!document)
        return 0;
    if (supplements.size() != size_t(document->blockCount()))
        resetSupplements();
    if (number < 0 || size_t(number) >= supplements.size())
        return 0;
    int &count = supplements[size_t(number)];
    if (count < 0) {
        const QTextBlock block = known ? *known : document->findBlockByNumber(number);
        count = block.isValid() ? _supplementCount(block.text()) : 0;
    }
    return count;
}

int QAsyncTreeSitterGlossmark::Private::supplementsBefore(int number)
{
    if (!document)
        return 0;
    if (supplements.size() != size_t(document->blockCount()))
        resetSupplements();
    number = std::clamp(number, 0, int(supplements.size()));
    for (int i = supplementsValid; i < number; ++i)
        supplementPrefix[size_t(i) + 1] = supplementPrefix[size_t(i)] + supplementsOfBlock(i);
    supplementsValid = std::max(supplementsValid, number);
    return supplementPrefix[size_t(number)];
}

// --- QAsyncTreeSitterGlossmark ---

QAsyncTreeSitterGlossmark::QAsyncTreeSitterGlossmark(const TSLanguage *language,
                                                     const QString &highlightQueryScm,
                                                     const QString &foldQueryScm, const QCodeScheme &scheme)
    : d(std::make_unique<Private>(this))
{
    if (!language)
        throw ValueError(QStringLiteral("a highlighter needs a grammar"));
    d->scheme = scheme.clone();
    d->timer = new QTimer(this);
    d->timer->setInterval(0);
    connect(d->timer, &QTimer::timeout, this, &QAsyncTreeSitterGlossmark::_timeout);
    d->firstBatchLines = 100;
    d->language = language;
    d->query = std::make_unique<GlossQuery>(language, highlightQueryScm);
    d->foldQuery = std::make_unique<GlossQuery>(language, foldQueryScm);
    d->parser = ts_parser_new();
    if (!ts_parser_set_language(d->parser, language))
        throw ValueError(QStringLiteral("this tree-sitter cannot load a grammar of language version %1")
                             .arg(ts_language_abi_version(language)));
    d->queryCursor = ts_query_cursor_new();
    d->foldQueryCursor = ts_query_cursor_new();
    for (const GlossQuery *query : {d->query.get(), d->foldQuery.get()}) {
        for (const QString &predicate : query->ignoredPredicates())
            qWarning("varnel: the query predicate %s is not supported and is ignored", qPrintable(predicate));
    }
    d->startParse(false);
    d->pacemeter = std::make_shared<Pacemeter>();
    d->perfTracing = false;
}

QAsyncTreeSitterGlossmark::~QAsyncTreeSitterGlossmark() = default;

void QAsyncTreeSitterGlossmark::setPerfTracing(bool enable)
{
    if (enable == d->perfTracing)
        return;
    d->perfTracing = enable;
    if (!enable)
        d->pacemeter->clear();
}

bool QAsyncTreeSitterGlossmark::isPerfTracing() const
{
    return d->perfTracing;
}

PacemeterPtr QAsyncTreeSitterGlossmark::pacemeter() const
{
    return d->pacemeter;
}

const QCodeScheme &QAsyncTreeSitterGlossmark::scheme() const
{
    return *d->scheme;
}

void QAsyncTreeSitterGlossmark::setScheme(const QCodeScheme &scheme)
{
    if (isRunning())
        cancel();
    const QCodeSchemePtr old = d->scheme;
    d->scheme = scheme.clone();
    schemeChanged(*old, *d->scheme);
}

QTextDocumentEx *QAsyncTreeSitterGlossmark::document() const
{
    return d->document;
}

void QAsyncTreeSitterGlossmark::setDocument(QTextDocumentEx *document)
{
    if (!document)
        throw TypeError(QStringLiteral("setDocument needs a document"));
    if (isRunning())
        cancel();
    // Two bound documents would both edit the one tree.
    if (d->document) {
        disconnect(d->editConnection);
        disconnect(d->contentsConnection);
    }
    d->document = document;
    d->editConnection = connect(document, &QTextDocumentEx::textEditChanged, this,
                                &QAsyncTreeSitterGlossmark::rehighlightPartial);
    Private *p = d.get();
    d->contentsConnection
        = connect(document, &QTextDocument::contentsChange, this,
                  [p](int from, int removed, int added) { p->trackContentsChange(from, removed, added); });
    d->resetSupplements();
    d->forgetCaptures();
    if (!d->startParse(false)) {
        // Nothing to highlight yet; the ticks finish the parse.
        d->startLine = INT_MAX;
        d->endLine = 0;
        d->timer->start();
    }
}

void QAsyncTreeSitterGlossmark::unsetDocument()
{
    if (isRunning())
        cancel();
    if (!d->document)
        throw RuntimeError(QStringLiteral("no document is bound"));
    disconnect(d->editConnection);
    disconnect(d->contentsConnection);
    d->document = nullptr;
    d->dropSnapshot();
    if (d->parsePending) {
        ts_parser_reset(d->parser);
        d->parsePending = false;
    }
    d->forgetReads();
    d->textRow = -1;
    d->lastTextNode = TSNode {};
}

QByteArray QAsyncTreeSitterGlossmark::read(int byteOffset, QTextPoint point) const
{
    Q_UNUSED(byteOffset);
    if (!d->document || point.first < 0 || point.second < 0)
        return {};
    const QTextBlock block = d->document->findBlockByNumber(point.first);
    if (!block.isValid())
        return {};
    const QString text = _sanitizeUltraFast(block.text()) + QLatin1Char('\n');
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    if (point.second >= bytes.size())
        return {};
    return bytes.mid(point.second);
}

void QAsyncTreeSitterGlossmark::rehighlight()
{
    if (isRunning())
        cancel();
    if (!d->document)
        throw RuntimeError(QStringLiteral("no document is bound"));
    d->startLine = 0;
    d->endLine = d->document->blockCount();
    d->timer->start();
}

void QAsyncTreeSitterGlossmark::rehighlightPartial(const QTextEditChange &change)
{
    if (!d->document)
        return;
    if (d->parsePending && !d->parseIncremental) {
        // The tree in hand belongs to no text of this document yet: parse afresh.
        d->startParse(false);
    } else {
        // Converted on the document as it is after the edit.
        TSInputEdit edit;
        edit.start_byte = unsignedByte(_qcharToSanitizedByte(change.startCharacter));
        edit.old_end_byte = unsignedByte(_qcharToSanitizedByte(change.oldEndCharacter));
        edit.new_end_byte = unsignedByte(_qcharToSanitizedByte(change.newEndCharacter));
        const auto point = [this](QTextPoint p) {
            return TSPoint {unsignedByte(p.first),
                            unsignedByte(_lineQcharToSanitizedByteColumn(p.first, p.second))};
        };
        edit.start_point = point(change.startPoint);
        edit.old_end_point = point(change.oldEndPoint);
        edit.new_end_point = point(change.newEndPoint);
        // A record that ends before it starts would corrupt the tree's lengths.
        if (edit.old_end_byte < edit.start_byte || pointLess(edit.old_end_point, edit.start_point)) {
            edit.old_end_byte = edit.start_byte;
            edit.old_end_point = edit.start_point;
        }
        if (edit.new_end_byte < edit.start_byte || pointLess(edit.new_end_point, edit.start_point)) {
            edit.new_end_byte = edit.start_byte;
            edit.new_end_point = edit.start_point;
        }
        ts_parser_reset(d->parser);
        d->forgetCaptures();
        ts_tree_edit(d->tree, &edit);
        d->startParse(true);
    }

    const int startRow = change.startPoint.first;
    const int newEndRow = change.newEndPoint.first;
    if (d->timer->isActive()) {
        d->startLine = std::min(startRow, d->startLine);
        d->endLine = std::min(d->document->blockCount(), std::max(newEndRow + 1, d->endLine));
    } else {
        d->startLine = startRow;
        d->endLine = newEndRow + 1;
        d->timer->start();
    }
}

bool QAsyncTreeSitterGlossmark::isRunning() const
{
    return d->timer->isActive();
}

void QAsyncTreeSitterGlossmark::cancel()
{
    d->timer->stop();
}

void QAsyncTreeSitterGlossmark::_timeout()
{
    try {
        QElapsedTimer clock;
        clock.start();
        if (d->parsePending) {
            d->continueParse();
            return;
        }
        if (d->startLine >= d->endLine || !d->document) {
            d->timer->stop();
            return;
        }
        QTextDocumentEx *document = d->document;
        // Consecutive blocks are reached from one another, and highlight() is told
        // the number of the block it is given.
        QTextBlock block;
        int number = -1;
        int position = 0;
        const auto highlightAt = [&](int n) {
            if (block.isValid() && n == number + 1) {
                position += block.length();
                block = block.next();
            } else {
                block = document->findBlockByNumber(n);
                position = block.isValid() ? block.position() : 0;
            }
            number = n;
            d->hintBlock = block;
            d->hintNumber = n;
            d->hintPosition = position;
            return highlight(block);
        };
        const auto forgetHint = qScopeGuard([this] {
            d->hintBlock = QTextBlock();
            d->hintNumber = -1;
        });
        if (d->startLine == 0 && d->endLine == document->blockCount()) {
            const int batchEnd = std::min(d->endLine, d->firstBatchLines);
            for (int i = d->startLine; i < batchEnd; ++i)
                highlightAt(i);
            d->startLine = batchEnd;
            if (!d->sliced)
                return;
        }
        do {
            if (d->startLine >= d->endLine)
                return;
            const bool propagate = highlightAt(d->startLine);
            d->startLine += 1;
            if (propagate && d->startLine >= d->endLine)
                d->endLine = std::min(document->blockCount(), d->startLine + 1);
        } while (d->sliced && clock.nsecsElapsed() < kTickShareNanos);
    } catch (const std::exception &error) {
        qWarning("varnel: highlighting stopped: %s", error.what());
        d->timer->stop();
    } catch (...) {
        qWarning("varnel: highlighting stopped");
        d->timer->stop();
    }
}

void QAsyncTreeSitterGlossmark::updateFoldRegions()
{
    QTextDocumentEx *document = d->document;
    if (!document)
        throw RuntimeError(QStringLiteral("no document is bound"));
    d->finishParse();

    std::unordered_map<int, int> regions; // start row -> block count
    const int foldId = d->foldQuery->captureId(u"fold");
    if (foldId >= 0) {
        Private *p = d.get();
        const auto text = [p](TSNode node) { return p->nodeText(node); };
        ts_query_cursor_exec(d->foldQueryCursor, d->foldQuery->get(), ts_tree_root_node(d->tree));
        TSQueryMatch match;
        uint32_t index = 0;
        while (ts_query_cursor_next_capture(d->foldQueryCursor, &match, &index)) {
            if (d->foldQuery->hasPredicates(match.pattern_index) && !d->foldQuery->accepts(match, text)) {
                ts_query_cursor_remove_match(d->foldQueryCursor, match.id);
                continue;
            }
            const TSQueryCapture &capture = match.captures[index];
            if (capture.index != uint32_t(foldId))
                continue;
            const int startRow = saturated(ts_node_start_point(capture.node).row);
            const int count = saturated(ts_node_end_point(capture.node).row) - startRow + 1;
            // A construct on one row has nothing to fold.
            if (count < 2)
                continue;
            regions[startRow] = count;
        }
    }

    int row = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++row) {
        const QFoldRegionPtr region = document->blockUserData(block, kFoldKey).value<QFoldRegionPtr>();
        const auto found = regions.find(row);
        if (region) {
            if (found != regions.end()) {
                const int former = region->blockCount;
                region->blockCount = found->second;
                // A folded region hides exactly the rows it now covers.
                if (region->folded && former != found->second)
                    document->updateFoldVisibility(block, former);
            } else {
                // Its lines would stay hidden with nothing left to show them.
                if (region->folded)
                    document->unfoldRegion(block);
                document->setBlockUserData(block, kFoldKey, QVariant());
            }
        } else if (found != regions.end()) {
            const int count = found->second;
            bool folded = true;
            QTextBlock next = block.next();
            for (int i = 1; i < count && next.isValid(); ++i, next = next.next()) {
                if (next.isVisible()) {
                    folded = false;
                    break;
                }
            }
            auto created = QFoldRegionPtr::create(count);
            created->folded = folded;
            document->setBlockUserData(block, kFoldKey, created);
        }
    }
}

// --- Sanitized text and conversions ---

QString QAsyncTreeSitterGlossmark::_sanitizeUltraFast(QStringView src, QChar placeholder)
{
    QString out(src.size(), Qt::Uninitialized);
    qsizetype written = 0;
    sanitizeInto(src, placeholder, reinterpret_cast<char16_t *>(out.data()), &written);
    out.truncate(written);
    return out;
}

int QAsyncTreeSitterGlossmark::_supplementCount(QStringView text)
{
    int count = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            ++count;
            ++i;
        }
    }
    return count;
}

int QAsyncTreeSitterGlossmark::_supplementCountUpTo(QStringView text, int qcharPos)
{
    int count = 0;
    qsizetype qpos = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (qpos >= qcharPos)
            break;
        const int cost = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
        if (qpos + cost > qcharPos)
            break;
        qpos += cost;
        i += cost;
        if (cost == 2)
            ++count;
    }
    return count;
}

int QAsyncTreeSitterGlossmark::_qcharToSanitizedByte(int qcharPos) const
{
    const long long twice = 2LL * qcharPos;
    QTextDocumentEx *document = d->document;
    if (qcharPos <= 0 || !document || qcharPos >= document->characterCount())
        return saturated(twice);
    const QTextBlock block = document->findBlock(qcharPos);
    if (!block.isValid())
        return saturated(twice);
    const int number = block.blockNumber();
    const int inBlock = d->supplementsOfBlock(number, &block) == 0
        ? 0
        : _supplementCountUpTo(block.text(), qcharPos - block.position());
    return saturated(2LL * (qcharPos - (d->supplementsBefore(number) + inBlock)));
}

int QAsyncTreeSitterGlossmark::_lineQcharToSanitizedByteColumn(int row, int qcharCol) const
{
    const long long twice = 2LL * qcharCol;
    QTextDocumentEx *document = d->document;
    if (qcharCol <= 0 || !document)
        return saturated(twice);
    const QTextBlock block = document->findBlockByNumber(row);
    if (!block.isValid())
        return saturated(twice);
    if (d->supplementsOfBlock(row, &block) == 0)
        return saturated(twice);
    return saturated(2LL * (qcharCol - _supplementCountUpTo(block.text(), qcharCol)));
}

int QAsyncTreeSitterGlossmark::_blockSanitizedColToOriginalQChar(QStringView text, int sanCol)
{
    int qpos = 0;
    const qsizetype n = text.size();
    int index = 0;
    for (qsizetype i = 0; i < n; ++index) {
        if (index >= sanCol)
            break;
        const int width = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
        qpos += width;
        i += width;
    }
    return qpos;
}

} // namespace varnel
