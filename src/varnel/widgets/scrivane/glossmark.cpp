#include "varnel/widgets/scrivane/glossmark.h"

#include "varnel/clamp_p.h"
#include "varnel/errors.h"
#include "varnel/widgets/scrivane/glossmark_p.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextFrame>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace varnel {

namespace {

const QString kFoldKey = QStringLiteral("fold");

uint32_t unsignedByte(long long value)
{
    return uint32_t(std::clamp<long long>(value, 0, UINT32_MAX));
}

// The length of the run at s of characters the parser reads as they stand.
qsizetype plainRun(const char16_t *s, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && s[i] < 0x80 && s[i] != u'?')
        ++i;
    return i;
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
        const qsizetype plain = plainRun(s + i, n - i);
        std::memcpy(out + w, s + i, size_t(plain) * sizeof(char16_t));
        w += plain;
        i += plain;
        if (i == n)
            break;
        if (QChar::isHighSurrogate(s[i]) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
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
    // The worker sees it at its next progress check; the thread is joined with
    // the releaser, before the object it reports to goes.
    if (workerJob)
        workerJob->cancelled = true;
    dropComparisons();
    if (tree)
        ts_tree_cursor_delete(&topCursor);
    if (queryCursor)
        ts_query_cursor_delete(queryCursor);
    if (foldQueryCursor)
        ts_query_cursor_delete(foldQueryCursor);
    if (tree)
        ts_tree_delete(tree);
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
    if (previewing) {
        // Blank rows stand for those above the window, which ends the text.
        if (position.row < uint32_t(previewStart)) {
            const uint32_t size = uint32_t(previewStart - int(position.row)) * 2;
            if (position.column >= 2)
                return "";
            *bytesRead = size - position.column;
            return reinterpret_cast<const char *>(previewPadding.constData()) + position.column;
        }
        if (position.row >= uint32_t(previewEnd))
            return "";
    }
    if (rowCache.size() != size_t(document->blockCount()))
        resetSupplements();
    const int row = int(position.row);
    if (size_t(row) >= rowCache.size())
        return "";
    if (!parseIncremental && !previewing) {
        if (const char *chunk = readWhole(position.row, position.column, bytesRead))
            return chunk;
    }
    // A reparse reads again the rows where the statements it keeps begin: those
    // are kept. A whole parse reads each row about once and keeps none.
    const bool keep = parseIncremental && !previewing;
    QString &text = keep ? rowCache.at(size_t(row)) : scratchRow;
    if (!keep && scratchNumber != row)
        text = QString();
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
        scratchNumber = keep ? -1 : row;
    }
    const uint32_t size = uint32_t(text.size()) * 2;
    if (position.column >= size)
        return "";
    *bytesRead = size - position.column;
    return reinterpret_cast<const char *>(text.constData()) + position.column;
}

// The text from row on, as far as it is sanitized (at least to the row's end), or
// null where the copy cannot serve.
const char *QAsyncTreeSitterGlossmark::Private::readWhole(uint32_t row, uint32_t column, uint32_t *bytesRead)
{
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
        return nullptr;
    if (whole.unusable)
        return nullptr;
    if (whole.revision != document->revision()) {
        whole = WholeText();
        whole.revision = document->revision();
        // Frames put markers between blocks that are no rows; byte offsets past
        // 4 GB do not fit the parser's.
        whole.length = qsizetype(document->characterCount()) - 1;
        if (!document->rootFrame()->childFrames().isEmpty()
            || qint64(whole.length) * 2 >= qint64(UINT32_MAX)) {
            whole.unusable = true;
            return nullptr;
        }
        // Sanitized text is never longer; each row gains its line feed in place of
        // the separator, the last one too. A text copied at once is sanitized in
        // its own copy.
        if (whole.length > copyAtOnceLimit || whole.length == 0)
            whole.text.resize(whole.length + 1);
        whole.rowStarts.reserve(supplements.size() + 1);
        whole.rowStarts.push_back(0);
    }
    if (!sanitizeWholeUpTo(row))
        return nullptr;
    const qsizetype from = qsizetype(whole.rowStarts[row]) + column / 2;
    if (from >= qsizetype(whole.rowStarts[row + 1]))
        return "";
    *bytesRead = uint32_t(whole.written - from) * 2;
    return reinterpret_cast<const char *>(whole.text.constData() + from);
}

// Copies and sanitizes the text through row, a stretch at a time (copying all of a
// long text at once would outlast a slice); false when the copy holds fewer rows
// than the document.
bool QAsyncTreeSitterGlossmark::Private::sanitizeWholeUpTo(uint32_t row)
{
    constexpr qsizetype kStretch = 1 << 16;
    char16_t *out = whole.text.isNull() ? nullptr : reinterpret_cast<char16_t *>(whole.text.data());
    const char16_t mark = kPlaceholder.unicode();
    qsizetype w = whole.written;
    int pairs = whole.pairs;
    const auto endRow = [&] {
        out[w++] = u'\n';
        const size_t done = whole.rowStarts.size() - 1;
        if (done < supplements.size())
            supplements[done] = pairs;
        pairs = 0;
        whole.rowStarts.push_back(uint32_t(w));
    };
    while (whole.rowStarts.size() <= size_t(row) + 1 && whole.copied < whole.length) {
        qsizetype end = std::min(whole.length, whole.copied + kStretch);
        QString part;
        bool inPlace = false;
        if (whole.length <= copyAtOnceLimit) {
            // Qt copies the whole text several times faster than a stretch of it,
            // and a text this short in little time.
            part = document->toRawText();
            end = whole.length;
            if (part.size() != end) {
                whole.unusable = true;
                return false;
            }
            part.resize(end + 1);
            whole.text = std::move(part);
            out = reinterpret_cast<char16_t *>(whole.text.data());
            inPlace = true;
        } else {
            QTextCursor cursor(document);
            cursor.setPosition(int(whole.copied));
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            part = cursor.selectedText();
            // A pair is read in one stretch.
            if (end < whole.length && !part.isEmpty() && part.back().isHighSurrogate()) {
                part.chop(1);
                --end;
            }
        }
        const char16_t *in = inPlace ? out : reinterpret_cast<const char16_t *>(part.constData());
        const qsizetype n = inPlace ? end - whole.copied : part.size();
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype plain = plainRun(in + i, n - i);
            // In place, the output lags behind the input by the pairs passed.
            if (out + w != in + i)
                std::memmove(out + w, in + i, size_t(plain) * sizeof(char16_t));
            w += plain;
            i += plain;
            if (i == n)
                break;
            const char16_t u = in[i];
            if (u == QChar::ParagraphSeparator) {
                endRow();
            } else {
                if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
                    ++i;
                    ++pairs;
                }
                out[w++] = mark;
            }
        }
        whole.copied = end;
    }
    // The last row's line feed stands for the separator the copy leaves out.
    if (whole.copied == whole.length && !whole.ended) {
        endRow();
        whole.ended = true;
    }
    whole.written = w;
    whole.pairs = pairs;
    if (whole.copied == whole.length && whole.rowStarts.size() != supplements.size() + 1) {
        whole.unusable = true;
        return false;
    }
    return whole.rowStarts.size() > size_t(row) + 1;
}

void QAsyncTreeSitterGlossmark::Private::forgetReads()
{
    lastReadRow = -1;
    lastReadBlock = QTextBlock();
    scratchNumber = -1;
}

bool QAsyncTreeSitterGlossmark::Private::parseProgress(TSParseState *state)
{
    Private *self = static_cast<Private *>(state->payload);
    if (self->sliceNanos <= 0 || self->sliceClock.nsecsElapsed() <= self->sliceNanos)
        return false;
    self->pauses.push_back(state->current_byte_offset);
    return true;
}

// Starts the parse of the recorded edits, or goes on with one cut off by its last
// slice; whether it ended.
bool QAsyncTreeSitterGlossmark::Private::parseSlice(bool allAtOnce)
{
    if (!parsePending) {
        ts_parser_reset(parser);
        parsePending = true;
        reparseNeeded = false;
        parseIncremental = treeValid;
        sliced = false;
        pauses.clear();
        straightThrough = false;
        parseSlices = 0;
        editedUnits = 0;
        whole = WholeText();
    }
    const bool ended = continueParse(allAtOnce);
    if (ended)
        whole = WholeText();
    return ended;
}

