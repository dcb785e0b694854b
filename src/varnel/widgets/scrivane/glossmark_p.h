#pragma once

// Internal to the highlighter: its state, shared by the sources of the class.

#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/glossquery.h"
#include "varnel/widgets/scrivane/lrucache.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

#include <tree_sitter/api.h>

#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace varnel {

// A text up to this many UTF-16 units is copied for a whole parse at once.
inline constexpr qsizetype kWholeAtOnceUnits = qsizetype(1) << 21;

// One captured node, as the query cursor reported it.
struct GlossCapture
{
    TSNode node;
    uint32_t startByte;
    uint32_t endByte;
    TSPoint start;
    TSPoint end;
    uint32_t id; // capture name
    uint32_t pattern; // pattern of its match
    uint32_t order; // position in the report order
    uint32_t depth; // levels between the node and its match's root
};

// Buffers of runs that are gone, for the next runs: a buffer written afresh costs
// more in page faults than the query that fills it.
struct GlossRunBuffers
{
    std::vector<std::vector<GlossCapture>> captures;
    std::vector<std::vector<uint32_t>> indices;
};

// The captures of one query run over a node (or over a window of rows of a very
// large node), with the captures touching each row.
struct GlossCaptureRun
{
    GlossCaptureRun() = default;
    GlossCaptureRun(const GlossCaptureRun &) = delete;
    GlossCaptureRun &operator=(const GlossCaptureRun &) = delete;
    ~GlossCaptureRun();
    // Where the buffers go when the run is freed.
    std::weak_ptr<GlossRunBuffers> spare;

    TSNode anchor;
    uint32_t startByte = 0;
    uint32_t endByte = 0;
    bool windowed = false;
    uint32_t rowLo = 0; // rows [rowLo, rowHi) are indexed
    uint32_t rowHi = 0;
    std::vector<GlossCapture> captures; // report order
    bool startSorted = true; // start bytes never decrease in report order
    std::vector<uint32_t> rowOffsets;
    std::vector<uint32_t> rowEntries;
    std::vector<uint32_t> firstOrder; // per capture id: first report position, or UINT_MAX
    // The highest ancestor of the anchor, below the top-level node, at which a match
    // may start that captures something on the anchor's rows (null: none), once known.
    mutable bool aboveKnown = false;
    mutable TSNode above {};

    // Indices into captures of those touching row, in report order.
    std::pair<const uint32_t *, const uint32_t *> row(uint32_t r) const
    {
        if (r < rowLo || r >= rowHi)
            return {nullptr, nullptr};
        const uint32_t *base = rowEntries.data();
        return {base + rowOffsets[r - rowLo], base + rowOffsets[r - rowLo + 1]};
    }
};

// The captures of the highlight query on one node: the node-captures cache's value.
struct GlossNodeCaptures
{
    TSNode node;
    uint32_t startByte = 0;
    uint32_t endByte = 0;
    bool empty = true;
    // A node queried itself owns every capture of its run; a node inside another
    // node's run owns those its own query would report.
    bool owner = true;
    std::shared_ptr<const GlossCaptureRun> run;
    std::vector<uint32_t> nameOrder; // per capture id: first report position within the node
    // Of another node's run: which of its captures from ownedFirst on are the node's.
    size_t ownedFirst = 0;
    std::vector<bool> owned;
    // The parent, found once for the rows that climb to it.
    TSNode parent {};
    bool parentKnown = false;
    // Very large nodes are queried a window of rows at a time; nameOrder then ranks
    // the names by their first captures in the node, as far as they were found in
    // the rows before scannedRow (the captures that start there were all seen), and
    // leadOrder tells the report position of each name's first capture where the
    // window holds it.
    bool giant = false;
    struct Window
    {
        uint32_t window;
        std::shared_ptr<const GlossCaptureRun> run;
        std::vector<uint32_t> leadOrder;
    };
    std::vector<Window> windows;
    std::vector<uint32_t> leadOrder;
    uint32_t scannedRow = 0;
    uint32_t namesFound = 0;
    struct First
    {
        const void *id = nullptr;
        uint32_t startByte = 0;
        uint32_t pattern = UINT32_MAX;
    };
    std::vector<First> firsts; // per capture id
};

struct GlossNodeKey
{
    const void *id;
    uint32_t startByte;
    bool operator==(const GlossNodeKey &other) const = default;
};

