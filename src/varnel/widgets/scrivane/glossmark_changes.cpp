#include "varnel/widgets/scrivane/glossmark.h"

#include "varnel/widgets/scrivane/glossmark_p.h"

#include <QScopeGuard>

#include <algorithm>

// The rows whose syntax a reparse changed: asked of tree-sitter, found around the
// edits, or found by comparing whole trees on the highlighter's thread.

namespace varnel {

namespace {

// How two nodes of the trees before and after a reparse compare, as tree-sitter's
// own comparison tells them: the same (nothing inside them changed: the same kind
// over the same text, parsed from the same state, untouched by the edits and free
// of errors), alike (the same kind over the same text, whose children may differ),
// or apart.
enum class Likeness { Same, Alike, Apart };

Likeness likeness(TSNode before, TSNode after)
{
    if (ts_node_symbol(before) != ts_node_symbol(after)
        || ts_node_start_byte(before) != ts_node_start_byte(after)
        || ts_node_end_byte(before) != ts_node_end_byte(after)
        || ts_node_is_missing(before) != ts_node_is_missing(after))
        return Likeness::Apart;
    const TSStateId state = ts_node_parse_state(before);
    if (ts_node_has_changes(before) || ts_node_has_error(before) || ts_node_has_error(after)
        || state != ts_node_parse_state(after) || state == TSStateId(-1))
        return Likeness::Alike;
    return Likeness::Same;
}

// A row of a tree as an int; one past it, the end of a range, is an int too (a
// host's malformed record can put a tree's rows anywhere).
int rowOf(uint32_t row)
{
    return int(std::min<uint32_t>(row, INT_MAX - 1));
}

// Adds the rows of node to rows.
void addRows(std::vector<std::pair<int, int>> *rows, TSNode node)
{
    rows->push_back(nodeRows(node));
}

} // namespace

std::pair<int, int> nodeRows(TSNode node)
{
    return {rowOf(ts_node_start_point(node).row), rowOf(ts_node_end_point(node).row) + 1};
}

// The rows that the reparse of the edits changed, found by comparing the nodes of
// both trees around the edits, as tree-sitter compares every top-level node: the
// top-level nodes from the one before the edits on, and inside those that changed,
// down to those that did not. Past the edits, the first top-level node parsed from
// the same state as before, far enough from any error for tree-sitter to have
// settled how it recovers (see errorNearPauses), ends the walk: the parser went on
// from there over the same text as before, so every node after it is the same.
// False, with rows left as they were, when that takes more than kNearbyNodes
// nodes: the worker then compares the whole trees.
bool QAsyncTreeSitterGlossmark::Private::changedRowsNearEdits(TSTree *before, TSTree *after,
                                                              size_t editsCovered,
                                                              std::vector<std::pair<int, int>> *rows) const
{
    editsCovered = std::min(editsCovered, edited.size());
    const TSNode beforeRoot = ts_tree_root_node(before);
    const TSNode afterRoot = ts_tree_root_node(after);
    if (editsCovered == 0 || ts_node_symbol(beforeRoot) != ts_node_symbol(afterRoot)
        || ts_node_is_error(beforeRoot) || ts_node_is_error(afterRoot))
        return false;
    uint32_t firstRow = UINT32_MAX;
    uint32_t lastRow = 0;
    for (size_t i = 0; i < editsCovered; ++i) {
        firstRow = std::min(firstRow, edited[i].first.row);
        lastRow = std::max(lastRow, edited[i].second.row);
    }
    int budget = kNearbyNodes;
    std::vector<std::pair<int, int>> found;
    TSTreeCursor x = ts_tree_cursor_new(beforeRoot);
    TSTreeCursor y = ts_tree_cursor_new(afterRoot);
    const auto done = qScopeGuard([&] {
        ts_tree_cursor_delete(&x);
        ts_tree_cursor_delete(&y);
    });

    // The walk starts before errors that lie shortly before the edits, and before
    // nodes made while the parser tried several ways: the text after them may
    // have decided it otherwise.
    for (bool moved = true; moved;) {
        moved = false;
        const uint32_t from = firstRow - std::min(firstRow, kRowsAroundAPause);
        for (TSTreeCursor *cursor : {&x, &y}) {
            ts_tree_cursor_reset(cursor, cursor == &x ? beforeRoot : afterRoot);
            for (bool more = ts_tree_cursor_goto_first_child_for_point(cursor, TSPoint {from, 0}) >= 0; more;
                 more = ts_tree_cursor_goto_next_sibling(cursor)) {
                if (--budget < 0)
                    return false;
                const TSNode node = ts_tree_cursor_current_node(cursor);
                if (ts_node_start_point(node).row >= firstRow)
                    break;
                if (ts_node_has_error(node) || ts_node_parse_state(node) == TSStateId(-1)) {
                    firstRow = ts_node_start_point(node).row;
                    moved = true;
                    break;
                }
            }
        }
    }
    // From the top-level node before the one that holds the first edit's row: the
    // parser looks at the text after a node before it ends the node.
    ts_tree_cursor_reset(&y, afterRoot);
    if (ts_tree_cursor_goto_first_child_for_point(&y, TSPoint {firstRow, 0}) >= 0)
        ts_tree_cursor_goto_previous_sibling(&y);
    else if (!ts_tree_cursor_goto_last_child(&y))
        return false;
    const uint32_t startByte = ts_node_start_byte(ts_tree_cursor_current_node(&y));
    ts_tree_cursor_reset(&x, beforeRoot);
    bool moreX = ts_tree_cursor_goto_first_child_for_byte(&x, startByte) >= 0;
    bool moreY = true;
    // Of two siblings that start apart, the earlier has no partner in the other
    // tree: it is gone, or new. Its rows count, and its tree's walk moves on.
    const auto passUnpaired = [&](TSNode old, TSNode node) {
        const bool oldFirst = ts_node_start_byte(old) < ts_node_start_byte(node);
        addRows(&found, oldFirst ? old : node);
        if (oldFirst)
            moreX = ts_tree_cursor_goto_next_sibling(&x);
        else
            moreY = ts_tree_cursor_goto_next_sibling(&y);
    };

    // Pairs of nodes alike, whose children are compared in turn.
    std::vector<std::pair<TSNode, TSNode>> alike;
    uint32_t settledRow = 0; // the walk may end from this row on
    bool ended = false;
    while (moreX && moreY) {
        if (--budget < 0)
            return false;
        const TSNode old = ts_tree_cursor_current_node(&x);
        const TSNode node = ts_tree_cursor_current_node(&y);
        const uint32_t oldStart = ts_node_start_byte(old);
        const uint32_t start = ts_node_start_byte(node);
        if (ts_node_has_error(old) || ts_node_has_error(node))
            settledRow = std::max({settledRow, ts_node_end_point(old).row + kRowsAroundAPause,
                                   ts_node_end_point(node).row + kRowsAroundAPause});
        if (oldStart != start) {
            passUnpaired(old, node);
            continue;
        }
        const Likeness kind = likeness(old, node);
        if (kind == Likeness::Same) {
            const uint32_t row = ts_node_start_point(node).row;
            if (row > lastRow && row >= settledRow) {
                ended = true;
                break;
            }
        } else if (kind == Likeness::Alike) {
            alike.emplace_back(old, node);
        } else {
            addRows(&found, old);
            addRows(&found, node);
        }
        moreX = ts_tree_cursor_goto_next_sibling(&x);
        moreY = ts_tree_cursor_goto_next_sibling(&y);
    }
    // The nodes left in one tree past the other's last.
    if (!ended) {
        for (; moreX; moreX = ts_tree_cursor_goto_next_sibling(&x)) {
            if (--budget < 0)
                return false;
            addRows(&found, ts_tree_cursor_current_node(&x));
        }
        for (; moreY; moreY = ts_tree_cursor_goto_next_sibling(&y)) {
            if (--budget < 0)
                return false;
            addRows(&found, ts_tree_cursor_current_node(&y));
        }
    }

    // Inside nodes alike, their children by the same rules; a node alike without
    // children differs in its text, which the edit's rows cover, counted all the same.
    while (!alike.empty()) {
        const auto [oldParent, parent] = alike.back();
        alike.pop_back();
        ts_tree_cursor_reset(&x, oldParent);
        ts_tree_cursor_reset(&y, parent);
        moreX = ts_tree_cursor_goto_first_child(&x);
        moreY = ts_tree_cursor_goto_first_child(&y);
        if (!moreX && !moreY) {
            addRows(&found, parent);
            continue;
        }
        while (moreX || moreY) {
            if (--budget < 0)
                return false;
            if (!moreX || !moreY) {
                addRows(&found, ts_tree_cursor_current_node(moreX ? &x : &y));
                if (moreX)
                    moreX = ts_tree_cursor_goto_next_sibling(&x);
                else
                    moreY = ts_tree_cursor_goto_next_sibling(&y);
                continue;
            }
            const TSNode old = ts_tree_cursor_current_node(&x);
            const TSNode node = ts_tree_cursor_current_node(&y);
            if (ts_node_start_byte(old) != ts_node_start_byte(node)) {
                passUnpaired(old, node);
                continue;
            }
            const Likeness kind = ts_tree_cursor_current_field_id(&x) == ts_tree_cursor_current_field_id(&y)
                ? likeness(old, node)
                : Likeness::Apart;
            if (kind == Likeness::Alike) {
                alike.emplace_back(old, node);
            } else if (kind == Likeness::Apart) {
                addRows(&found, old);
                addRows(&found, node);
            }
            moreX = ts_tree_cursor_goto_next_sibling(&x);
            moreY = ts_tree_cursor_goto_next_sibling(&y);
        }
    }
    rows->insert(rows->end(), found.begin(), found.end());
    return true;
}

std::vector<std::pair<int, int>> changedRowRanges(const TSTree *before, const TSTree *after)
{
    uint32_t count = 0;
    TSRange *changed = ts_tree_get_changed_ranges(before, after, &count);
    std::vector<std::pair<int, int>> rows;
    rows.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        rows.emplace_back(rowOf(changed[i].start_point.row), rowOf(changed[i].end_point.row) + 1);
    free(changed);
    return rows;
}

GlossRangesJob::~GlossRangesJob()
{
    if (before)
        ts_tree_delete(before);
    if (after)
        ts_tree_delete(after);
}

void runComparison(GlossRangesJob &job)
{
    if (!job.cancelled)
        job.rows = changedRowRanges(job.before, job.after);
    job.done.store(true, std::memory_order_release);
    if (job.finished)
        job.finished();
    ts_tree_delete(std::exchange(job.before, nullptr));
    ts_tree_delete(std::exchange(job.after, nullptr));
}

// Hands the comparison of the tree being replaced with result to the worker.
// Both are copied: the GUI thread goes on editing its own, and tree-sitter
// copies a node it edits while another tree holds it.
void QAsyncTreeSitterGlossmark::Private::compareOnWorker(TSTree *result)
{
    auto job = std::make_shared<GlossRangesJob>();
    job->before = ts_tree_copy(tree);
    job->after = ts_tree_copy(result);
    job->finished = adoptionOf(job, &Private::adoptChangedRows);
    comparisons.push_back(job);
    ++jobsSent;
    releaser.compare(std::move(job));
}

// Queues the rows a comparison found, moved by the edits made since it left.
void QAsyncTreeSitterGlossmark::Private::adoptChangedRows(const std::shared_ptr<GlossRangesJob> &job)
{
    const auto found = std::find(comparisons.begin(), comparisons.end(), job);
    if (found == comparisons.end() || !job->done.load(std::memory_order_acquire))
        return;
    comparisons.erase(found);
    std::vector<std::pair<int, int>> rows = std::move(job->rows);
    for (const std::array<int, 3> &later : job->laterMoves) {
        // Named, not bound: clang before 16 lets no lambda use a structured binding.
        const int startRow = later[0];
        const int oldEndRow = later[1];
        const int newEndRow = later[2];
        const int delta = newEndRow - oldEndRow;
        const auto move = [&](int row) {
            if (row <= startRow)
                return row;
            return row > oldEndRow ? row + delta : std::min(row, newEndRow);
        };
        for (auto &[first, end] : rows) {
            if (first < end)
                std::tie(first, end) = std::pair(move(first), move(end - 1) + 1);
        }
    }
    // Less the rows highlighted since from the tree that holds its changes: a
    // step of many edits has highlighted most of them already.
    std::vector<std::pair<int, int>> &covered = job->covered;
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<int, int>> left;
    left.reserve(rows.size());
    auto next = covered.cbegin();
    for (auto [first, end] : rows) {
        while (next != covered.cend() && next->second <= first)
            ++next;
        for (auto c = next; c != covered.cend() && c->first < end && first < end; ++c) {
            if (c->first > first)
                left.emplace_back(first, c->first);
            first = std::max(first, c->second);
        }
        if (first < end)
            left.emplace_back(first, end);
    }
    if (!document)
        return;
    queueRows(std::move(left));
    viewPending = true;
    timer->start();
}

// Notes row as highlighted for the comparisons out: the tree holds their changes.
void QAsyncTreeSitterGlossmark::Private::noteHighlighted(int row)
{
    for (const std::shared_ptr<GlossRangesJob> &job : comparisons) {
        std::vector<std::pair<int, int>> &covered = job->covered;
        if (!covered.empty() && covered.back().second == row)
            ++covered.back().second;
        else if (covered.empty() || covered.back().first > row || covered.back().second < row)
            covered.emplace_back(row, row + 1);
    }
}

// Drops the comparisons out on the worker: their rows are not wanted any more.
void QAsyncTreeSitterGlossmark::Private::dropComparisons()
{
    for (const std::shared_ptr<GlossRangesJob> &job : comparisons)
        job->cancelled = true;
    comparisons.clear();
}

} // namespace varnel
