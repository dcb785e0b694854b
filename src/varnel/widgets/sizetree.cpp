/*
 * Keeps the sizes of consecutive ranges beside a tree of partial sums. Sums strip the lowest bit
 * of a node number step by step, single changes add it, and edits at the end touch one node, while
 * those elsewhere rebuild the tree. Callers must pass ranges that exist.
 */
#include "varnel/widgets/sizetree_p.h"

#include <algorithm>
#include <utility>

namespace varnel {

namespace {

int lowestBit(int i)
{
    return i & -i;
}

} // namespace

void SizeTree::assign(std::vector<int> sizes)
{
    _sizes = std::move(sizes);
    rebuild();
}

int SizeTree::startOf(int range) const
{
    int sum = 0;
    for (int i = range; i > 0; i -= lowestBit(i))
        sum += _tree[size_t(i)];
    return sum;
}

int SizeTree::rangeAt(int row) const
{
    const int n = count();
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    int range = 0;
    int rest = row;
    // Each step keeps a node whose sum still fits in the rest. Sizes 3, 0, 2 and row 3 end at
    // range 2: the empty range starting at the same row is passed over.
    for (; step > 0; step /= 2) {
        const int next = range + step;
        if (next <= n && _tree[size_t(next)] <= rest) {
            range = next;
            rest -= _tree[size_t(next)];
        }
    }
    // Without ranges this is min(0, -1), hence -1; for a row past the end the walk reaches n and
    // is brought back by one.
    return std::min(range, n - 1);
}

void SizeTree::add(int range, int delta)
{
    _sizes[size_t(range)] += delta;
    for (int i = range + 1; i <= count(); i += lowestBit(i))
        _tree[size_t(i)] += delta;
}

void SizeTree::insert(int range, int size)
{
    if (range == count()) {
        // Only the new node is made: no node before it counts it.
        const int i = range + 1;
        const int node = size + startOf(i - 1) - startOf(i - lowestBit(i));
        _sizes.push_back(size);
        _tree.push_back(node);
        return;
    }
    _sizes.insert(_sizes.begin() + range, size);
    rebuild();
}

void SizeTree::erase(int range)
{
    if (range == count() - 1) {
        // The last: no other node counts it.
        _sizes.pop_back();
        _tree.pop_back();
        return;
    }
    _sizes.erase(_sizes.begin() + range);
    rebuild();
}

void SizeTree::rebuild()
{
    const int n = count();
    _tree.assign(size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // Node i is complete here, since the nodes that feed it have lower numbers; it can be
        // passed on to its parent at once.
        _tree[size_t(i)] += _sizes[size_t(i) - 1];
        const int parent = i + lowestBit(i);
        if (parent <= n)
            _tree[size_t(parent)] += _tree[size_t(i)];
    }
}

} // namespace varnel