struct GlossNodeKeyHash
{
    size_t operator()(const GlossNodeKey &key) const noexcept
    {
        return std::hash<const void *>()(key.id) ^ (size_t(key.startByte) * 0x9e3779b97f4a7c15ULL);
    }
};

// Whether tree has an error or a missing node within kRowsAroundAPause rows of
// where a parse paused (byte offsets). Tree-sitter, resumed, takes its stack
// versions in another order than a parse run straight through; with one version,
// as wherever the text parses cleanly, that changes nothing, but while it tries
// several around an error it may then recover otherwise.
bool errorNearPauses(const TSTree *tree, std::vector<uint32_t> pauses);

// A parse too long for the GUI thread's slices: the paused parser goes on from a
// copy of the text, sanitized as the parser reads it, on the highlighter's thread.
struct GlossParseJob
{
    GlossParseJob() = default;
    GlossParseJob(const GlossParseJob &) = delete;
    GlossParseJob &operator=(const GlossParseJob &) = delete;
    ~GlossParseJob();

    // Until it is handed over, only the GUI thread touches the job; then only the
    // worker, until done is set; the owner then takes result.
    TSParser *parser = nullptr;
    TSTree *oldTree = nullptr; // a copy: the GUI thread goes on editing its own
    std::unique_ptr<char16_t[]> text;
    QString wholeText; // in place of text: the copy a whole parse read from
    size_t capacity = 0;
    size_t units = 0;
    const char16_t *data() const
    {
        return text ? text.get() : reinterpret_cast<const char16_t *>(wholeText.constData());
    }
    // Called on the worker once done is set.
    std::function<void()> finished;
    std::atomic<bool> cancelled {false};
    // Where the parser stood at each pause of its parse on the GUI thread: a tree
    // that it ends with is parsed again straight through when it has an error
    // near one.
    std::vector<uint32_t> pauses;

    TSTree *result = nullptr;
    qint64 nanos = 0;
    // The root's children by end byte, when it has many (see childForByte):
    // listing a long module's takes longer than a slice.
    std::vector<std::pair<uint32_t, TSNode>> rootChildren;
    void wait();
    void finish();

private:
    std::mutex _mutex;
    std::condition_variable _done;
    bool _finished = false;
};

// The rows a reparse changed, as tree-sitter finds them: it compares every
// top-level statement of the two trees, which in a long text takes longer than a
// slice, so the comparison runs on the highlighter's thread.
struct GlossRangesJob
{
    GlossRangesJob() = default;
    GlossRangesJob(const GlossRangesJob &) = delete;
    GlossRangesJob &operator=(const GlossRangesJob &) = delete;
    ~GlossRangesJob();

    // Copies: the tree the reparse started from, edited, and the reparse's tree.
    // The worker compares and frees them.
    TSTree *before = nullptr;
    TSTree *after = nullptr;
    std::atomic<bool> cancelled {false};
    // Called on the worker once done is set.
    std::function<void()> finished;
    // Written by the worker before done is set: the changed rows, [first, end).
    std::vector<std::pair<int, int>> rows;
    std::atomic<bool> done {false};
    // GUI thread only: the edits announced since it left that added or removed
    // rows, as (start row, old end row, new end row), which move its rows; and the
    // rows highlighted since the last edit from a tree that holds its changes,
    // which need no highlighting again.
    std::vector<std::array<int, 3>> laterMoves;
    std::vector<std::pair<int, int>> covered;
};

// The rows [first, end) of node.
std::pair<int, int> nodeRows(TSNode node);
// Rows [first, end) where the syntax of after differs from that of before, an
// edited tree and its reparse: tree-sitter's changed ranges, in order.
std::vector<std::pair<int, int>> changedRowRanges(const TSTree *before, const TSTree *after);
// On the worker: the rows that the job's reparse changed, then its trees freed.
void runComparison(GlossRangesJob &job);

// The one thread of a highlighter, started on first use. It runs the parses that
// outlast a slice (see GlossParseJob) and the comparisons of long trees (see
// GlossRangesJob), and frees replaced trees, and parsers
// dropped in the middle of a parse: freeing a large tree takes longer than a
// slice. Trees are immutable once built and tree-sitter counts the references to
// their shared parts atomically; nothing else crosses between the threads.
class GlossReleaser
{
public:
    GlossReleaser() = default;
    GlossReleaser(const GlossReleaser &) = delete;
    GlossReleaser &operator=(const GlossReleaser &) = delete;
    ~GlossReleaser();

