#include "varnel/widgets/scrivane/glossmark.h"

#include "varnel/widgets/scrivane/glossmark_p.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTextLayout>

#include <algorithm>
#include <numeric>
#include <queue>
#include <unordered_map>

namespace varnel {

namespace {

const QString kHighlightCall = QStringLiteral("document.syntaxhighlight");

bool sameRange(TSNode a, TSNode b)
{
    return ts_node_start_byte(a) == ts_node_start_byte(b) && ts_node_end_byte(a) == ts_node_end_byte(b);
}

QList<QTextLayout::FormatRange> preeditRanges(const QTextLayout *layout,
                                              const QList<QTextLayout::FormatRange> &current)
{
    QList<QTextLayout::FormatRange> kept;
    const int preStart = layout->preeditAreaPosition();
    const int preLength = int(layout->preeditAreaText().size());
    if (preLength == 0)
        return kept;
    for (const QTextLayout::FormatRange &range : current) {
        if (preStart <= range.start && range.start < preStart + preLength)
            kept << range;
    }
    return kept;
}

// Qt splits a row's text at both ends of every range, inserting each piece into
// the row's list in the order of the ranges: ranges out of start order make every
// layout of the row quadratic (seconds for a long data line of two kinds of token).
// The order in which ranges start is taken where no two overlapping ranges change
// places, which changes nothing drawn: Qt merges the ranges over each character in
// list order. Whether ranges was reordered (styles along with it).
bool putInStartOrder(QList<QTextLayout::FormatRange> &ranges, std::vector<uint32_t> &styles,
                     std::vector<uint32_t> &order)
{
    const auto startsBefore = [](const QTextLayout::FormatRange &a, const QTextLayout::FormatRange &b) {
        return a.start < b.start;
    };
    if (std::is_sorted(ranges.cbegin(), ranges.cend(), startsBefore))
        return false;
    order.resize(size_t(ranges.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&ranges](uint32_t a, uint32_t b) { return ranges.at(a).start < ranges.at(b).start; });
    // Of the ranges before each one in the new order, those that reach past its start
    // overlap it; none of them may have come after it.
    std::priority_queue<std::pair<uint32_t, int>> reaching; // (former place, end)
    for (const uint32_t i : order) {
        const QTextLayout::FormatRange &range = ranges.at(i);
        while (!reaching.empty() && reaching.top().second <= range.start)
            reaching.pop();
        if (!reaching.empty() && reaching.top().first > i)
            return false;
        reaching.emplace(i, range.start + range.length);
    }
    QList<QTextLayout::FormatRange> ordered;
    ordered.reserve(ranges.size());
    std::vector<uint32_t> orderedStyles(styles.size());
    for (size_t k = 0; k < order.size(); ++k) {
        ordered.append(ranges.at(order[k]));
        orderedStyles[k] = styles[order[k]];
    }
    ranges = std::move(ordered);
    styles = std::move(orderedStyles);
    return true;
}

} // namespace

// --- Node lookup ---

// Tree-sitter finds a node's parent by a descent from the root: climbing from a
// deep node one parent at a time costs the depth at every step. These descend once
// from a known ancestor instead, one child at a time toward the node, as that
// descent does.

// The nodes from ancestor down to node, both included, each the parent of the next
// (of node, the last node reached when the descent finds no child holding it);
// whether the descent reached node.
bool QAsyncTreeSitterGlossmark::Private::descend(TSNode ancestor, TSNode node, std::vector<TSNode> *path)
{
    path->clear();
    if (ts_node_is_null(ancestor) || ts_node_is_null(node))
        return false;
    path->push_back(ancestor);
    while (!ts_node_eq(path->back(), node)) {
        ++searchSteps;
        const TSNode child = ts_node_child_with_descendant(path->back(), node);
        if (ts_node_is_null(child)) {
            path->push_back(node);
            return false;
        }
        path->push_back(child);
    }
    return true;
}

// Whether ancestor is one of the first levels ancestors of node.
bool QAsyncTreeSitterGlossmark::Private::isAncestorWithin(TSNode ancestor, TSNode node, int levels)
{
    TSNode x = ancestor;
    for (int k = 0; k < levels; ++k) {
        ++searchSteps;
        x = ts_node_child_with_descendant(x, node);
        if (ts_node_is_null(x))
            return false;
        if (ts_node_eq(x, node))
            return true;
    }
    return false;
}

// The first child of parent that ends after byte, as ts_node_first_child_for_byte
// finds it. That can walk the children one by one: a node with many of them whose
// walks took long has their list kept, searched by halves.
TSNode QAsyncTreeSitterGlossmark::Private::childForByte(TSNode parent, uint32_t byte)
{
    if (ts_node_child_count(parent) < kListedChildren)
        return ts_node_first_child_for_byte(parent, byte);
    // Where hidden nodes group the children the walk is short; where it takes
    // long, listing the children pays.
    const GlossNodeKey key {parent.id, ts_node_start_byte(parent)};
    auto found = childLists.find(key);
    if (found == childLists.end()) {
        qint64 &walked = childLookups[key];
        if (walked < kWalkedNanos) {
            QElapsedTimer clock;
            clock.start();
            const TSNode child = ts_node_first_child_for_byte(parent, byte);
            walked += clock.nsecsElapsed();
            return child;
        }
    }
    if (found == childLists.end()) {
        std::vector<std::pair<uint32_t, TSNode>> children;
        children.reserve(ts_node_child_count(parent));
        TSTreeCursor cursor = ts_tree_cursor_new(parent);
        for (bool more = ts_tree_cursor_goto_first_child(&cursor); more;
             more = ts_tree_cursor_goto_next_sibling(&cursor)) {
            const TSNode child = ts_tree_cursor_current_node(&cursor);
            children.emplace_back(ts_node_end_byte(child), child);
        }
        ts_tree_cursor_delete(&cursor);
        found = childLists.emplace(key, std::move(children)).first;
    }
    const auto &children = found->second;
    const auto next = std::upper_bound(children.begin(), children.end(), byte,
                                       [](uint32_t b, const auto &entry) { return b < entry.first; });
    return next == children.end() ? TSNode {} : next->second;
}

// The first child of the root that ends after point (it may start after it too),
// or null. A pass walks the children with a cursor; a jump finds the child from
// the row's byte offset, as positioning the cursor there can take milliseconds in
// a tree that came out of an incremental parse.
TSNode QAsyncTreeSitterGlossmark::Private::topLevelAt(TSPoint point, uint32_t rowStartByte)
{
    const TSNode root = ts_tree_root_node(tree);
    if (!topValid || pointLess(point, topPreviousEnd)) {
        if (point.row != 0) {
            topValid = false;
            return childForByte(root, rowStartByte);
        }
        ts_tree_cursor_reset(&topCursor, root);
        topValid = ts_tree_cursor_goto_first_child(&topCursor);
        topPreviousEnd = TSPoint {0, 0};
        if (!topValid)
            return TSNode {};
    }
    TSNode current = ts_tree_cursor_current_node(&topCursor);
    while (pointLessEqual(ts_node_end_point(current), point)) {
        topPreviousEnd = ts_node_end_point(current);
        if (!ts_tree_cursor_goto_next_sibling(&topCursor)) {
            topValid = false;
            return TSNode {};
        }
        current = ts_tree_cursor_current_node(&topCursor);
    }
    return current;
}

// The smallest node spanning the whole row, as the root's descendant_for_point_range
// finds it. Every node that spans the row lies on the path of that search, so it
// may start from one: the previous row's node or the node it started from, else
// the root's child that holds the row, so that a long module is not walked from
// its root for every row.
TSNode QAsyncTreeSitterGlossmark::Private::nodeForRow(int position, uint32_t row, uint32_t byteLength)
{
    const TSPoint from {row, 0};
    const TSPoint to {row, byteLength};
    const auto spans = [&](TSNode node) {
        if (ts_node_is_null(node))
            return false;
        const TSPoint end = ts_node_end_point(node);
        return pointLessEqual(ts_node_start_point(node), from) && pointLess(from, end)
            && pointLessEqual(to, end);
    };
    TSNode start;
    if (spans(lastRowNode)) {
        start = lastRowNode;
    } else if (spans(lastRowStart)) {
        start = lastRowStart;
    } else {
        const bool walking = topValid && !pointLess(from, topPreviousEnd);
        const uint32_t rowStart = walking || row == 0 ? 0
            : previewing                              ? previewRowByte(position, int(row))
                         : uint32_t(std::max(0, 2 * (position - supplementsBefore(int(row)))));
        start = topLevelAt(from, rowStart);
        rowTop = start;
        if (!spans(start)) {
            lastRowNode = lastRowStart = TSNode {};
            return ts_tree_root_node(tree);
        }
    }
    lastRowStart = start;
    lastRowNode = ts_node_descendant_for_point_range(start, from, to);
    return lastRowNode;
}

// The byte offset of a row of the window a preview parsed, at document position.
uint32_t QAsyncTreeSitterGlossmark::Private::previewRowByte(int position, int row)
{
    int pairs = 0;
    for (int i = previewStart; i < row; ++i)
        pairs += supplementsOfBlock(i);
    return uint32_t(2 * previewStart + std::max(0, 2 * (position - previewPosition - pairs)));
}

// --- Text as the parser read it ---

const QString &QAsyncTreeSitterGlossmark::Private::rowText(uint32_t row, const QTextBlock *known)
{
    if (int(row) != textRow) {
        // A few rows on from a block at hand is nearer than a search from the top.
        constexpr int kStepsAhead = 16;
        const auto ahead = [row](int from, const QTextBlock &at) {
            QTextBlock b = at;
            for (int n = from; n < int(row) && b.isValid(); ++n)
                b = b.next();
            return b;
        };
        QTextBlock block;
        if (known)
            block = *known;
        else if (textRow >= 0 && int(row) > textRow && int(row) - textRow <= kStepsAhead
                 && textBlock.isValid())
            block = ahead(textRow, textBlock);
        else if (hintNumber >= 0 && int(row) >= hintNumber && int(row) - hintNumber <= kStepsAhead
                 && hintBlock.isValid())
            block = ahead(hintNumber, hintBlock);
        else if (document && row <= uint32_t(INT_MAX))
            block = document->findBlockByNumber(int(row));
        textBuffer = block.isValid() ? block.text() : QString();
        textBlock = block;
        textRow = block.isValid() ? int(row) : -1;
        textSupplements = 0;
        if (block.isValid()) {
            // Counted from the text just read, rather than from a second copy.
            const int number = int(row);
            if (size_t(number) < supplements.size() && document
                && supplements.size() == size_t(document->blockCount()) && supplements[size_t(number)] < 0)
                supplements[size_t(number)] = _supplementCount(textBuffer);
            textSupplements = supplementsOfBlock(number, &block);
        }
        lastTextNode = TSNode {};
    }
    return textBuffer;
}

QStringView QAsyncTreeSitterGlossmark::Private::nodeText(TSNode node)
{
    // A node's patterns ask for its text one after another.
    if (!ts_node_is_null(lastTextNode) && ts_node_eq(node, lastTextNode))
        return lastText;
    const TSPoint start = ts_node_start_point(node);
    const TSPoint end = ts_node_end_point(node);
    const auto slice = [](QStringView row, uint32_t fromByte, uint32_t toByte) {
        const qsizetype from = std::min<qsizetype>(fromByte / 2, row.size());
        const qsizetype to = std::clamp<qsizetype>(toByte / 2, from, row.size());
        return row.mid(from, to - from);
    };
    QStringView text;
    if (start.row == end.row) {
        const QString &raw = rowText(start.row);
        if (textSupplements == 0) {
            // Columns of the text and of its sanitized form agree.
            text = slice(raw, start.column, end.column);
            const bool plain = std::all_of(text.begin(), text.end(),
                                           [](QChar c) { return c.unicode() < 0x80 && c != u'?'; });
            if (!plain) {
                nodeTextBuffer = _sanitizeUltraFast(text);
                text = nodeTextBuffer;
            }
        } else {
            nodeTextBuffer = slice(_sanitizeUltraFast(raw), start.column, end.column).toString();
            text = nodeTextBuffer;
        }
    } else {
        QString joined;
        for (uint32_t r = start.row; r <= end.row && r >= start.row; ++r) {
            const QString row = _sanitizeUltraFast(rowText(r)) + QLatin1Char('\n');
            joined += slice(row, r == start.row ? start.column : 0, r == end.row ? end.column : UINT32_MAX);
        }
        nodeTextBuffer = joined;
        text = nodeTextBuffer;
    }
    lastTextNode = node;
    lastText = text;
    return text;
}

// --- Captures ---

GlossCaptureRun::~GlossCaptureRun()
{
    const std::shared_ptr<GlossRunBuffers> buffers = spare.lock();
    if (!buffers)
        return;
    if (buffers->captures.size() < kSpareRunBuffers) {
        captures.clear();
        buffers->captures.push_back(std::move(captures));
    }
    for (std::vector<uint32_t> *indices : {&rowOffsets, &rowEntries}) {
        if (buffers->indices.size() < 2 * kSpareRunBuffers) {
            indices->clear();
            buffers->indices.push_back(std::move(*indices));
        }
    }
}

// Hands each capture of the highlight query on node that its predicates accept to
// take, in report order, within the point range set on the query cursor, until
// take returns false.
template<typename Take> void QAsyncTreeSitterGlossmark::Private::eachCapture(TSNode node, Take take)
{
    const auto text = [this](TSNode n) { return nodeText(n); };
    std::unordered_map<uint32_t, bool> verdicts; // of matches with several captures
    ts_query_cursor_exec(queryCursor, query->get(), node);
    TSQueryMatch match;
    uint32_t index = 0;
    while (ts_query_cursor_next_capture(queryCursor, &match, &index)) {
        if (query->hasPredicates(match.pattern_index)) {
            bool accepted;
            if (match.capture_count == 1) {
                accepted = query->accepts(match, text);
            } else {
                const auto found = verdicts.find(match.id);
                accepted = found != verdicts.end() ? found->second
                                                   : (verdicts[match.id] = query->accepts(match, text));
            }
            if (!accepted) {
                ts_query_cursor_remove_match(queryCursor, match.id);
                continue;
            }
        }
        if (!take(match, match.captures[index]))
            return;
    }
}

std::shared_ptr<GlossCaptureRun> QAsyncTreeSitterGlossmark::Private::runQuery(TSNode node, bool windowed,
                                                                              uint32_t rowLo, uint32_t rowHi)
{
    auto run = std::make_shared<GlossCaptureRun>();
    run->spare = runBuffers;
    const auto reuse = [](auto &pool, auto &buffer) {
        if (!pool.empty()) {
            buffer = std::move(pool.back());
            pool.pop_back();
        }
    };
    reuse(runBuffers->captures, run->captures);
    reuse(runBuffers->indices, run->rowOffsets);
    reuse(runBuffers->indices, run->rowEntries);
    run->anchor = node;
    run->startByte = ts_node_start_byte(node);
    run->endByte = ts_node_end_byte(node);
    run->windowed = windowed;
    const TSPoint start = ts_node_start_point(node);
    const TSPoint end = ts_node_end_point(node);
    if (windowed) {
        run->rowLo = std::max(rowLo, start.row);
        run->rowHi = std::min(rowHi, end.row + 1);
        ts_query_cursor_set_point_range(queryCursor, TSPoint {rowLo, 0}, TSPoint {rowHi, 0});
    } else {
        run->rowLo = start.row;
        run->rowHi = end.row + 1;
        ts_query_cursor_set_point_range(queryCursor, TSPoint {0, 0}, TSPoint {0, 0});
    }

    run->captures.reserve(windowed ? size_t(run->rowHi - run->rowLo) * 8
                                   : (run->endByte - run->startByte) / 12 + 16);
    uint32_t order = 0;
    eachCapture(node, [&](const TSQueryMatch &match, const TSQueryCapture &capture) {
        const TSNode n = capture.node;
        const uint32_t depth = uint32_t(query->step(match.pattern_index, capture.index).depth);
        run->captures.push_back(GlossCapture {n, ts_node_start_byte(n), ts_node_end_byte(n),
                                              ts_node_start_point(n), ts_node_end_point(n), capture.index,
                                              match.pattern_index, order++, depth});
        return true;
    });
    ts_query_cursor_set_point_range(queryCursor, TSPoint {0, 0}, TSPoint {0, 0});

    run->firstOrder.assign(size_t(query->captureCount()), UINT_MAX);
    uint32_t lastStart = 0;
    for (const GlossCapture &c : run->captures) {
        if (c.startByte < lastStart)
            run->startSorted = false;
        lastStart = c.startByte;
        run->firstOrder[c.id] = std::min(run->firstOrder[c.id], c.order);
    }

    // Captures touching each row, in report order.
    const uint32_t rows = run->rowHi > run->rowLo ? run->rowHi - run->rowLo : 0;
    run->rowOffsets.assign(size_t(rows) + 1, 0);
    auto rowSpan = [&](const GlossCapture &c) {
        const uint32_t first = std::max(c.start.row, run->rowLo);
        const uint32_t last = std::min(c.end.row + 1, run->rowHi);
        return std::pair {first, last};
    };
    for (const GlossCapture &c : run->captures) {
        const auto [first, last] = rowSpan(c);
        for (uint32_t r = first; r < last; ++r)
            ++run->rowOffsets[r - run->rowLo + 1];
    }
    for (uint32_t r = 0; r < rows; ++r)
        run->rowOffsets[r + 1] += run->rowOffsets[r];
    run->rowEntries.resize(run->rowOffsets[rows]);
    std::vector<uint32_t> fill(run->rowOffsets.begin(), run->rowOffsets.end() - 1);
    for (uint32_t i = 0; i < run->captures.size(); ++i) {
        const auto [first, last] = rowSpan(run->captures[i]);
        for (uint32_t r = first; r < last; ++r)
            run->rowEntries[fill[r - run->rowLo]++] = i;
    }

    runs.insert(runs.begin(), run);
    if (runs.size() > kKeptRuns)
        runs.pop_back();
    return run;
}

bool QAsyncTreeSitterGlossmark::Private::hasAnyCapture(TSNode node)
{
    const auto text = [this](TSNode n) { return nodeText(n); };
    ts_query_cursor_set_point_range(queryCursor, TSPoint {0, 0}, TSPoint {0, 0});
    ts_query_cursor_exec(queryCursor, query->get(), node);
    TSQueryMatch match;
    uint32_t index = 0;
    while (ts_query_cursor_next_capture(queryCursor, &match, &index)) {
        if (!query->hasPredicates(match.pattern_index) || query->accepts(match, text))
            return true;
        ts_query_cursor_remove_match(queryCursor, match.id);
    }
    return false;
}

// Whether the node's own query would report the capture, which the run of an
// enclosing node holds: its match must start inside the node.
bool QAsyncTreeSitterGlossmark::Private::owns(const GlossNodeCaptures &view, const GlossCapture &capture)
{
    if (view.owner)
        return true;
    if (capture.startByte < view.startByte || capture.endByte > view.endByte)
        return false;
    // Strictly inside: a descendant, whose match starts inside unless the node
    // stands between it and the root.
    const bool inside = capture.startByte != view.startByte || capture.endByte != view.endByte;
    if (inside && capture.depth < 2)
        return true;
    const bool same = ts_node_eq(capture.node, view.node);
    // An ancestor of the node sharing its range: the nodes between share it too.
    if (!same && capture.startByte == view.startByte && capture.endByte == view.endByte
        && isAncestorWithin(capture.node, view.node, INT_MAX))
        return false;
    const GlossQuery::Step &step = query->step(capture.pattern, capture.id);
    if (step.depth == 0)
        return true;
    if (same)
        return false;
    if (step.depth == 1)
        return true;
    // The node must not stand between the capture and the match's root.
    const char *type = ts_node_type(view.node);
    const bool mayStand = std::any_of(step.path.begin(), step.path.end(),
                                      [type](const QByteArray &t) { return t.isEmpty() || t == type; });
    if (!mayStand)
        return true;
    return !isAncestorWithin(view.node, capture.node, step.depth - 1);
}

std::shared_ptr<GlossNodeCaptures> QAsyncTreeSitterGlossmark::Private::capturesOf(TSNode node, uint32_t row)
{
    const GlossNodeKey key {node.id, ts_node_start_byte(node)};
    std::shared_ptr<GlossNodeCaptures> view;
    if (lastCaptures && ts_node_eq(lastCaptures->node, node)) {
        view = lastCaptures;
    } else if (auto *hit = nodeCapturesCache.get(key)) {
        view = *hit;
    } else if (const auto giant = std::find_if(giantViews.begin(), giantViews.end(),
                                               [&node](const auto &g) { return ts_node_eq(g->node, node); });
               giant != giantViews.end()) {
        view = *giant;
        nodeCapturesCache.put(key, view);
    } else {
        view = std::make_shared<GlossNodeCaptures>();
        view->node = node;
        view->startByte = ts_node_start_byte(node);
        view->endByte = ts_node_end_byte(node);
        const TSPoint start = ts_node_start_point(node);
        const TSPoint end = ts_node_end_point(node);

        // A node inside a recent run takes its share of that run's captures.
        std::shared_ptr<GlossCaptureRun> holder;
        if (query->stepsKnown()) {
            for (const auto &run : runs) {
                const bool inside = run->startByte <= view->startByte && view->endByte <= run->endByte
                    && (!run->windowed || (run->rowLo <= start.row && end.row < run->rowHi))
                    && (ts_node_eq(run->anchor, node) || !sameRange(run->anchor, node));
                if (inside) {
                    holder = run;
                    break;
                }
            }
        }
        if (holder && !(ts_node_eq(holder->anchor, node) && !holder->windowed)) {
            view->owner = false;
            view->run = holder;
            view->nameOrder.assign(size_t(query->captureCount()), UINT_MAX);
            const auto &captures = holder->captures;
            size_t first = 0;
            if (holder->startSorted) {
                first = size_t(
                    std::lower_bound(captures.begin(), captures.end(), view->startByte,
                                     [](const GlossCapture &c, uint32_t b) { return c.startByte < b; })
                    - captures.begin());
            }
            view->ownedFirst = first;
            for (size_t i = first; i < captures.size(); ++i) {
                const GlossCapture &c = captures[i];
                if (c.startByte > view->endByte) {
                    if (holder->startSorted)
                        break;
                    view->owned.push_back(false);
                    continue;
                }
                const bool mine = owns(*view, c);
                view->owned.push_back(mine);
                if (mine) {
                    view->empty = false;
                    view->nameOrder[c.id] = std::min(view->nameOrder[c.id], c.order);
                }
            }
        } else if (holder) {
            view->run = holder;
            view->empty = holder->captures.empty();
            view->nameOrder = holder->firstOrder;
        } else if (view->endByte - view->startByte > kGiantNodeBytes) {
            view->giant = true;
            view->empty = !hasAnyCapture(node);
            view->scannedRow = start.row;
            view->nameOrder.assign(size_t(query->captureCount()), UINT_MAX);
            view->firsts.assign(size_t(query->captureCount()), {});
            giantViews.insert(giantViews.begin(), view);
            if (giantViews.size() > kKeptGiantViews)
                giantViews.pop_back();
        } else {
            view->run = runQuery(node, false, 0, 0);
            view->empty = view->run->captures.empty();
            view->nameOrder = view->run->firstOrder;
        }
        nodeCapturesCache.put(key, view);
    }
    lastCaptures = view;

    if (view->giant && !view->empty) {
        // A window of rows around the row. Its names take the order of their first
        // captures in the node, which all lie in the rows up to the window's end.
        const uint32_t window = row / kWindowRows;
        auto found = std::find_if(view->windows.begin(), view->windows.end(),
                                  [window](const auto &entry) { return entry.window == window; });
        if (found == view->windows.end()) {
            const uint32_t lo = window * kWindowRows;
            const uint32_t hi = lo + kWindowRows;
            GlossNodeCaptures::Window entry {window, runQuery(node, true, lo, hi), {}};
            const GlossCaptureRun &run = *entry.run;
            std::vector<bool> wanted(size_t(query->captureCount()), false);
            size_t missing = 0;
            for (const GlossCapture &c : run.captures) {
                if (view->nameOrder[c.id] == UINT_MAX && !wanted[c.id]) {
                    wanted[c.id] = true;
                    ++missing;
                }
            }
            if (missing > 0 && view->scannedRow < lo)
                missing = scanNames(*view, lo, wanted, missing);
            if (scanStopped)
                return view;
            // The rest first appear in the window, which the rows before it hold no more
            // of.
            if (missing > 0) {
                for (const GlossCapture &c : run.captures)
                    nameFound(*view, c.node, c.id, c.pattern);
                view->scannedRow = std::max(view->scannedRow, hi);
            }
            entry.leadOrder.assign(size_t(query->captureCount()), UINT_MAX);
            for (const GlossCapture &c : run.captures) {
                const GlossNodeCaptures::First &first = view->firsts[c.id];
                if (first.id == c.node.id && first.startByte == c.startByte && first.pattern == c.pattern)
                    entry.leadOrder[c.id] = std::min(entry.leadOrder[c.id], c.order);
            }
            view->windows.insert(view->windows.begin(), std::move(entry));
            if (view->windows.size() > 4)
                view->windows.pop_back();
            found = view->windows.begin();
        }
        if (view->run != found->run) {
            view->run = found->run;
            view->leadOrder = found->leadOrder;
        }
    }
    return view;
}

// Ranks the names of a giant node by their first captures, going on from the rows
// scanned before up to row (exclusive) or until every wanted name is found; how
// many are still missing. The query cursor reports in the order of the text and a
// range of rows holds every capture that reaches into it, so scans that go on
// where the last one stopped meet each name's first capture first.
size_t QAsyncTreeSitterGlossmark::Private::scanNames(GlossNodeCaptures &view, uint32_t row,
                                                     const std::vector<bool> &wanted, size_t missing)
{
    // Within a tick, kScannedRows rows at a time until its share is used: the
    // rows above may be tens of thousands, and the row then waits for the next
    // tick, which goes on from there.
    while (missing > 0 && view.scannedRow < row) {
        const uint32_t to = tickClock ? std::min(row, view.scannedRow + kScannedRows) : row;
        uint32_t stoppedAt = to;
        ts_query_cursor_set_point_range(queryCursor, TSPoint {view.scannedRow, 0}, TSPoint {to, 0});
        eachCapture(view.node, [&](const TSQueryMatch &match, const TSQueryCapture &capture) {
            if (nameFound(view, capture.node, capture.index, match.pattern_index) && wanted[capture.index]
                && --missing == 0) {
                // The captures of this row before this one may be reported again.
                stoppedAt = std::max(view.scannedRow, ts_node_start_point(capture.node).row);
                return false;
            }
            return true;
        });
        ts_query_cursor_set_point_range(queryCursor, TSPoint {0, 0}, TSPoint {0, 0});
        view.scannedRow = stoppedAt;
        if (missing > 0 && view.scannedRow < row && tickClock && tickClock->nsecsElapsed() > tickShare) {
            scanStopped = true;
            break;
        }
    }
    return missing;
}

bool QAsyncTreeSitterGlossmark::Private::nameFound(GlossNodeCaptures &view, TSNode node, uint32_t id,
                                                   uint32_t pattern)
{
    if (view.nameOrder[id] != UINT_MAX)
        return false;
    view.nameOrder[id] = view.namesFound++;
    view.firsts[id] = {node.id, ts_node_start_byte(node), pattern};
    return true;
}

// --- The captures on a row ---

// The highest ancestor of anchor, below the root, at which a match may start that
// captures something on the rows anchor spans beyond what anchor's own captures
// hold (the anchor, an ancestor below the match's start, or something inside the
// anchor), or null. Found from the top-level node that holds the row, down.
TSNode QAsyncTreeSitterGlossmark::Private::matchRootAbove(TSNode anchor)
{
    const TSNode top = rowTop;
    if (ts_node_is_null(top) || ts_node_eq(top, anchor))
        return TSNode {};
    const uint32_t start = ts_node_start_byte(anchor);
    const uint32_t end = ts_node_end_byte(anchor);
    if (ts_node_start_byte(top) > start || ts_node_end_byte(top) < end)
        return TSNode {};
    std::vector<TSNode> chain {top};
    for (TSNode x = top; !ts_node_eq(x, anchor);) {
        const TSNode child = childForByte(x, start);
        if (ts_node_is_null(child) || ts_node_start_byte(child) > start || ts_node_end_byte(child) < end
            || chain.size() > 100000)
            return top; // no way down: any match in the top-level node may count
        chain.push_back(child);
        x = child;
    }
    std::vector<const char *> types; // nearest first
    types.reserve(chain.size());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        types.push_back(ts_node_type(*it));
    const int index = query->highestRootAbove(types);
    return index < 0 ? TSNode {} : chain[chain.size() - 1 - size_t(index)];
}

// Appends the captures of view's node that touch row to rowCaptures, in the order
// of the node's captures map; with outer, those of matches that start above the
// node go to outerCaptures, outer ones first.
void QAsyncTreeSitterGlossmark::Private::gatherRow(const std::shared_ptr<GlossNodeCaptures> &view,
                                                   uint32_t row, bool outer)
{
    rowViews.push_back(view);
    const size_t first = rowCaptures.size();
    const GlossCaptureRun *run = view->run.get();
    if (run) {
        const auto [begin, end] = run->row(row);
        for (const uint32_t *i = begin; i != end; ++i) {
            const bool mine = view->owner
                || (*i >= view->ownedFirst && *i - view->ownedFirst < view->owned.size()
                    && view->owned[*i - view->ownedFirst]);
            if (mine)
                rowCaptures.push_back(&run->captures[*i]);
            else if (outer)
                outerCaptures.push_back(&run->captures[*i]);
        }
    }
    const std::vector<uint32_t> &nameOrder = view->nameOrder;
    std::sort(rowCaptures.begin() + qsizetype(first), rowCaptures.end(),
              [&nameOrder](const GlossCapture *a, const GlossCapture *b) {
                  const uint32_t na = nameOrder[a->id];
                  const uint32_t nb = nameOrder[b->id];
                  return na != nb ? na < nb : a->order < b->order;
              });
    if (!outer)
        return;

    // The run serving the node holds the matches that start below its anchor; one
    // starting higher up needs the captures of the node where it may start.
    TSNode above;
    if (run && run->aboveKnown) {
        above = run->above;
    } else {
        above = matchRootAbove(run ? run->anchor : view->node);
        if (run) {
            run->aboveKnown = true;
            run->above = above;
        }
    }
    if (!ts_node_is_null(above)) {
        const std::shared_ptr<GlossNodeCaptures> wide = capturesOf(above, row);
        rowViews.push_back(wide);
        if (wide->run && wide->run.get() != run) {
            outerCaptures.clear();
            GlossNodeCaptures inner;
            inner.node = view->node;
            inner.startByte = view->startByte;
            inner.endByte = view->endByte;
            inner.owner = false;
            const GlossCaptureRun &wideRun = *wide->run;
            const auto [begin, end] = wideRun.row(row);
            for (const uint32_t *i = begin; i != end; ++i) {
                if (!owns(inner, wideRun.captures[*i]))
                    outerCaptures.push_back(&wideRun.captures[*i]);
            }
        }
    }
    std::sort(outerCaptures.begin(), outerCaptures.end(), [](const GlossCapture *a, const GlossCapture *b) {
        if (a->startByte != b->startByte)
            return a->startByte < b->startByte;
        if (a->endByte != b->endByte)
            return a->endByte > b->endByte;
        return a->order < b->order;
    });
}

// The captures on a row that no node of the root spans: those of each top-level
// node on the row, in turn.
void QAsyncTreeSitterGlossmark::Private::gatherTopLevelRow(uint32_t row, uint32_t byteLength)
{
    TSNode child = rowTop;
    if (ts_node_is_null(child))
        return;
    const TSPoint rowStart {row, 0};
    const TSPoint rowEnd {row, byteLength};
    const TSNode root = ts_tree_root_node(tree);
    // The walk over the root's children stands on the first of them.
    const bool walking = topValid && ts_node_eq(ts_tree_cursor_current_node(&topCursor), child);
    TSTreeCursor cursor;
    if (walking)
        cursor = ts_tree_cursor_copy(&topCursor);
    const auto done = qScopeGuard([&] {
        if (walking)
            ts_tree_cursor_delete(&cursor);
    });
    while (!ts_node_is_null(child) && pointLess(ts_node_start_point(child), rowEnd)) {
        if (pointLess(rowStart, ts_node_end_point(child))) {
            gatherRow(capturesOf(child, row), row, false);
            nodeLastRow
                = std::max(nodeLastRow, int(std::min<uint32_t>(ts_node_end_point(child).row, INT_MAX)));
        }
        if (walking) {
            child = ts_tree_cursor_goto_next_sibling(&cursor) ? ts_tree_cursor_current_node(&cursor)
                                                              : TSNode {};
        } else {
            const uint32_t after = ts_node_end_byte(child);
            const TSNode next = childForByte(root, after);
            if (ts_node_is_null(next) || ts_node_end_byte(next) <= after)
                break;
            child = next;
        }
    }
}

// --- Block highlighting ---

// One format object per capture name: the ranges share it, which keeps their
// comparison with the present ranges cheap. It equals a format built afresh.
void QAsyncTreeSitterGlossmark::Private::resolveStyles(const QTokenPriorityMap &priorities,
                                                       const QTokenFormatMap &formats)
{
    stylesPriorities = priorities;
    stylesFormats = formats;
    stylesResolved = true;
    styles.assign(size_t(query->captureCount()), {});
    stylesDocument = nullptr;
    for (int id = 0; id < query->captureCount(); ++id) {
        const QString &name = query->captureName(id);
        NameStyle &style = styles[size_t(id)];
        style.priority = priorities.value(name, 0);
        const auto found = formats.constFind(name);
        if (found == formats.constEnd())
            continue;
        if (const QColor *color = std::get_if<QColor>(&found.value())) {
            // An invalid colour is never painted as black.
            if (color->isValid())
                style.format.setForeground(*color);
        } else if (const QFont *font = std::get_if<QFont>(&found.value())) {
            style.format.setFont(*font);
        } else {
            style.format = std::get<QTextCharFormat>(found.value());
        }
    }
}

// Takes the document's copies of the formats just stored through layout: Qt
// finds a format among those it holds at once when it is one of them, where an
// equal one is compared property by property, for every range of every row.
void QAsyncTreeSitterGlossmark::Private::adoptStoredFormats(const QTextLayout *layout, qsizetype first)
{
    const QList<QTextLayout::FormatRange> stored = layout->formats();
    for (size_t i = 0; i < rangeStyles.size() && first + qsizetype(i) < stored.size(); ++i) {
        NameStyle &style = styles[rangeStyles[i]];
        if (style.stored)
            continue;
        const QTextCharFormat &copy = stored.at(first + qsizetype(i)).format;
        if (copy == style.format)
            style.format = copy;
        style.stored = true;
        --stylesUnstored;
    }
}

bool QAsyncTreeSitterGlossmark::highlight(const QTextBlock &block)
{
    d->scanStopped = false;
    if (!isRunning())
        return false;
    QTextDocumentEx *document = d->document;
    if (!block.isValid() || !document || block.document() != document)
        return false;
    // A tree still being parsed lags behind the text.
    if ((d->parsePending || d->reparseNeeded) && !d->previewing)
        return false;

    const bool hinted = d->hintNumber >= 0 && block == d->hintBlock;
    const int number = hinted ? d->hintNumber : block.blockNumber();
    const int position = hinted ? d->hintPosition : block.position();
    const uint32_t r = uint32_t(number);
    const int units = block.length() - 1;
    // A row whose supplementary characters are not counted yet is read once, for
    // the count and for the predicates of its captures.
    if (size_t(number) < d->supplements.size() && d->supplements[size_t(number)] < 0)
        d->rowText(r, &block);
    const int supplements = d->supplementsOfBlock(number, &block);
    const uint32_t byteLength = uint32_t(2 * (units - supplements));

    const TSNode root = ts_tree_root_node(d->tree);
    TSNode node = d->nodeForRow(position, r, byteLength);
    // Where the row has no node of its own (the root, an error, a missing node
    // covers it), it is cleared unless captures lie on it all the same.
    bool uncovered = false;
    std::shared_ptr<GlossNodeCaptures> captures;
    if (ts_node_eq(node, root)) {
        uncovered = true;
    } else {
        uncovered = ts_node_is_error(node) || ts_node_is_missing(node);
        captures = d->capturesOf(node, r);
        if (!uncovered && captures->empty) {
            if (!captures->parentKnown) {
                // The row's search started from an ancestor of the node, or the
                // node itself, whose own parent lies above it.
                const TSNode from = ts_node_is_null(d->lastRowStart) || ts_node_eq(d->lastRowStart, node)
                    ? root
                    : d->lastRowStart;
                if (!d->descend(from, node, &d->ancestors) && !ts_node_eq(from, root))
                    d->descend(root, node, &d->ancestors);
                captures->parent
                    = d->ancestors.size() > 1 ? d->ancestors[d->ancestors.size() - 2] : TSNode {};
                captures->parentKnown = true;
            }
            const TSNode parent = captures->parent;
            if (ts_node_is_null(parent) || ts_node_eq(parent, root) || ts_node_is_error(parent)
                || ts_node_is_missing(parent)) {
                uncovered = true;
            } else {
                node = parent;
                captures = d->capturesOf(node, r);
            }
        }
    }

    if (d->perfTracing)
        d->pacemeter->begin(kHighlightCall);

    // The row's captures: of the node, in the order of its captures map (names by
    // their first capture, each name's nodes in capture order), after those of
    // matches that start above it, outer ones first. A row of the root takes
    // those of each top-level node on it in turn.
    std::vector<const GlossCapture *> &rowCaptures = d->rowCaptures;
    std::vector<const GlossCapture *> &outerCaptures = d->outerCaptures;
    rowCaptures.clear();
    outerCaptures.clear();
    d->rowViews.clear();
    d->nodeLastRow = -1;
    const auto release = qScopeGuard([this] { d->rowViews.clear(); });
    // What the rows after this one in its node take from it: the names whose first
    // capture it holds, in order.
    uint32_t leading = kLeadingAlways;
    if (captures) {
        d->gatherRow(captures, r);
        // A capture from a row above, unless its text decides its match, is not
        // this row's. Up to three names, ten bits each, with their count in the top
        // two bits; more stand for any.
        leading = 0;
        uint32_t count = 0;
        const std::vector<uint32_t> &firstOrder = captures->giant ? captures->leadOrder : captures->nameOrder;
        for (const GlossCapture *c : rowCaptures) {
            if (leading == kLeadingAlways
                || !((c->start.row == r || d->query->hasPredicates(c->pattern))
                     && (c->id >= firstOrder.size() || firstOrder[c->id] == c->order)))
                continue;
            if (count == 3 || c->id >= 1023) {
                leading = kLeadingAlways;
                continue;
            }
            leading |= c->id << (10 * count);
            ++count;
            leading = (leading & 0x3fffffffu) | (count << 30);
        }
        if (!outerCaptures.empty())
            rowCaptures.insert(rowCaptures.begin(), outerCaptures.begin(), outerCaptures.end());
    } else if (byteLength > 0) {
        d->gatherTopLevelRow(r, byteLength);
    }

    // A scan of a very large node's rows that the tick could not finish: the row
    // is highlighted in a later one.
    if (d->scanStopped)
        return false;
    const QTokenPriorityMap &priorities = tokenPriority();
    const QTokenFormatMap &formats = tokenFormats();
    if (!d->stylesResolved || !d->stylesPriorities.isSharedWith(priorities)
        || !d->stylesFormats.isSharedWith(formats))
        d->resolveStyles(priorities, formats);
    const QString text = supplements == 0 ? QString() : d->textRow == number ? d->textBuffer : block.text();
    const auto column = [&](uint32_t sanitizedColumn) {
        if (supplements > 0)
            return _blockSanitizedColToOriginalQChar(text, int(std::min<uint32_t>(sanitizedColumn, INT_MAX)));
        return int(std::min<uint32_t>(sanitizedColumn, uint32_t(units)));
    };

    if (d->stylesDocument != document) {
        for (Private::NameStyle &style : d->styles)
            style.stored = false;
        d->stylesDocument = document;
        d->stylesUnstored = d->styles.size();
    }
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(qsizetype(rowCaptures.size()));
    std::vector<uint32_t> &rangeStyles = d->rangeStyles;
    rangeStyles.clear();
    auto &spans = d->spans; // (start, end) -> priority
    spans.clear();
    // Past a few spans, they are found by hash: a row may hold hundreds of
    // thousands of them.
    constexpr size_t kSearchedSpans = 64;
    std::unordered_map<uint64_t, size_t> spanIndex;
    const auto key = [](const std::pair<int, int> &span) {
        return uint64_t(uint32_t(span.first)) << 32 | uint32_t(span.second);
    };
    const auto find = [&](const std::pair<int, int> &span) -> std::pair<std::pair<int, int>, int> * {
        if (spans.size() <= kSearchedSpans) {
            for (auto &entry : spans) {
                ++d->searchSteps;
                if (entry.first == span)
                    return &entry;
            }
            return nullptr;
        }
        if (spanIndex.empty()) {
            spanIndex.reserve(rowCaptures.size());
            for (size_t i = 0; i < spans.size(); ++i)
                spanIndex.emplace(key(spans[i].first), i);
        }
        ++d->searchSteps;
        const auto found = spanIndex.find(key(span));
        return found == spanIndex.end() ? nullptr : &spans[found->second];
    };
    for (const GlossCapture *c : rowCaptures) {
        const Private::NameStyle &style = d->styles[c->id];
        const int priority = style.priority;
        const int sc = r == c->start.row ? column(c->start.column / 2) : 0;
        const int ec = r == c->end.row ? column(c->end.column / 2) : units;
        if (ec <= sc)
            continue;
        const std::pair<int, int> span {sc, ec};
        auto *seen = find(span);
        if (seen ? seen->second > priority : -1 > priority)
            continue;
        if (seen) {
            seen->second = priority;
        } else {
            spans.emplace_back(span, priority);
            if (!spanIndex.empty())
                spanIndex.emplace(key(span), spans.size() - 1);
        }

        ranges.append(QTextLayout::FormatRange {sc, ec - sc, style.format});
        rangeStyles.push_back(c->id);
    }

    for (const GlossCapture *c : rowCaptures) {
        if (c->pattern >= d->jointPatterns.size() || d->jointPatterns[c->pattern])
            leading = kLeadingAlways;
    }
    std::vector<uint32_t> &leadingRows = d->leadingRows;
    if (leadingRows.size() != size_t(document->blockCount()))
        leadingRows.assign(size_t(document->blockCount()), kLeadingAlways);
    const uint32_t led = leadingRows[size_t(number)];
    // A preview's tree is not the one the other rows were highlighted from.
    leadingRows[size_t(number)] = d->previewing ? kLeadingAlways : leading;
    // The order of a node's capture names holds for all its rows: a change of the
    // names a row holds first can reorder the ranges of the rows after it, and a
    // match over several rows their captures.
    if (captures && (led != leading || leading == kLeadingAlways))
        d->nodeLastRow = int(std::min<uint32_t>(ts_node_end_point(node).row, INT_MAX));
    if (!d->comparisons.empty() && !d->previewing)
        d->noteHighlighted(number);
    if (uncovered && ranges.isEmpty()) {
        clearBlockState(block);
        return true;
    }

    putInStartOrder(ranges, rangeStyles, d->rangeOrder);
    QTextLayout *layout = block.layout();
    const QList<QTextLayout::FormatRange> current = layout->formats();
    const QList<QTextLayout::FormatRange> preedit = preeditRanges(layout, current);
    if (!preedit.isEmpty())
        ranges = preedit + ranges;
    const bool changed = ranges != current;
    if (changed) {
        ++d->recolouredRows;
        layout->setFormats(ranges);
        if (d->stylesUnstored > 0)
            d->adoptStoredFormats(layout, preedit.size());
        d->markDirty(number, position, block.length());
    }

    const int newState = int(ts_node_grammar_symbol(node));
    const int oldState = block.userState();
    if (newState != oldState)
        QTextBlock(block).setUserState(newState);
    const bool result = changed || oldState != newState;

    if (d->perfTracing)
        d->pacemeter->end(kHighlightCall, QVariant::fromValue(std::pair<int, int>(number, number + 1)));
    return result;
}

void QAsyncTreeSitterGlossmark::clearBlockState(const QTextBlock &block)
{
    if (!block.isValid())
        return;
    QTextBlock target = block;
    // Only a block highlighted before holds ranges of ours (and a layout), or one
    // that Qt made of such a block by splitting it or joining it to another.
    const bool highlighted = target.userState() != -1 || target.length() > 1;
    d->recolouredRows += target.userState() != -1;
    target.setUserState(-1);
    target.clearLayout();
    // Qt keeps a cleared layout's format ranges; those of an earlier tree must go.
    if (QTextLayout *layout = highlighted ? target.layout() : nullptr) {
        const QList<QTextLayout::FormatRange> current = layout->formats();
        if (!current.isEmpty()) {
            const QList<QTextLayout::FormatRange> preedit = preeditRanges(layout, current);
            if (preedit != current)
                layout->setFormats(preedit);
        }
    }
    if (d->document)
        d->document->markContentsDirty(target.position(), target.length());
}

} // namespace varnel