bool QAsyncTreeSitterGlossmark::Private::continueParse(bool allAtOnce)
{
    forgetReads();
    sliceClock.start();
    const TSParseOptions options {this, allAtOnce ? nullptr : &Private::parseProgress};
    TSTree *result
        = ts_parser_parse_with_options(parser, parseIncremental ? tree : nullptr, input(), options);
    if (!result) {
        sliced = true;
        ++parseSlices;
        return false;
    }
    if (errorNearPauses(result, std::exchange(pauses, {}))) {
        // The tree may differ from one of a parse run straight through.
        releaser.release(result);
        if (!allAtOnce && sliceNanos > 0) {
            // The timer hands the parse, started anew, to the worker.
            straightThrough = true;
            return false;
        }
        forgetReads();
        result = ts_parser_parse_with_options(parser, parseIncremental ? tree : nullptr, input(),
                                              TSParseOptions {this, nullptr});
    }
    parsePending = false;
    straightThrough = false;
    adoptTree(result, edited.size());
    return true;
}

// Makes result, the outcome of a parse that covered the first editsCovered
// entries of edited, the tree, and queues the rows whose syntax it changed.
void QAsyncTreeSitterGlossmark::Private::adoptTree(TSTree *result, size_t editsCovered)
{
    editsCovered = std::min(editsCovered, edited.size());
    if (parseIncremental && tree) {
        // Rows whose nodes the reparse changed may lie anywhere, above the edits
        // and far below them. Tree-sitter finds them by walking the top-level
        // statements of both trees, which in a long text takes longer than a
        // slice: there they are looked for around the edits, and where they reach
        // further the worker walks the trees, while the rows in view and those of
        // the nodes around the edits are highlighted.
        std::vector<std::pair<int, int>> rows;
        if (document->blockCount() <= kChangedRangesRows) {
            rows = changedRowRanges(tree, result);
        } else if (!changedRowsNearEdits(tree, result, editsCovered, &rows)) {
            compareOnWorker(result);
            if (viewFirst >= 0) {
                rows.emplace_back(viewFirst, viewEnd);
                viewPending = true;
            }
        }
        rows.reserve(rows.size() + editsCovered);
        const TSNode root = ts_tree_root_node(result);
        const auto span
            = [](TSNode node) { return ts_node_end_point(node).row - ts_node_start_point(node).row; };
        for (size_t i = 0; i < editsCovered; ++i) {
            const auto &[from, to] = edited[i];
            // The smallest node of several rows around the edit, and those above
            // it while they stay small, up the path down to the node at the edit
            // (path[0] is the root).
            descend(root, ts_node_descendant_for_point_range(root, from, to), &ancestors);
            const std::vector<TSNode> &path = ancestors;
            qsizetype around = qsizetype(path.size()) - 1;
            while (around >= 0 && span(path[size_t(around)]) == 0)
                --around;
            for (qsizetype up = around; up > 0 && span(path[size_t(up)]) <= uint32_t(kRowsAroundAnEdit); --up)
                around = up;
            if (around <= 0 || span(path[size_t(around)]) > uint32_t(kRowsAroundAnEdit))
                continue;
            rows.push_back(nodeRows(path[size_t(around)]));
        }
        queueRows(std::move(rows));
    }
    edited.erase(edited.begin(), edited.begin() + qsizetype(editsCovered));
    treeValid = true;
    replaceTree(result);
}

void QAsyncTreeSitterGlossmark::Private::finishParse()
{
    // Its copy of the text is not needed: the parse ends here.
    snapshot.reset();
    if (const std::shared_ptr<GlossParseJob> job = workerJob) {
        job->wait();
        adoptWorkerTree(job);
    }
    if (reparseNeeded || parsePending)
        parseSlice(true);
}

void QAsyncTreeSitterGlossmark::Private::editTree(const TSInputEdit &edit)
{
    if (treeValid)
        ts_tree_edit(tree, &edit);
    // The tree the worker brings back lags behind by the edits since it left.
    if (workerJob)
        laterEdits.push_back(edit);
}

// Copies the text into the snapshot, sanitized, as far as the tick's share
// allows; whether it is complete. A fresh allocation of a large text costs more
// in page faults than one share, hence the steps.
bool QAsyncTreeSitterGlossmark::Private::fillSnapshot(const QElapsedTimer &clock)
{
    // The copy a whole parse reads from is the snapshot, once complete: copying
    // the text again block by block would cost as much as the copy itself.
    if (!snapshot) {
        const int state = continueWhole(clock);
        if (state == 0)
            return false;
        if (state > 0) {
            snapshot = std::make_shared<GlossParseJob>();
            snapshot->units = size_t(whole.written);
            snapshot->capacity = snapshot->units;
            snapshot->wholeText = std::move(whole.text);
            whole = WholeText();
            snapshotBlock = QTextBlock();
            return true;
        }
    }
    if (!snapshot) {
        snapshot = std::make_shared<GlossParseJob>();
        snapshot->capacity = size_t(document->characterCount()) + 1;
        snapshot->text.reset(new char16_t[snapshot->capacity]);
        snapshotRow = 0;
        snapshotBlock = document->begin();
    }
    GlossParseJob &job = *snapshot;
    for (int n = 1; snapshotBlock.isValid(); ++n) {
        const QString raw = snapshotBlock.text();
        if (job.units + size_t(raw.size()) + 1 > job.capacity) {
            snapshot.reset(); // cannot happen: the text changed without an edit
            return false;
        }
        char16_t *out = job.text.get() + job.units;
        qsizetype written = 0;
        sanitizeInto(raw, kPlaceholder, out, &written);
        out[written] = u'\n';
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            for (qsizetype i = 0; i <= written; ++i)
                out[i] = qToLittleEndian(out[i]);
        }
        job.units += size_t(written) + 1;
        snapshotBlock = snapshotBlock.next();
        ++snapshotRow;
        if (n % 64 == 0 && shareNanos > 0 && clock.nsecsElapsed() > shareNanos)
            return !snapshotBlock.isValid();
    }
    return true;
}

int QAsyncTreeSitterGlossmark::Private::continueWhole(const QElapsedTimer &clock)
{
    if (parseIncremental || whole.unusable || whole.rowStarts.empty()
        || whole.revision != document->revision())
        return -1;
    while (!whole.ended) {
        sanitizeWholeUpTo(uint32_t(whole.rowStarts.size() - 1));
        if (whole.unusable)
            return -1;
        if (!whole.ended && shareNanos > 0 && clock.nsecsElapsed() > shareNanos)
            return 0;
    }
    return 1;
}

// Hands the paused parse and the finished snapshot to the worker; a new parser
// serves the GUI thread meanwhile.
void QAsyncTreeSitterGlossmark::Private::handOff()
{
    std::shared_ptr<GlossParseJob> job = std::move(snapshot);
    snapshotBlock = QTextBlock();
    whole = WholeText(); // the job reads its own copy
    job->parser = parser;
    job->pauses = std::exchange(pauses, {});
    job->oldTree = parseIncremental && tree ? ts_tree_copy(tree) : nullptr;
    parser = ts_parser_new();
    ts_parser_set_language(parser, language);
    straightThrough = false;
    workerJob = job;
    laterEdits.clear();
    editedAtHandOff = edited.size();
    job->finished = adoptionOf(job, &Private::adoptWorkerTree);
    ++jobsSent;
    releaser.parse(std::move(job));
}

// Takes the tree a worker parse brought back, if the job is still the one out
// (a withdrawn job's tree is freed on the worker).
void QAsyncTreeSitterGlossmark::Private::adoptWorkerTree(const std::shared_ptr<GlossParseJob> &job)
{
    // Already done: the lock orders the worker's writes before the reads here,
    // whatever way the call came.
    job->wait();
    TSTree *result = std::exchange(job->result, nullptr);
    if (job != workerJob) {
        releaser.release(result);
        return;
    }
    workerJob.reset();
    parsePending = false;
    if (!result) {
        reparseNeeded = true;
        laterEdits.clear();
        timer->start();
        return;
    }
    // Nodes listed before an edit of their tree hold stale positions.
    const bool listed = laterEdits.empty() && !job->rootChildren.empty();
    for (const TSInputEdit &edit : laterEdits)
        ts_tree_edit(result, &edit);
    laterEdits.clear();
    parseSlices += 1 + int(job->nanos / std::max<qint64>(sliceNanos, 1));
    sliced = true;
    adoptTree(result, editedAtHandOff);
    if (listed) {
        const TSNode root = ts_tree_root_node(tree);
        childLists[GlossNodeKey {root.id, ts_node_start_byte(root)}] = std::move(job->rootChildren);
    }
    viewPending = true;
    timer->start();
}

// Drops the parse out on the worker: it stops at its next progress check, and the
// tree, edited all along, is parsed again later.
void QAsyncTreeSitterGlossmark::Private::withdrawWorker()
{
    snapshot.reset();
    if (!workerJob)
        return;
    workerJob->cancelled = true;
    workerJob.reset();
    laterEdits.clear();
    parsePending = false;
    reparseNeeded = true;
}