    void release(TSTree *tree);
    void release(TSParser *parser);
    // Anything else large, freed as the last reference goes.
    void release(std::shared_ptr<void> anything);
    void parse(std::shared_ptr<GlossParseJob> job);
    void compare(std::shared_ptr<GlossRangesJob> job);

private:
    using Item = std::variant<TSTree *, TSParser *, std::shared_ptr<GlossParseJob>,
                              std::shared_ptr<GlossRangesJob>, std::shared_ptr<void>>;
    void push(Item item);
    static void handle(Item item);
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Item> _items;
    bool _stopping = false;
    std::thread _worker;
};

// Copies of some rows' text, by row number, in 4 bytes a row: most rows hold none.
class GlossRowCache
{
public:
    size_t size() const { return _slots.size(); }
    void assign(size_t rows)
    {
        _slots.assign(rows, 0);
        _texts.clear();
        _free.clear();
    }
    // The copy of row, empty (null) when none is kept; it may be filled in.
    QString &at(size_t row)
    {
        uint32_t &slot = _slots[row];
        if (slot == 0) {
            if (_free.empty()) {
                _texts.emplace_back();
                slot = uint32_t(_texts.size());
            } else {
                slot = _free.back();
                _free.pop_back();
            }
        }
        return _texts[slot - 1];
    }
    void forget(size_t row)
    {
        uint32_t &slot = _slots[row];
        if (slot == 0)
            return;
        _texts[slot - 1] = QString();
        _free.push_back(slot);
        slot = 0;
    }
    void insert(size_t at, size_t rows) { _slots.insert(_slots.begin() + qsizetype(at), rows, 0); }
    void erase(size_t from, size_t to)
    {
        for (size_t row = from; row < to; ++row)
            forget(row);
        _slots.erase(_slots.begin() + qsizetype(from), _slots.begin() + qsizetype(to));
    }

private:
    std::vector<uint32_t> _slots; // 1 + index into _texts, or 0
    std::vector<QString> _texts;
    std::vector<uint32_t> _free;
};

struct QAsyncTreeSitterGlossmark::Private
{
    explicit Private(QAsyncTreeSitterGlossmark *q);
    ~Private();

    // Parsing.
    static const char *readInput(void *payload, uint32_t byteIndex, TSPoint position, uint32_t *bytesRead);
    static bool parseProgress(TSParseState *state);
    TSInput input();
    const char *readChunk(TSPoint position, uint32_t *bytesRead);
    bool parseSlice(bool allAtOnce = false);
    bool continueParse(bool allAtOnce = false);
    void replaceTree(TSTree *tree);
    void dropParse();
    void adoptTree(TSTree *result, size_t editsCovered);
    void editTree(const TSInputEdit &edit);
    bool fillSnapshot(const QElapsedTimer &clock);
    // Goes on with the copy a whole parse reads from, as far as the tick's share
    // allows; whether it holds the whole text (1), needs more ticks (0), or cannot
    // serve (-1).
    int continueWhole(const QElapsedTimer &clock);
    void handOff();
    void adoptWorkerTree(const std::shared_ptr<GlossParseJob> &job);
    void withdrawWorker();
    // Drops the work for the document bound until now and what was kept of it:
    // it is being unbound, or it is gone, so a late result must not reach it.
    void forgetDocument();
    void forgetCaptures();
    void finishParse();

    // Following edits: the tree edit of an announced change, and the rows it moves.
    TSInputEdit editFor(const QTextEditChange &change);
    bool editLineByLine(const QTextEditChange &change, std::vector<std::pair<int, int>> *rows);
    void followRows(int startRow, int oldEndRow, int newEndRow);
    void shiftPending(int startRow, int oldEndRow, int newEndRow);
    void queueRows(int first, int end);
    void queueRows(std::vector<std::pair<int, int>> ranges);
    // The changed rows of a reparse in a long text: found around the edits, or
    // else on the worker.
    bool changedRowsNearEdits(TSTree *before, TSTree *after, size_t editsCovered,
                              std::vector<std::pair<int, int>> *rows) const;
    void compareOnWorker(TSTree *result);
    void adoptChangedRows(const std::shared_ptr<GlossRangesJob> &job);
    // What a worker job calls once done: adopt then runs on the GUI thread, unless
    // the highlighter or the job is gone by then.
    template<typename Job>
    std::function<void()> adoptionOf(const std::shared_ptr<Job> &job,
                                     void (Private::*adopt)(const std::shared_ptr<Job> &));
    void noteHighlighted(int row);
    void dropComparisons();
    void insertQueued(int first, int end);
    void joinQueued();
    bool takeQueued();

