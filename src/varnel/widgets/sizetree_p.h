#pragma once

#include <cstddef>
#include <vector>

namespace varnel {

/// The sizes of consecutive ranges of rows, with their running sums in a Fenwick
/// tree: where a range starts, which range holds a row and a change of one size
/// each take a number of steps that grows with the log of the ranges.
class SizeTree
{
public:
    /// Replaces every size, in steps linear in their number.
    void assign(std::vector<int> sizes);

    int count() const { return int(_sizes.size()); }
    int sizeOf(int range) const { return _sizes[std::size_t(range)]; }
    /// The sum of the sizes of the ranges before `range`; `count()` gives them all.
    int startOf(int range) const;
    int total() const { return startOf(count()); }
    /// The last range that starts at or before `row`: the one holding it, or the
    /// last range for a row past them all; -1 while there is none.
    int rangeAt(int row) const;

    void add(int range, int delta);
    /// Appending and removing the last range take log steps, elsewhere linear ones.
    void insert(int range, int size);
    void erase(int range);

private:
    void rebuild();

    std::vector<int> _sizes;
    // 1-based: node i sums the sizes of the ranges (i - lowest bit of i, i].
    std::vector<int> _tree;
};

} // namespace varnel