void QAsyncTreeSitterGlossmark::Private::forgetDocument()
{
    QObject::disconnect(editConnection);
    QObject::disconnect(contentsConnection);
    QObject::disconnect(destroyedConnection);
    document = nullptr;
    timer->stop();
    withdrawWorker();
    dropParse();
    // Handles on its blocks would outlive a deleted document.
    snapshotBlock = QTextBlock();
    whole = WholeText();
    hintBlock = QTextBlock();
    hintNumber = -1;
    textRow = -1;
    textBlock = QTextBlock();
    lastTextNode = TSNode {};
    resetSupplements();
    touchedRows.clear();
    queued.clear();
    lostRows.clear();
    reportedRevision = -1;
    edited.clear();
    dropComparisons();
    viewPending = false;
    previewServed = false;
    // Another document may be made where this one stood.
    stylesDocument = nullptr;
}

void QAsyncTreeSitterGlossmark::Private::replaceTree(TSTree *newTree)
{
    if (tree)
        ts_tree_cursor_delete(&topCursor);
    // Freeing a large tree takes longer than a slice.
    if (tree && tree != newTree)
        releaser.release(tree);
    tree = newTree;
    topCursor = ts_tree_cursor_new(ts_tree_root_node(tree));
    forgetCaptures();
}

// --- GlossParseJob ---

namespace {

const char *readSnapshot(void *payload, uint32_t byteIndex, TSPoint, uint32_t *bytesRead)
{
    const GlossParseJob *job = static_cast<const GlossParseJob *>(payload);
    const size_t at = byteIndex / 2;
    if (at >= job->units) {
        *bytesRead = 0;
        return "";
    }
    *bytesRead = uint32_t((job->units - at) * 2);
    return reinterpret_cast<const char *>(job->data() + at);
}

bool jobCancelled(TSParseState *state)
{
    return static_cast<const GlossParseJob *>(state->payload)->cancelled.load(std::memory_order_relaxed);
}

// On the worker: goes on with the job's parse to its end, or until it is cancelled.
void runJob(GlossParseJob &job)
{
    QElapsedTimer clock;
    clock.start();
    if (!job.cancelled) {
        const TSInput input {&job, &readSnapshot, TSInputEncodingUTF16LE, nullptr};
        const TSParseOptions options {&job, &jobCancelled};
        job.result = ts_parser_parse_with_options(job.parser, job.oldTree, input, options);
        if (job.result && errorNearPauses(job.result, std::move(job.pauses))) {
            // The tree a parse run straight through makes is the one wanted.
            ts_tree_delete(std::exchange(job.result, nullptr));
            job.result = ts_parser_parse_with_options(job.parser, job.oldTree, input, options);
        }
    }
    job.nanos = clock.nsecsElapsed();
    const TSNode root = job.result ? ts_tree_root_node(job.result) : TSNode {};
    if (job.result && ts_node_child_count(root) >= kListedChildren && !job.cancelled) {
        job.rootChildren.reserve(ts_node_child_count(root));
        TSTreeCursor cursor = ts_tree_cursor_new(root);
        for (bool more = ts_tree_cursor_goto_first_child(&cursor); more;
             more = ts_tree_cursor_goto_next_sibling(&cursor)) {
            const TSNode child = ts_tree_cursor_current_node(&cursor);
            job.rootChildren.emplace_back(ts_node_end_byte(child), child);
        }
        ts_tree_cursor_delete(&cursor);
    }
    ts_parser_delete(std::exchange(job.parser, nullptr));
    if (job.oldTree)
        ts_tree_delete(std::exchange(job.oldTree, nullptr));
    job.text.reset();
    job.wholeText = QString();
    job.finish();
}

} // namespace

bool errorNearPauses(const TSTree *tree, std::vector<uint32_t> pauses)
{
    const TSNode root = tree ? ts_tree_root_node(tree) : TSNode {};
    if (pauses.empty() || ts_node_is_null(root) || !ts_node_has_error(root))
        return false;
    // The rows around the pauses, apart and in order.
    std::sort(pauses.begin(), pauses.end());
    pauses.erase(std::unique(pauses.begin(), pauses.end()), pauses.end());
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (const uint32_t byte : pauses) {
        const TSNode at = ts_node_descendant_for_byte_range(root, byte, byte);
        const uint32_t row = ts_node_start_point(ts_node_is_null(at) ? root : at).row;
        const uint32_t from = row - std::min(row, kRowsAroundAPause);
        const uint32_t to = row + std::min(UINT32_MAX - row, kRowsAroundAPause + 1);
        if (!rows.empty() && from <= rows.back().second)
            rows.back().second = std::max(rows.back().second, to);
        else
            rows.emplace_back(from, to);
    }
    // Down the nodes with an error that overlap those rows. Children are found by
    // position, which passes over the long lists of a module or a class body in a
    // few steps, and only those in the rows are looked at.
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    const auto done = qScopeGuard([&] { ts_tree_cursor_delete(&cursor); });
    std::vector<TSNode> pending {root};
    while (!pending.empty()) {
        const TSNode node = pending.back();
        pending.pop_back();
        if (ts_node_is_error(node) || ts_node_is_missing(node))
            return true;
        const uint32_t last = ts_node_end_point(node).row;
        const void *pushed = nullptr;
        auto range = std::lower_bound(rows.begin(), rows.end(), ts_node_start_point(node).row,
                                      [](const auto &r, uint32_t row) { return r.second <= row; });
        for (; range != rows.end() && range->first <= last; ++range) {
            ts_tree_cursor_reset(&cursor, node);
            if (ts_tree_cursor_goto_first_child_for_point(&cursor, TSPoint {range->first, 0}) < 0)
                continue;
            do {
                const TSNode child = ts_tree_cursor_current_node(&cursor);
                if (ts_node_start_point(child).row >= range->second)
                    break;
                if (child.id != pushed && ts_node_has_error(child)) {
                    pending.push_back(child);
                    pushed = child.id;
                }
            } while (ts_tree_cursor_goto_next_sibling(&cursor));
        }
    }
    return false;
}

GlossParseJob::~GlossParseJob()
{
    if (result)
        ts_tree_delete(result);
    if (oldTree)
        ts_tree_delete(oldTree);
    if (parser)
        ts_parser_delete(parser);
}

void GlossParseJob::wait()
{
    std::unique_lock lock(_mutex);
    _done.wait(lock, [this] { return _finished; });
}

void GlossParseJob::finish()
{
    {
        std::lock_guard lock(_mutex);
        _finished = true;
    }
    _done.notify_all();
    if (finished)
        finished();
}

// --- GlossReleaser ---

GlossReleaser::~GlossReleaser()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_worker.joinable())
        _worker.join();
}

void GlossReleaser::release(TSTree *tree)
{
    if (tree)
        push(tree);
}

void GlossReleaser::release(TSParser *parser)
{
    if (parser)
        push(parser);
}

void GlossReleaser::release(std::shared_ptr<void> anything)
{
    if (anything)
        push(std::move(anything));
}

void GlossReleaser::parse(std::shared_ptr<GlossParseJob> job)
{
    push(std::move(job));
}

void GlossReleaser::compare(std::shared_ptr<GlossRangesJob> job)
{
    push(std::move(job));
}

void GlossReleaser::push(Item item)
{
    {
        std::lock_guard lock(_mutex);
        _items.push_back(item);
        if (!_worker.joinable())
            _worker = std::thread([this] { run(); });
    }
    _wake.notify_one();
}

void GlossReleaser::handle(Item item)
{
    if (TSTree *const *tree = std::get_if<TSTree *>(&item))
        ts_tree_delete(*tree);
    else if (TSParser *const *parser = std::get_if<TSParser *>(&item))
        ts_parser_delete(*parser);
    else if (std::holds_alternative<std::shared_ptr<GlossParseJob>>(item))
        runJob(*std::get<std::shared_ptr<GlossParseJob>>(item));
    else if (std::holds_alternative<std::shared_ptr<GlossRangesJob>>(item))
        runComparison(*std::get<std::shared_ptr<GlossRangesJob>>(item));
}

void GlossReleaser::run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_items.empty(); });
        if (_items.empty())
            return; // stopping, and everything freed
        Item item = std::move(_items.front());
        _items.pop_front();
        // A parse left for the end is not wanted any more.
        if (_stopping) {
            if (auto *job = std::get_if<std::shared_ptr<GlossParseJob>>(&item))
                (*job)->cancelled = true;
            else if (auto *comparison = std::get_if<std::shared_ptr<GlossRangesJob>>(&item))
                (*comparison)->cancelled = true;
        }
        lock.unlock();
        // A job dropped by the highlighter frees its tree in there, not under the lock.
        handle(std::move(item));
        lock.lock();
    }
}

// --- Private ---