    // The rows in view, coloured first while a long parse or pass runs.
    void servePreview();
    void highlightViewRows();
    bool waitsAboveView() const;
    void highlightRows(int first, int end, bool waitingOnly);
    // Marks a recoloured row's text dirty for the document's layout. Within a
    // tick, consecutive rows out of view are marked by one call at the tick's end:
    // each call makes the layout look the row up and announce a repaint.
    void markDirty(int number, int position, int length);
    void flushDirty();
    bool rowWaits(int n) const;
    uint32_t previewRowByte(int position, int row);

    // The per-block counts of supplementary characters.
    void trackContentsChange(int from, int charsRemoved, int charsAdded);
    void replaceRows(int start, int oldSpan, int newSpan);
    void shiftTouched(int startRow, int oldEndRow, int newEndRow);
    void noteLostRows(int start, int newSpan, bool inOneRow, bool rangesCut);
    void noteMovedRows(int startRow, int newEndRow);
    void queueLostRows();
    bool fitStaleFormats(QTextBlock first, const QTextBlock &last, int from, int removed, int added,
                         bool inOneRow);
    template<typename SplitsAPair>
    bool fitStaleFormats(const QTextBlock &block, int at, int removed, int added, SplitsAPair splitsAPair);
    void resetSupplements();
    int supplementsOfBlock(int number, const QTextBlock *known = nullptr);
    int supplementsBefore(int number);

    // Block highlighting.
    TSNode nodeForRow(int position, uint32_t row, uint32_t byteLength);
    TSNode topLevelAt(TSPoint point, uint32_t rowStartByte);
    TSNode childForByte(TSNode parent, uint32_t byte);
    std::shared_ptr<GlossNodeCaptures> capturesOf(TSNode node, uint32_t row);
    std::shared_ptr<GlossCaptureRun> runQuery(TSNode node, bool windowed, uint32_t rowLo, uint32_t rowHi);
    template<typename Take> void eachCapture(TSNode node, Take take);
    size_t scanNames(GlossNodeCaptures &view, uint32_t row, const std::vector<bool> &wanted, size_t missing);
    bool nameFound(GlossNodeCaptures &view, TSNode node, uint32_t id, uint32_t pattern);
    bool hasAnyCapture(TSNode node);
    bool owns(const GlossNodeCaptures &view, const GlossCapture &capture);
    bool descend(TSNode ancestor, TSNode node, std::vector<TSNode> *path);
    bool isAncestorWithin(TSNode ancestor, TSNode node, int levels);
    TSNode matchRootAbove(TSNode anchor);
    void gatherRow(const std::shared_ptr<GlossNodeCaptures> &view, uint32_t row, bool outer = true);
    void gatherTopLevelRow(uint32_t row, uint32_t byteLength);
    const QString &rowText(uint32_t row, const QTextBlock *known = nullptr);
    QStringView nodeText(TSNode node);

    QAsyncTreeSitterGlossmark *q;
    QPointer<QTextDocumentEx> document;
    QCodeSchemePtr scheme;
    QTimer *timer = nullptr;
    int startLine = 0;
    int endLine = 0;
    int firstBatchLines = 100;
    const TSLanguage *language = nullptr;
    std::unique_ptr<GlossQuery> query;
    std::unique_ptr<GlossQuery> foldQuery;
    TSParser *parser = nullptr;
    TSQueryCursor *queryCursor = nullptr;
    TSQueryCursor *foldQueryCursor = nullptr;
    TSTree *tree = nullptr;
    GlossReleaser releaser;
    LruCache<GlossNodeKey, std::shared_ptr<GlossNodeCaptures>, GlossNodeKeyHash> nodeCapturesCache {25};
    PacemeterPtr pacemeter;
    bool perfTracing = false;
    ResultGate resultGate;
    qint64 jobsSent = 0;

    QMetaObject::Connection editConnection;
    QMetaObject::Connection contentsConnection;
    QMetaObject::Connection destroyedConnection;