// A parse cut off by an edit is dropped with its parser, whose partial tree can
// take long to free: a new parser takes over.
void QAsyncTreeSitterGlossmark::Private::dropParse()
{
    // A parse on the worker goes on: the edits since it left follow its tree.
    if (!parsePending || workerJob)
        return;
    snapshot.reset();
    snapshotBlock = QTextBlock();
    releaser.release(parser);
    parser = ts_parser_new();
    ts_parser_set_language(parser, language);
    parsePending = false;
    pauses.clear();
    straightThrough = false;
}

void QAsyncTreeSitterGlossmark::Private::forgetCaptures()
{
    // A parse handed to the worker no longer reads the copy.
    if (!parsePending)
        whole = WholeText();
    // Entries refer to nodes of the tree they were made from; none may outlive it.
    nodeCapturesCache.clear();
    lastCaptures.reset();
    runs.clear();
    giantViews.clear();
    // Runs still held elsewhere give their buffers to the old pool, which goes with
    // the last of them.
    runBuffers = std::make_shared<GlossRunBuffers>();
    // Unmapping a long module's list of statements takes longer than a slice.
    size_t listed = 0;
    for (const auto &entry : childLists)
        listed += entry.second.size();
    if (listed >= kReleasedChildren)
        releaser.release(std::make_shared<decltype(childLists)>(std::move(childLists)));
    childLists.clear();
    childLookups.clear();
    topValid = false;
    lastRowNode = lastRowStart = rowTop = TSNode {};
    textRow = -1;
    lastTextNode = TSNode {};
}

void QAsyncTreeSitterGlossmark::Private::resetSupplements()
{
    const int blocks = document ? document->blockCount() : 0;
    forgetReads();
    rowCache.assign(size_t(blocks));
    supplements.assign(size_t(blocks), -1);
    supplementPrefix.assign(size_t(blocks) + 1, 0);
    supplementsValid = 0;
    leadingRows.clear();
}

// The rows a change touched keep the ranges of their former text until a slice
// highlights them again; Qt lays them out before that. The ranges are made to fit
// the text: moved with a change inside one row, cut to the row, and never ending
// between the halves of a surrogate pair, where the layout would offer a caret
// place that Delete turns into a lone surrogate. For a change inside one row,
// whether a range lost the characters it had there.
bool QAsyncTreeSitterGlossmark::Private::fitStaleFormats(QTextBlock block, const QTextBlock &last, int from,
                                                         int removed, int added, bool inOneRow)
{
    // Qt's undo and redo join the rows they remove into the block of the first,
    // which keeps its ranges and takes the state of the last: an empty row left so
    // may hold ranges while its state says it has none. No other edit joins rows
    // so, and with undo switched off (a text being loaded) none can run.
    const bool joined = !inOneRow && document->isUndoRedoEnabled();
    const auto fitRow = [this, joined](const QTextBlock &row, int at, int removed, int added) {
        // Only a row that holds ranges of ours has a state, but for such an empty
        // row; Qt gives the rows it makes none, and asking a row without a layout
        // for its ranges makes one.
        if (!row.isValid() || (row.userState() == -1 && !(joined && row.length() == 1)))
            return false;
        const QString text = row.text();
        return fitStaleFormats(row, at, removed, added, [&text](int x) {
            return x > 0 && x < text.size() && text.at(x).isLowSurrogate()
                && text.at(x - 1).isHighSurrogate();
        });
    };
    if (inOneRow)
        return fitRow(block, from - block.position(), removed, added);
    // The edits announced while the change's edit block was open name its rows;
    // the rows between them kept their text.
    if (!touchedRows.empty()) {
        const int first = block.blockNumber();
        const int end = last.blockNumber() + 1;
        std::sort(touchedRows.begin(), touchedRows.end());
        int done = first;
        QTextBlock row = block;
        for (auto [from, to] : touchedRows) {
            from = std::max({from, first, done});
            to = std::min(to, end);
            if (from >= to)
                continue;
            row = from - row.blockNumber() < 64 ? row : document->findBlockByNumber(from);
            while (row.isValid() && row.blockNumber() < from)
                row = row.next();
            for (int n = from; n < to && row.isValid(); ++n, row = row.next())
                fitRow(row, -1, 0, 0);
            done = to;
        }
        return false;
    }
    for (;; block = block.next()) {
        fitRow(block, -1, 0, 0);
        if (!block.isValid() || block == last)
            return false;
    }
}

template<typename SplitsAPair>
bool QAsyncTreeSitterGlossmark::Private::fitStaleFormats(const QTextBlock &block, int at, int removed,
                                                         int added, SplitsAPair splitsAPair)
{
    QTextLayout *layout = block.layout();
    const QList<QTextLayout::FormatRange> current = layout->formats();
    // Ranges of an input method's text are Qt's to keep.
    if (current.isEmpty() || !layout->preeditAreaText().isEmpty())
        return false;
    const int length = block.length() - 1;
    const int oldEnd = at + removed;
    const int delta = added - removed;
    QList<QTextLayout::FormatRange> fitted;
    bool changed = false;
    bool cut = false;
    for (qsizetype i = 0; i < current.size(); ++i) {
        QTextLayout::FormatRange range = current.at(i);
        int start = range.start;
        int end = range.start + range.length;
        if (at >= 0) {
            cut = cut || (start < oldEnd && at < end && removed > 0);
            start = start >= oldEnd ? start + delta : start > at ? at + added : start;
            end = end <= at ? end : end >= oldEnd ? end + delta : at;
        }
        start = std::clamp(start, 0, length);
        end = std::clamp(end, start, length);
        if (splitsAPair(start))
            --start;
        if (splitsAPair(end))
            ++end;
        const bool same = start == range.start && end - start == range.length;
        if (!changed && same)
            continue;
        if (!changed) {
            changed = true;
            fitted.reserve(current.size());
            fitted.append(current.mid(0, i));
        }
        if (end <= start)
            continue;
        range.start = start;
        range.length = end - start;
        fitted.append(range);
    }
    if (changed)
        layout->setFormats(fitted);
    return cut;
}

void QAsyncTreeSitterGlossmark::Private::trackContentsChange(int from, int charsRemoved, int charsAdded)
{
    const auto done = qScopeGuard([this] {
        touchedRows.clear();
        contentsRevision = document ? document->revision() : -1;
    });
    forgetReads();
    textRow = -1;
    lastTextNode = TSNode {};
    // Only a change that no edit announced reaches a copy being made: it starts again.
    snapshot.reset();
    snapshotBlock = QTextBlock();
    if (!document)
        return;
    // Rows announced in an earlier edit block that changed nothing: Qt reported no
    // change for it, and they are no rows of this one.
    if (touchedRevision != document->revision())
        touchedRows.clear();
    // Rows a change before this one left without their colours: no edit has been
    // announced since, so the pending rows are in the same terms, and the
    // announcement of this change, if any, moves both.
    queueLostRows();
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
    const bool inOneRow = newCount == oldCount && newSpan == 1;
    reportedFirst = start;
    reportedEnd = start + newSpan;
    reportedDelta = newCount - oldCount;
    reportedRevision = document->revision();
    const bool rangesCut = fitStaleFormats(first, last, from, charsRemoved, charsAdded, inOneRow);
    noteLostRows(start, newSpan, inOneRow, rangesCut);
    if (newSpan < 1 || oldSpan < 1 || start + oldSpan > oldCount || rowCache.size() != supplements.size()) {
        resetSupplements();
        return;
    }
    replaceRows(start, oldSpan, newSpan);
    supplementPrefix.resize(size_t(newCount) + 1);
    supplementsValid = std::min(supplementsValid, start);
}

// Qt gives each row that an edit breaks off or puts in a new block, and the row
// where a removal across rows starts the block of the row where it ended: the
// rows of an edit across a row break hold no colours, or another row's, also
// where their text came back as it was. So does a change inside one row whose
// removed characters took ranges with them. An undo is announced only where the
// text differs, and a large change that keeps the rows is highlighted only where
// its rows differ, so these rows are queued besides: those of the edits announced
// in the edit block, else those of the change.
void QAsyncTreeSitterGlossmark::Private::noteLostRows(int start, int newSpan, bool inOneRow, bool rangesCut)
{
    if (!touchedRows.empty()) {
        // A row of its own is one its announcement queued.
        for (const auto &[from, to] : touchedRows) {
            if (to - from > 1)
                lostRows.emplace_back(from, to);
        }
    } else if (!inOneRow || rangesCut) {
        lostRows.emplace_back(start, start + newSpan);
    }
    // No announcement may follow: an undo that brings the text back as it was.
    if (!lostRows.empty() && !q->isRunning()) {
        startLine = INT_MAX;
        endLine = 0;
        timer->start();
    }
}