    // Edits recorded since the last parse; the timer parses them.
    bool reparseNeeded = false;
    // A parse that did not finish within its slice goes on from the timer.
    bool parsePending = false;
    bool parseIncremental = false;
    // The tree belongs to a text of the bound document (false until a fresh parse
    // of it ends): only then do edits carry over to it.
    bool treeValid = false;
    // A long parse: the copy of the text being made for it, the row and block it
    // goes on from; then the job out on the worker, the edits announced since it
    // left (applied to the tree it brings back) and how many entries of edited it
    // covers.
    std::shared_ptr<GlossParseJob> snapshot;
    int snapshotRow = 0;
    QTextBlock snapshotBlock;
    std::shared_ptr<GlossParseJob> workerJob;
    std::vector<TSInputEdit> laterEdits;
    size_t editedAtHandOff = 0;
    // The last parse needed more than one slice: ticks then work for a time share.
    bool sliced = false;
    // Where the parse going on paused (see errorNearPauses). Its tree, when it has an
    // error near one, is thrown away and the parse run again straight through, on
    // the worker (straightThrough, until it is handed over) or here when no pause
    // is allowed.
    std::vector<uint32_t> pauses;
    bool straightThrough = false;
    int parseSlices = 0;
    // How long a parse slice and a tick's highlighting may take; 0: a parse without
    // a limit, and one row a tick after the first batch and the rows in view.
    qint64 sliceNanos = 20'000'000;
    qint64 shareNanos = 12'000'000;
    QElapsedTimer sliceClock;

    // Rows [first, end) of the edits announced inside an edit block that Qt has not
    // reported yet, and the block's revision (Qt moves it once per outermost block),
    // and the document's revision when it last reported a change.
    std::vector<std::pair<int, int>> touchedRows;
    int touchedRevision = -1;
    int contentsRevision = -1;
    // Rows [first, end) that Qt's last reported change left without their colours,
    // in the text after it, until they join the waiting rows.
    std::vector<std::pair<int, int>> lostRows;
    // Where Qt's last reported change lies, rows [reportedFirst, reportedEnd) after
    // it, how many rows it added, and the revision it came in (-1: none pending).
    int reportedFirst = 0;
    int reportedEnd = 0;
    int reportedDelta = 0;
    int reportedRevision = -1;

    // Rows waiting beyond the pending range, sorted and apart: rows that a
    // reparse changed, rows of further edits.
    std::deque<std::pair<int, int>> queued;
    // Where the edits since the last parse lie in the text now, start and new end:
    // after the parse, the rows of the node around each are highlighted again,
    // since which node spans a row there may change with the edit.
    std::vector<std::pair<TSPoint, TSPoint>> edited;
    // Comparisons out on the worker, oldest first: until each is back, the rows
    // it will name wait, and the highlighter is not idle.
    std::vector<std::shared_ptr<GlossRangesJob>> comparisons;

    // The rows the editor shows, [viewFirst, viewEnd), or -1 when not told.
    int viewFirst = -1;
    int viewEnd = -1;
    // Characters the edits since the last parse removed and added.
    qint64 editedUnits = 0;
    // The view is to be highlighted ahead of the pass.
    bool viewPending = false;
    // The view was coloured from a parse of the text around it, for this parse.
    bool previewServed = false;
    // While the view is coloured from that parse: its first and end rows, and the
    // document position of the first.
    bool previewing = false;
    int previewStart = 0;
    int previewEnd = 0;
    int previewPosition = 0; // of the window's first row
    QString previewPadding;

    // Blocks the parser read, sanitized, each with its line feed, kept until the
    // block changes (null when not read): a reparse reads again the rows where the
    // statements it keeps begin. The last block read leads to the next one.
    GlossRowCache rowCache;
    int lastReadRow = -1;
    QTextBlock lastReadBlock;
    // The row a whole parse read last, and its number (-1: none).
    QString scratchRow;
    int scratchNumber = -1;
    void forgetReads();

    // A whole parse reads one copy of the text, sanitized a stretch ahead
    // of the parser: fetching the blocks one by one cost a third of the parse.
    // [0, written) holds the sanitized rows, each with its line feed, made from
    // the document's first copied characters (of length). Dropped when the parse
    // ends.
    struct WholeText
    {
        QString text;
        qsizetype written = 0;
        qsizetype copied = 0;
        qsizetype length = 0;
        bool ended = false;
        std::vector<uint32_t> rowStarts; // sanitized offset of each row, and one past
        int pairs = 0; // supplementary characters of the row being sanitized
        int revision = -1;
        bool unusable = false;
    };
    WholeText whole;
    qsizetype copyAtOnceLimit = kWholeAtOnceUnits;
    const char *readWhole(uint32_t row, uint32_t column, uint32_t *bytesRead);
    bool sanitizeWholeUpTo(uint32_t row);

    // Supplementary characters per block (-1: not counted yet) and their running
    // sums, valid for the first supplementsValid + 1 entries. Like rowCache, they
    // follow the document's contentsChange.
    std::vector<int> supplements;
    std::vector<int> supplementPrefix;
    int supplementsValid = 0;

    // The children of nodes with many, by end byte, for childForByte().
    std::unordered_map<GlossNodeKey, std::vector<std::pair<uint32_t, TSNode>>, GlossNodeKeyHash> childLists;
    std::unordered_map<GlossNodeKey, qint64, GlossNodeKeyHash> childLookups; // nanoseconds walked
    // Recent query runs, most recent first; nodes inside one are served from it.
    std::vector<std::shared_ptr<GlossCaptureRun>> runs;
    std::shared_ptr<GlossRunBuffers> runBuffers = std::make_shared<GlossRunBuffers>();
    // Recent views of very large nodes, most recent first: the rows inside one
    // reach so many smaller nodes that the cache lets it go long before its last row.
    std::vector<std::shared_ptr<GlossNodeCaptures>> giantViews;
    // Text of one row, and of the node last asked for, for predicates.
    int textRow = -1;
    QTextBlock textBlock;
    QString textBuffer;
    int textSupplements = 0;
    QString nodeTextBuffer;
    TSNode lastTextNode {};
    QStringView lastText;

    // A cursor over the root's children, kept between rows, and the end of the
    // child before the cursor's (rows between the two lie in no child).
    TSTreeCursor topCursor;
    bool topValid = false;
    TSPoint topPreviousEnd {0, 0};
    // The last row's node and the node its search started from.
    TSNode lastRowNode {};
    TSNode lastRowStart {};
    // The root's child that holds the last row's node, or for a row that no child
    // holds, the first child that ends after the row's start (null: none).
    TSNode rowTop {};

    // Buffers of highlight(), kept to spare allocations: the row's captures, those
    // of matches that start above the row's node first, and the entries they
    // come from, held while the row is formatted.
    std::vector<const GlossCapture *> rowCaptures;
    std::vector<const GlossCapture *> outerCaptures;
    std::vector<std::shared_ptr<GlossNodeCaptures>> rowViews;
    std::vector<std::pair<std::pair<int, int>, int>> spans;

    // The priority and format of each capture id, resolved from the maps that
    // tokenPriority() and tokenFormats() handed out last; copies of those maps
    // tell whether they are still the same.
    struct NameStyle
    {
        int priority = 0;
        QTextCharFormat format;
        // Whether format is the bound document's own copy of it.
        bool stored = false;
    };
    std::vector<NameStyle> styles;
    // The document whose copies the styles hold, and how many do not hold one yet.
    const QTextDocument *stylesDocument = nullptr;
    size_t stylesUnstored = 0;
    std::vector<uint32_t> rangeStyles; // of the ranges being built, by index
    std::vector<uint32_t> rangeOrder;
    void adoptStoredFormats(const QTextLayout *layout, qsizetype first);
    QTokenPriorityMap stylesPriorities;
    QTokenFormatMap stylesFormats;
    bool stylesResolved = false;
    void resolveStyles(const QTokenPriorityMap &priorities, const QTokenFormatMap &formats);

    // The clock of the tick going on and its share (null outside a tick with a
    // share), and whether the last row waits for a later tick (see scanNames).
    const QElapsedTimer *tickClock = nullptr;
    qint64 tickShare = 0;
    bool scanStopped = false;

    // Steps taken by the searches of _searchSteps, and the nodes of the last descent.
    qint64 searchSteps = 0;
    qint64 recolouredRows = 0;
    std::vector<TSNode> ancestors;

    // Whether markDirty gathers rows, and the run [dirtyFrom, dirtyEnd) it holds
    // (dirtyFrom -1: none).
    bool gatherDirty = false;
    int dirtyFrom = -1;
    int dirtyEnd = -1;