// An announcement that follows Qt's report of the same change may place it
// elsewhere: a comparison of the texts finds it where they first differ, and
// where the text repeats (a copy of the whole text pasted before it, then undone)
// that is not where Qt moved the blocks. When rows came or went, the rows between
// the two places hold the blocks, and the colours, of other rows than the
// announcement has there.
void QAsyncTreeSitterGlossmark::Private::noteMovedRows(int startRow, int newEndRow)
{
    if (reportedRevision != document->revision())
        return;
    reportedRevision = -1;
    if (reportedDelta == 0 || (startRow >= reportedFirst && newEndRow < reportedEnd))
        return;
    lostRows.emplace_back(std::min(startRow, reportedFirst), std::max(newEndRow + 1, reportedEnd));
}

// The rows of the last change that lost their colours join the waiting ones,
// once these are in the terms of the text after that change.
void QAsyncTreeSitterGlossmark::Private::queueLostRows()
{
    if (!lostRows.empty())
        queueRows(std::exchange(lostRows, {}));
}

// Rows [start, start + oldSpan) of the per-block copies and counts become newSpan
// rows not read yet; the rows after them move once.
void QAsyncTreeSitterGlossmark::Private::replaceRows(int start, int oldSpan, int newSpan)
{
    const auto at = [start](auto &rows, int offset) { return rows.begin() + start + offset; };
    if (newSpan > oldSpan) {
        supplements.insert(at(supplements, oldSpan), size_t(newSpan - oldSpan), -1);
        rowCache.insert(size_t(start + oldSpan), size_t(newSpan - oldSpan));
    } else if (newSpan < oldSpan) {
        supplements.erase(at(supplements, newSpan), at(supplements, oldSpan));
        rowCache.erase(size_t(start + newSpan), size_t(start + oldSpan));
    }
    const int common = std::min(oldSpan, newSpan);
    std::fill(at(supplements, 0), at(supplements, common), -1);
    for (int row = start; row < start + common; ++row)
        rowCache.forget(size_t(row));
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

// --- Following edits ---

namespace {

// Sanitized units of text: one per character, a surrogate pair counting one.
uint32_t sanitizedUnits(QStringView text)
{
    return uint32_t(text.size() - QAsyncTreeSitterGlossmark::_supplementCount(text));
}

// The place and byte offset reached from (byte, point) by text.
void advance(uint32_t byte, TSPoint point, QStringView text, uint32_t *endByte, TSPoint *endPoint)
{
    *endByte = byte + 2 * sanitizedUnits(text);
    const qsizetype lastBreak = text.lastIndexOf(u'\n');
    if (lastBreak < 0) {
        *endPoint = TSPoint {point.row, point.column + 2 * sanitizedUnits(text)};
        return;
    }
    *endPoint
        = TSPoint {point.row + uint32_t(text.count(u'\n')), 2 * sanitizedUnits(text.mid(lastBreak + 1))};
}

} // namespace

// The tree edit of a change. A change that carries its texts is measured on them:
// the old end from the removed text, as the text before the edit held it, and a
// surrogate pair that the edit splits at either end taken in whole on both sides.
// Other records are converted on the document as it is now.
TSInputEdit QAsyncTreeSitterGlossmark::Private::editFor(const QTextEditChange &change)
{
    TSInputEdit edit {};
    const int characters = document->characterCount();
    const bool measured = change.startCharacter >= 0 && change.oldEndCharacter >= change.startCharacter
        && change.newEndCharacter >= change.startCharacter && change.newEndCharacter < characters
        && change.removedText.size() == change.oldEndCharacter - change.startCharacter
        && change.addedText.size() == change.newEndCharacter - change.startCharacter;
    if (measured) {
        int start = change.startCharacter;
        QString removed = change.removedText;
        QString added = change.addedText;
        const QChar before = start > 0 ? document->characterAt(start - 1) : QChar();
        const QChar after = document->characterAt(change.newEndCharacter);
        if (before.isHighSurrogate()) {
            --start;
            removed.prepend(before);
            added.prepend(before);
        }
        if (after.isLowSurrogate()) {
            removed.append(after);
            added.append(after);
        }
        const QTextBlock block = document->findBlock(start);
        const int row = block.blockNumber();
        edit.start_byte = unsignedByte(q->_qcharToSanitizedByte(start));
        edit.start_point
            = TSPoint {unsignedByte(row),
                       unsignedByte(q->_lineQcharToSanitizedByteColumn(row, start - block.position()))};
        advance(edit.start_byte, edit.start_point, removed, &edit.old_end_byte, &edit.old_end_point);
        advance(edit.start_byte, edit.start_point, added, &edit.new_end_byte, &edit.new_end_point);
        return edit;
    }
    edit.start_byte = unsignedByte(q->_qcharToSanitizedByte(change.startCharacter));
    edit.old_end_byte = unsignedByte(q->_qcharToSanitizedByte(change.oldEndCharacter));
    edit.new_end_byte = unsignedByte(q->_qcharToSanitizedByte(change.newEndCharacter));
    const auto point = [this](QTextPoint p) {
        return TSPoint {unsignedByte(p.first),
                        unsignedByte(q->_lineQcharToSanitizedByteColumn(p.first, p.second))};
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
    return edit;
}

// A large change that keeps the number of rows, as the undo of a replace-all
// announces it, edits the tree row by row where the rows differ: a tree edit over
// the whole change would have all of it parsed again. The rows that differ go to
// rows. False, with nothing done, for any other change.
bool QAsyncTreeSitterGlossmark::Private::editLineByLine(const QTextEditChange &change,
                                                        std::vector<std::pair<int, int>> *rows)
{
    const QString &removed = change.removedText;
    const QString &added = change.addedText;
    if (removed.size() + added.size() < kLineByLineUnits || change.startCharacter < 0
        || removed.size() != change.oldEndCharacter - change.startCharacter
        || added.size() != change.newEndCharacter - change.startCharacter
        || change.newEndCharacter >= document->characterCount()
        || change.oldEndPoint.first - change.startPoint.first
            != change.newEndPoint.first - change.startPoint.first
        || removed.count(u'\n') != added.count(u'\n'))
        return false;
    // Nothing of a pair may lie outside the change.
    const int start = change.startCharacter;
    if ((start > 0 && document->characterAt(start - 1).isHighSurrogate())
        || document->characterAt(change.newEndCharacter).isLowSurrogate())
        return false;
    const QTextBlock block = document->findBlock(start);
    const int firstRow = block.blockNumber();
    uint32_t byte = unsignedByte(q->_qcharToSanitizedByte(start));
    TSPoint point {unsignedByte(firstRow),
                   unsignedByte(q->_lineQcharToSanitizedByteColumn(firstRow, start - block.position()))};
    qsizetype oldAt = 0;
    qsizetype newAt = 0;
    for (int row = firstRow;; ++row) {
        qsizetype oldEnd = removed.indexOf(u'\n', oldAt);
        qsizetype newEnd = added.indexOf(u'\n', newAt);
        const bool last = oldEnd < 0;
        if (last) {
            oldEnd = removed.size();
            newEnd = added.size();
        }
        const QStringView before = QStringView(removed).mid(oldAt, oldEnd - oldAt);
        const QStringView after = QStringView(added).mid(newAt, newEnd - newAt);
        if (before != after) {
            qsizetype prefix = 0;
            const qsizetype shorter = std::min(before.size(), after.size());
            while (prefix < shorter && before[prefix] == after[prefix])
                ++prefix;
            if (prefix > 0 && before[prefix - 1].isHighSurrogate())
                --prefix;
            qsizetype suffix = 0;
            while (suffix < shorter - prefix
                   && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
                ++suffix;
            if (suffix > 0 && before[before.size() - suffix].isLowSurrogate())
                --suffix;
            TSInputEdit edit {};
            advance(byte, point, before.left(prefix), &edit.start_byte, &edit.start_point);
            advance(edit.start_byte, edit.start_point, before.mid(prefix, before.size() - prefix - suffix),
                    &edit.old_end_byte, &edit.old_end_point);
            advance(edit.start_byte, edit.start_point, after.mid(prefix, after.size() - prefix - suffix),
                    &edit.new_end_byte, &edit.new_end_point);
            editTree(edit);
            edited.emplace_back(edit.start_point, edit.new_end_point);
            editedUnits += before.size() + after.size() - 2 * (prefix + suffix);
            if (!rows->empty() && rows->back().second == row)
                rows->back().second = row + 1;
            else
                rows->emplace_back(row, row + 1);
        }
        if (last)
            return true;
        // On to the next row, as the text now holds it.
        byte += 2 * sanitizedUnits(after) + 2;
        point = TSPoint {point.row + 1, 0};
        oldAt = oldEnd + 1;
        newAt = newEnd + 1;
    }
}

// Brings the per-block copies and counts in line with an announced edit. Qt tells
// contentsChange only when the outermost edit block closes, while the editing
// control announces each edit at once: whichever comes first moves the rows, the
// other finds the block count matched and only forgets the rows it names.
void QAsyncTreeSitterGlossmark::Private::followRows(int startRow, int oldEndRow, int newEndRow)
{
    forgetReads();
    textRow = -1;
    lastTextNode = TSNode {};
    const int blocks = document->blockCount();
    const int size = int(supplements.size());
    if (startRow < 0 || oldEndRow < startRow || newEndRow < startRow
        || rowCache.size() != supplements.size()) {
        resetSupplements();
        return;
    }
    const int delta = newEndRow - oldEndRow;
    if (delta != 0 && size + delta == blocks && oldEndRow < size) {
        replaceRows(startRow, oldEndRow - startRow + 1, newEndRow - startRow + 1);
    } else if (size == blocks && newEndRow < size) {
        for (int i = startRow; i <= newEndRow; ++i) {
            supplements[size_t(i)] = -1;
            rowCache.forget(size_t(i));
        }
    } else {
        resetSupplements();
        return;
    }
    supplementPrefix.resize(size_t(blocks) + 1);
    supplementsValid = std::min(supplementsValid, startRow);
}

// Keeps each row's mark from its last highlight, but for rows that an edit split
// or joined.
void QAsyncTreeSitterGlossmark::Private::followLeadingRows(int startRow, int oldEndRow, int newEndRow)
{
    const int blocks = document->blockCount();
    // Rows from a host's record may lie anywhere in an int: the difference and the
    // sum are taken wide.
    const qint64 delta = qint64(newEndRow) - oldEndRow;
    if (startRow < 0 || oldEndRow < startRow || newEndRow < startRow || oldEndRow >= int(leadingRows.size())
        || qint64(leadingRows.size()) + delta != blocks) {
        leadingRows.clear();
        return;
    }
    if (startRow == oldEndRow && delta == 0)
        return;
    const auto at = [this](int row) { return leadingRows.begin() + row; };
    // Rows that were split or joined: what they held is no longer any row's.
    const uint32_t lead = kLeadingAlways;
    if (delta > 0)
        leadingRows.insert(at(oldEndRow + 1), size_t(delta), lead);
    else if (delta < 0)
        leadingRows.erase(at(newEndRow + 1), at(oldEndRow + 1));
    std::fill(at(startRow), at(newEndRow + 1), lead);
}

// Moves the rows of the edits announced before, in the same edit block.
void QAsyncTreeSitterGlossmark::Private::shiftTouched(int startRow, int oldEndRow, int newEndRow)
{
    const int delta = newEndRow - oldEndRow;
    if (delta == 0)
        return;
    for (auto &[from, to] : touchedRows) {
        if (from > oldEndRow)
            from += delta;
        if (to - 1 > oldEndRow)
            to += delta;
        else if (to - 1 > startRow)
            to = std::min(to, newEndRow + 1);
        to = std::max(to, from);
    }
}

// Moves the pending rows with an edit that replaced rows startRow to oldEndRow by
// rows startRow to newEndRow.
void QAsyncTreeSitterGlossmark::Private::shiftPending(int startRow, int oldEndRow, int newEndRow)
{
    const int delta = newEndRow - oldEndRow;
    if (delta == 0)
        return;
    const auto move = [&](int row) {
        if (row <= startRow)
            return row;
        // The rows of a tree's edit may come from a host's record of any size.
        return row > oldEndRow ? std::max(0, clampToInt(qint64(row) + delta)) : std::min(row, newEndRow);
    };
    const auto moveRange = [&](std::pair<int, int> &range) {
        if (range.first >= range.second)
            return;
        range = {move(range.first), move(range.second - 1) + 1};
    };
    for (auto &[from, to] : edited) {
        from.row = uint32_t(move(int(from.row)));
        to.row = uint32_t(move(int(to.row)));
    }
    if (startLine < endLine && startLine != INT_MAX) {
        std::pair<int, int> current {startLine, endLine};
        moveRange(current);
        startLine = current.first;
        endLine = current.second;
    }
    for (auto &range : queued)
        moveRange(range);
}

// Adds rows [first, end) to those waiting, less the pending range. A step of many
// edits queues the rows of each in turn: finding its place costs no more than the
// ranges it meets.
void QAsyncTreeSitterGlossmark::Private::queueRows(int first, int end)
{
    if (!document)
        return;
    first = std::max(first, 0);
    end = std::min(end, document->blockCount());
    if (q->isRunning() && startLine < endLine && first < endLine && startLine < end) {
        if (first < startLine)
            insertQueued(first, startLine);
        if (end > endLine)
            insertQueued(endLine, end);
        return;
    }
    insertQueued(first, end);
}

void QAsyncTreeSitterGlossmark::Private::insertQueued(int first, int end)
{
    if (first >= end)
        return;
    // The ranges that overlap or touch the new one join it.
    auto from = std::lower_bound(queued.begin(), queued.end(), first,
                                 [](const auto &range, int row) { return range.second < row; });
    auto to = from;
    while (to != queued.end() && to->first <= end) {
        first = std::min(first, to->first);
        end = std::max(end, to->second);
        ++to;
    }
    if (from == to) {
        queued.insert(from, {first, end});
    } else {
        *from = {first, end};
        queued.erase(std::next(from), to);
    }
}

void QAsyncTreeSitterGlossmark::Private::queueRows(std::vector<std::pair<int, int>> ranges)
{
    if (!document || ranges.empty())
        return;
    const int blocks = document->blockCount();
    const bool pending = q->isRunning() && startLine < endLine;
    for (auto [first, end] : ranges) {
        first = std::max(first, 0);
        end = std::min(end, blocks);
        if (first >= end)
            continue;
        if (pending && first < endLine && startLine < end) {
            if (first < startLine)
                queued.emplace_back(first, startLine);
            if (end > endLine)
                queued.emplace_back(endLine, end);
        } else {
            queued.emplace_back(first, end);
        }
    }
    std::sort(queued.begin(), queued.end());
    std::deque<std::pair<int, int>> merged;
    for (const auto &range : queued) {
        if (range.first >= range.second)
            continue;
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    queued = std::move(merged);
}

// The waiting rows that the pending range reaches or touches join it: the pass
// walks them once, in turn, and not again from the queue.
void QAsyncTreeSitterGlossmark::Private::joinQueued()
{
    if (startLine >= endLine)
        return;
    auto from = std::lower_bound(queued.begin(), queued.end(), startLine,
                                 [](const auto &range, int row) { return range.second <= row; });
    auto to = from;
    while (to != queued.end() && to->first <= endLine) {
        startLine = std::min(startLine, to->first);
        endLine = std::max(endLine, to->second);
        ++to;
    }
    if (from != to)
        queued.erase(from, to);
    if (document)
        endLine = std::min(endLine, document->blockCount());
}

// Makes the next waiting rows the pending range; false when none wait.
bool QAsyncTreeSitterGlossmark::Private::takeQueued()
{
    const int blocks = document ? document->blockCount() : 0;
    while (!queued.empty()) {
        const auto range = queued.front();
        queued.pop_front();
        startLine = std::max(range.first, 0);
        endLine = std::min(range.second, blocks);
        if (startLine < endLine)
            return true;
    }
    return false;
}

// --- The rows in view first ---

// Colours the rows in view that wait for highlighting from a parse of the text
// around them, while the parse of the whole text goes on: from a row before them
// where a top-level statement seems to start to a little past them. The rows stay
// queued, so that the whole tree corrects them.
void QAsyncTreeSitterGlossmark::Private::servePreview()
{
    if (previewServed || viewFirst < 0 || !document)
        return;
    previewServed = true;
    const int blocks = document->blockCount();
    const int first = std::min(viewFirst, blocks);
    const int end = std::min(viewEnd, blocks);
    if (first >= end)
        return;
    // Only rows that wait for highlighting are coloured.
    const auto next = std::lower_bound(queued.begin(), queued.end(), std::pair<int, int> {first, INT_MIN},
                                       [](const auto &a, const auto &b) { return a.second <= b.first; });
    const bool waiting = (startLine < endLine && startLine < end && first < endLine)
        || (next != queued.end() && next->first < end);
    if (!waiting)
        return;
    int from = first;
    QTextBlock block = document->findBlockByNumber(first);
    for (int back = 0; from > 0 && back < kPreviewRowsBefore; ++back) {
        const QString text = block.text();
        const QChar c = text.isEmpty() ? QChar() : text.at(0);
        if (c.isLetter() || c == u'_' || c == u'@')
            break;
        block = block.previous();
        --from;
    }
    if (from > 0 && from == first - kPreviewRowsBefore) {
        from = first;
        block = document->findBlockByNumber(first);
    }

    previewStart = from;
    previewEnd = std::min(blocks, end + kPreviewRowsAfter);
    if (previewPadding.size() < from)
        previewPadding = QString(from, u'\n');
    // The window's bytes start at 2 per blank row above it; its rows are placed
    // from the window's start, not from the text's, which may not be counted yet.
    previewPosition = block.position();

    TSParser *previewParser = ts_parser_new();
    ts_parser_set_language(previewParser, language);
    previewing = true;
    forgetReads();
    TSTree *preview = ts_parser_parse(previewParser, nullptr, input());
    ts_parser_delete(previewParser);
    forgetReads();
    if (!preview) {
        previewing = false;
        return;
    }

    // Highlight the view from the window's tree, then put the whole one back.
    TSTree *whole = tree;
    ts_tree_cursor_delete(&topCursor);
    tree = preview;
    topCursor = ts_tree_cursor_new(ts_tree_root_node(tree));
    forgetCaptures();
    const auto restore = qScopeGuard([&] {
        ts_tree_cursor_delete(&topCursor);
        tree = whole;
        topCursor = ts_tree_cursor_new(ts_tree_root_node(tree));
        forgetCaptures();
        previewing = false;
        ts_tree_delete(preview);
    });
    highlightRows(first, end, false);
    queueRows(first, end);
}

// Whether row n is pending or queued.
bool QAsyncTreeSitterGlossmark::Private::rowWaits(int n) const
{
    if (startLine <= n && n < endLine)
        return true;
    const auto after = std::upper_bound(queued.begin(), queued.end(), n,
                                        [](int row, const auto &range) { return row < range.first; });
    return after != queued.begin() && n < std::prev(after)->second;
}

// Highlights rows [first, end), or only those of them that wait.
void QAsyncTreeSitterGlossmark::Private::highlightRows(int first, int end, bool waitingOnly)
{
    QTextBlock row = document->findBlockByNumber(first);
    int position = row.isValid() ? row.position() : 0;
    for (int n = first; n < end && row.isValid(); ++n) {
        const bool waits = !waitingOnly || rowWaits(n);
        if (waits) {
            hintBlock = row;
            hintNumber = n;
            hintPosition = position;
            const bool propagate = q->highlight(row);
            // The row waits for a later tick, and the pass reaches it in turn.
            if (scanStopped)
                break;
            // The row's mark and state are now the new ones: the pass, reaching it
            // again, would not see that the rest of its node, or the row after it,
            // needs highlighting too.
            if (!previewing && nodeLastRow > n)
                queueRows(n + 1, nodeLastRow + 1);
            if (!previewing && propagate && !rowWaits(n + 1))
                queueRows(n + 1, n + 2);
        }
        position += row.length();
        row = row.next();
    }
    hintBlock = QTextBlock();
    hintNumber = -1;
}

void QAsyncTreeSitterGlossmark::Private::markDirty(int number, int position, int length)
{
    // A row in view is marked on its own, so that only it is painted again.
    const bool inView = number >= viewFirst && number < viewEnd;
    if (gatherDirty && !inView) {
        if (dirtyFrom >= 0 && position == dirtyEnd) {
            dirtyEnd += length;
            return;
        }
        flushDirty();
        dirtyFrom = position;
        dirtyEnd = position + length;
        return;
    }
    flushDirty();
    document->markContentsDirty(position, length);
}

void QAsyncTreeSitterGlossmark::Private::flushDirty()
{
    if (dirtyFrom < 0)
        return;
    const int from = std::exchange(dirtyFrom, -1);
    if (document)
        document->markContentsDirty(from, dirtyEnd - from);
}

// Whether the pass would go on with rows above the view before the view. A pass
// that starts in the view (an edit there) colours it in turn: coloured ahead, its
// rows would be highlighted twice.
bool QAsyncTreeSitterGlossmark::Private::waitsAboveView() const
{
    const int next = startLine < endLine ? startLine : queued.empty() ? INT_MAX : queued.front().first;
    return viewFirst >= 0 && next < viewFirst;
}

// Highlights the rows in view that wait, from the current tree, ahead of the pass.
void QAsyncTreeSitterGlossmark::Private::highlightViewRows()
{
    viewPending = false;
    // Whether a row in view waits for a later tick. A scan that the pass left
    // stopped is the pass's: were it taken for the view's, every tick would come
    // back to the view, find nothing there, and return before the pass goes on.
    scanStopped = false;
    if (viewFirst < 0 || !document)
        return;
    const int blocks = document->blockCount();
    const int first = std::min(viewFirst, blocks);
    const int end = std::min(viewEnd, blocks);
    highlightRows(first, end, true);
    // A row that waits for a later tick: the view still comes first then.
    viewPending = scanStopped;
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
    {
        const TSQuery *query = d->query->get();
        const uint32_t patterns = ts_query_pattern_count(query);
        const uint32_t names = ts_query_capture_count(query);
        d->jointPatterns.assign(patterns, false);
        for (uint32_t p = 0; p < patterns; ++p) {
            uint32_t captured = 0;
            for (uint32_t id = 0; id < names; ++id)
                captured += ts_query_capture_quantifier_for_id(query, p, id) != TSQuantifierZero;
            d->jointPatterns[p] = captured > 1;
        }
    }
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
    d->parseSlice(true);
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
    // Two bound documents would both edit the one tree; the work for the one
    // bound before is dropped (a cancel).
    d->forgetDocument();
    d->document = document;
    d->editConnection = connect(document, &QTextDocumentEx::textEditChanged, this,
                                &QAsyncTreeSitterGlossmark::rehighlightPartial);
    Private *p = d.get();
    d->contentsConnection
        = connect(document, &QTextDocument::contentsChange, this,
                  [p](int from, int removed, int added) { p->trackContentsChange(from, removed, added); });
    // A document deleted while bound is let go at once: a parse out on the worker
    // would otherwise bring its tree back to it.
    d->destroyedConnection = connect(document, &QObject::destroyed, this, [p] { p->forgetDocument(); });
    d->resetSupplements();
    d->forgetCaptures();
    // Edits announced from here on are the only ones Qt has yet to report.
    d->contentsRevision = document->revision();
    d->treeValid = false;
    d->reparseNeeded = true;
    d->previewServed = false;
    if (!d->parseSlice()) {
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
    d->forgetDocument();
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
    // A parse on the worker goes on: the pass waits for its tree.
    d->timer->stop();
    if (!d->document)
        throw RuntimeError(QStringLiteral("no document is bound"));
    d->startLine = 0;
    d->endLine = d->document->blockCount();
    d->queued.clear();
    d->lostRows.clear();
    d->dropComparisons();
    d->viewPending = true;
    d->timer->start();
}

void QAsyncTreeSitterGlossmark::rehighlightPartial(const QTextEditChange &change)
{
    if (!d->document)
        return;
    // A host's record may name rows anywhere in an int. No document has this many
    // rows, and within them the sums and differences of rows below cannot overflow;
    // a negative row stays negative, which the steps below take as malformed.
    static constexpr int kRowBound = std::numeric_limits<int>::max() / 4;
    const auto bounded = [](int row) { return std::clamp(row, -1, kRowBound); };
    const int startRow = bounded(change.startPoint.first);
    const int oldEndRow = bounded(change.oldEndPoint.first);
    const int newEndRow = bounded(change.newEndPoint.first);
    // The per-block copies first: the conversions read them.
    d->followRows(startRow, oldEndRow, newEndRow);
    d->followLeadingRows(startRow, oldEndRow, newEndRow);
    // The rows of a comparison still out move with the edit; those highlighted
    // since may need it again.
    for (const std::shared_ptr<GlossRangesJob> &job : d->comparisons) {
        if (oldEndRow != newEndRow)
            job->laterMoves.push_back({startRow, oldEndRow, newEndRow});
        job->covered.clear();
    }
    d->dropParse();
    // An edit announced while its edit block is still open: Qt tells the change
    // when the block closes. Rows that lost their colours at a change Qt told
    // before move with this edit; an announcement after Qt's, of the same change,
    // finds them in place.
    const bool inEditBlock = d->document->revision() != d->contentsRevision;
    if (inEditBlock)
        d->queueLostRows();
    else
        d->noteMovedRows(startRow, newEndRow);
    const auto queueLost = qScopeGuard([this] { d->queueLostRows(); });
    const bool running = isRunning();
    if (running)
        d->shiftPending(startRow, oldEndRow, newEndRow);
    if (inEditBlock) {
        // Those of an earlier block that changed nothing belong to no change Qt
        // will report.
        if (d->touchedRevision != d->document->revision()) {
            d->touchedRows.clear();
            d->touchedRevision = d->document->revision();
        }
        d->shiftTouched(startRow, oldEndRow, newEndRow);
        d->touchedRows.emplace_back(startRow, newEndRow + 1);
    }
    // The entries made from the tree are dropped when the reparse replaces it;
    // nothing reads them before.
    std::vector<std::pair<int, int>> lineRows;
    if (d->treeValid && d->editLineByLine(change, &lineRows)) {
        // The undo of a replace-all, say: one change over many rows, most of them
        // unchanged. Only the rows that changed are parsed and highlighted again.
        d->reparseNeeded = true;
        d->previewServed = false;
        if (lineRows.empty())
            return;
        // One range from the first row to the last: a pass walks its rows in turn,
        // which costs less than reaching each changed row on its own.
        const int first = lineRows.front().first;
        const int end = lineRows.back().second;
        if (running && d->startLine < d->endLine) {
            d->startLine = std::min(first, d->startLine);
            d->endLine = std::min(d->document->blockCount(), std::max(end, d->endLine));
        } else {
            d->startLine = first;
            d->endLine = end;
            d->timer->start();
        }
        return;
    }
    // The tree a worker brings back takes the edit too, even when it is the first
    // tree of the text.
    if (d->treeValid || d->workerJob) {
        const TSInputEdit edit = d->editFor(change);
        d->editTree(edit);
        d->edited.emplace_back(edit.start_point, edit.new_end_point);
    }
    // The parse waits for the timer: the edit block around the edit may go on.
    d->reparseNeeded = true;
    d->previewServed = false;
    d->editedUnits += qint64(change.oldEndCharacter) - change.startCharacter + change.newEndCharacter
        - change.startCharacter;

    if (running && d->startLine < d->endLine) {
        // Within a step of edits (a replace-all), rows apart from the pending ones
        // wait in the queue: edits spread over the text are not highlighted as one
        // span. A lone edit widens the pending range.
        if (inEditBlock && (startRow > d->endLine || newEndRow + 1 < d->startLine)) {
            d->queueRows(startRow, newEndRow + 1);
            return;
        }
        d->startLine = std::min(startRow, d->startLine);
        d->endLine = std::min(d->document->blockCount(), std::max(newEndRow + 1, d->endLine));
        d->joinQueued();
    } else {
        d->startLine = startRow;
        d->endLine = newEndRow + 1;
        d->timer->start();
    }
}

bool QAsyncTreeSitterGlossmark::isRunning() const
{
    return d->timer->isActive() || d->workerJob || !d->comparisons.empty();
}

void QAsyncTreeSitterGlossmark::cancel()
{
    d->timer->stop();
    d->withdrawWorker();
    d->dropComparisons();
}

void QAsyncTreeSitterGlossmark::_setRowsInView(int first, int end)
{
    if (first == d->viewFirst && end == d->viewEnd)
        return;
    d->viewFirst = first < 0 || end <= first ? -1 : first;
    d->viewEnd = d->viewFirst < 0 ? -1 : end;
    // A long pass colours the new view ahead of the rest, or from a parse of the
    // text around it while the whole text is still being parsed.
    if (isRunning()) {
        d->viewPending = true;
        d->previewServed = false;
        // While the worker parses, a tick colours the new view and stops again.
        if (d->workerJob)
            d->timer->start();
        // While it looks for the rows a reparse changed, the new view may be
        // among them: it is highlighted again at once.
        if (!d->workerJob && !d->comparisons.empty() && d->viewFirst >= 0) {
            d->queueRows(d->viewFirst, d->viewEnd);
            d->timer->start();
        }
    }
}

void QAsyncTreeSitterGlossmark::_setSliceBudget(qint64 micros)
{
    d->sliceNanos = std::max<qint64>(micros, 0) * 1000;
    d->shareNanos = d->sliceNanos * 3 / 5;
}

void QAsyncTreeSitterGlossmark::_setCopyAtOnceLimit(qsizetype units)
{
    d->copyAtOnceLimit = std::max<qsizetype>(units, 0);
}

qint64 QAsyncTreeSitterGlossmark::_searchSteps() const
{
    return d->searchSteps;
}

qint64 QAsyncTreeSitterGlossmark::_recolouredRows() const
{
    return d->recolouredRows;
}

void QAsyncTreeSitterGlossmark::_setResultGate(ResultGate gate)
{
    d->resultGate = std::move(gate);
}

qint64 QAsyncTreeSitterGlossmark::_jobsSent() const
{
    return d->jobsSent;
}

void QAsyncTreeSitterGlossmark::_timeout()
{
    try {
        QElapsedTimer clock;
        clock.start();
        d->tickClock = d->shareNanos > 0 ? &clock : nullptr;
        d->tickShare = d->shareNanos;
        const auto tickEnded = qScopeGuard([this] { d->tickClock = nullptr; });
        if (!d->document) {
            d->timer->stop();
            return;
        }
        // Rows a change left without colours, with no announcement after it.
        if (!d->lostRows.empty()) {
            d->queueLostRows();
            d->viewPending = d->viewPending || d->waitsAboveView();
        }
        if (d->workerJob) {
            // The worker's tree comes back by a queued call; meanwhile only the
            // view is coloured.
            d->servePreview();
            d->timer->stop();
            return;
        }
        if (d->reparseNeeded || d->parsePending) {
            // A parse known to be long, or going on while the view moved: the view
            // is coloured before the slice.
            if (d->parsePending || !d->treeValid || d->editedUnits > kLargeEditUnits)
                d->servePreview();
            // A long parse goes on on the worker: its last steps cannot be split
            // into slices.
            if (d->parsePending && d->sliceNanos > 0
                && (d->straightThrough
                    || (d->parseSlices >= kHandOverSlices && d->edited.size() <= kHandOverEdits))) {
                if (d->fillSnapshot(clock)) {
                    d->handOff();
                    d->timer->stop();
                }
                return;
            }
            if (!d->parseSlice()) {
                d->servePreview();
                return;
            }
            d->viewPending = d->viewPending || d->sliced || d->waitsAboveView();
        }
        // Every pass takes as many rows as a tick's share of time allows, those in
        // view first: at one row a tick, a small file took thousands of ticks.
        const bool shared = d->shareNanos > 0;
        if (d->viewPending) {
            d->highlightViewRows();
            if (d->scanStopped || (shared && clock.nsecsElapsed() >= d->shareNanos))
                return;
        }
        if (d->startLine >= d->endLine && !d->takeQueued()) {
            d->timer->stop();
            // The pass is done: what it kept to find captures fast (runs of the
            // largest nodes, the children of the module) would only hold memory.
            d->forgetCaptures();
            return;
        }
        QTextDocumentEx *document = d->document;
        d->gatherDirty = true;
        const auto markGathered = qScopeGuard([this] {
            d->gatherDirty = false;
            d->flushDirty();
        });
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
            for (int i = d->startLine; i < batchEnd; ++i) {
                highlightAt(i);
                if (d->scanStopped) {
                    d->startLine = i;
                    return;
                }
            }
            d->startLine = batchEnd;
            if (!shared)
                return;
        }
        do {
            if (d->startLine >= d->endLine && (!shared || !d->takeQueued()))
                return;
            d->nodeLastRow = -1;
            const bool propagate = highlightAt(d->startLine);
            if (d->scanStopped)
                return;
            d->startLine += 1;
            const int end = d->endLine;
            if (propagate && d->startLine >= d->endLine)
                d->endLine = std::min(document->blockCount(), d->startLine + 1);
            // The rest of the row's node follows: its names may have changed order.
            if (d->nodeLastRow >= d->endLine)
                d->endLine = std::min(document->blockCount(), d->nodeLastRow + 1);
            if (d->endLine != end)
                d->joinQueued();
        } while (shared && clock.nsecsElapsed() < d->shareNanos);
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
            const int startRow = clampToInt(ts_node_start_point(capture.node).row);
            const int count = clampToInt(ts_node_end_point(capture.node).row) - startRow + 1;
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
        return clampToInt(twice);
    const QTextBlock block = document->findBlock(qcharPos);
    if (!block.isValid())
        return clampToInt(twice);
    const int number = block.blockNumber();
    const int inBlock = d->supplementsOfBlock(number, &block) == 0
        ? 0
        : _supplementCountUpTo(block.text(), qcharPos - block.position());
    return clampToInt(2LL * (qcharPos - (d->supplementsBefore(number) + inBlock)));
}

int QAsyncTreeSitterGlossmark::_lineQcharToSanitizedByteColumn(int row, int qcharCol) const
{
    const long long twice = 2LL * qcharCol;
    QTextDocumentEx *document = d->document;
    if (qcharCol <= 0 || !document)
        return clampToInt(twice);
    const QTextBlock block = document->findBlockByNumber(row);
    if (!block.isValid())
        return clampToInt(twice);
    if (d->supplementsOfBlock(row, &block) == 0)
        return clampToInt(twice);
    return clampToInt(2LL * (qcharCol - _supplementCountUpTo(block.text(), qcharCol)));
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