    // The block the slice handler hands to highlight(), with its number.
    QTextBlock hintBlock;
    int hintNumber = -1;
    int hintPosition = 0;
    // The last row of the node whose captures the last highlighted row took, or -1.
    int nodeLastRow = -1;
    // Per row, as last highlighted: what of it the rows after it in its node depend
    // on: the names whose first capture in the node it holds, in order (0: none).
    // kLeadingAlways marks a row not known, or one with a capture of a pattern of
    // several captures, which may match over other rows.
    std::vector<uint32_t> leadingRows;
    void followLeadingRows(int startRow, int oldEndRow, int newEndRow);
    // Per pattern: whether it captures several nodes.
    std::vector<bool> jointPatterns;
    // The entry of the node of the row before, which the next row often shares.
    std::shared_ptr<GlossNodeCaptures> lastCaptures;
};

template<typename Job>
std::function<void()>
QAsyncTreeSitterGlossmark::Private::adoptionOf(const std::shared_ptr<Job> &job,
                                               void (Private::*adopt)(const std::shared_ptr<Job> &))
{
    const QPointer<QAsyncTreeSitterGlossmark> owner = q;
    const std::weak_ptr<Job> weak = job;
    constexpr bool comparison = std::is_same_v<Job, GlossRangesJob>;
    return [owner, weak, adopt, gate = resultGate] {
        std::function<void()> handOver = [owner, weak, adopt] {
            // Held by a test's gate past the highlighter's end: nothing to hand to.
            if (!owner)
                return;
            QMetaObject::invokeMethod(
                owner,
                [owner, weak, adopt] {
                    const std::shared_ptr<Job> done = weak.lock();
                    if (owner && done)
                        ((*owner->d).*adopt)(done);
                },
                Qt::QueuedConnection);
        };
        if (gate)
            gate(comparison, std::move(handOver));
        else
            handOver();
    };
}

inline constexpr QChar kPlaceholder = QChar(0x2588);
// The rows parsed past the view's end, and at most before its start, to colour it
// ahead of a long parse.
inline constexpr int kPreviewRowsAfter = 60;
inline constexpr int kPreviewRowsBefore = 400;
// Changes this large (removed and added units) that keep the number of rows are
// edited in the tree row by row.
inline constexpr qsizetype kLineByLineUnits = 1 << 14;
// Edits this large make a parse that outlasts its first slice: the view is
// coloured before it starts.
inline constexpr qint64 kLargeEditUnits = 1 << 16;
// Up to this many rows, a reparse asks tree-sitter which rows it changed at once;
// past them, the nodes around the edits are compared, and where that takes more
// than this many nodes, the worker asks tree-sitter.
inline constexpr int kChangedRangesRows = 20000;
inline constexpr int kNearbyNodes = 4096;
// A parse still going on after this many slices is handed to the worker, once a
// copy of the text is made (which takes some slices of its own for a large text).
inline constexpr int kHandOverSlices = 8;
// A step of more edits than this (a replace-all, its undo) keeps its parse here:
// it is short next to the copy of the text, and the long pass that follows it was
// measured to end sooner from a tree built on this thread.
inline constexpr size_t kHandOverEdits = 64;
// The most rows of the nodes around an edit that are highlighted again for it.
inline constexpr int kRowsAroundAnEdit = 100;
// How far from an error tree-sitter may still be trying several ways to recover
// from it, with a wide margin.
inline constexpr uint32_t kRowsAroundAPause = 200;
inline constexpr uint32_t kLeadingAlways = UINT32_MAX;
// Nodes larger than this (sanitized bytes) are queried a window of rows at a time.
inline constexpr uint32_t kGiantNodeBytes = 64 * 1024;
inline constexpr uint32_t kWindowRows = 256;
// The rows of a very large node scanned for the order of its names at a time.
inline constexpr uint32_t kScannedRows = 256;
inline constexpr size_t kKeptRuns = 8;
inline constexpr size_t kKeptGiantViews = 4;
inline constexpr size_t kSpareRunBuffers = 8;
// Nodes with this many children or more have their list kept for lookups by byte.
inline constexpr uint32_t kListedChildren = 64;
// Lists of children this long in all are freed on the worker.
inline constexpr size_t kReleasedChildren = 16384;
inline constexpr qint64 kWalkedNanos = 5'000'000;

inline bool pointLess(TSPoint a, TSPoint b)
{
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}
inline bool pointLessEqual(TSPoint a, TSPoint b)
{
    return !pointLess(b, a);
}

} // namespace varnel
