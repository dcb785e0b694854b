/*
 * Scores how well the shorter of two texts matches some piece of the longer, as an exact fraction.
 * partialRatio() orders the texts and hands them to bestPiece(), which slides a window of the
 * needle's length along the haystack, then tries shorter prefixes and suffixes. One LcsScanner
 * serves every piece of a pair: its constructor looks up each haystack character once, and a piece
 * then costs a reset(), a step() per character and a length().
 */
#include "varnel/widgets/scrivane/extensions/partialratio.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace varnel {

namespace {

// Longest common subsequence of a fixed needle with pieces of a haystack, by the
// bit-parallel method: one machine word covers 64 needle characters, so a piece
// costs one pass over its characters whatever the needle's length up to 64.
class LcsScanner
{
public:
    LcsScanner(std::u32string_view needle, std::u32string_view haystack)
        : _needleLength(int(needle.size()))
        , _words((needle.size() + 63) / 64)
        , _state(_words)
    {
        // One match mask per distinct needle character.
        std::vector<std::pair<char32_t, int>> order;
        order.reserve(needle.size());
        for (size_t i = 0; i < needle.size(); ++i)
            order.emplace_back(needle[i], int(i));
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // Sorting has put equal characters side by side, so comparing with the last one added is
        // enough to find a new one, and _characters comes out sorted for the binary search below.
        for (const auto &[character, position] : order) {
            if (_characters.empty() || _characters.back() != character) {
                _characters.push_back(character);
                _masks.resize(_masks.size() + _words, 0);
            }
            _masks[(_characters.size() - 1) * _words + position / 64] |= std::uint64_t(1) << (position % 64);
        }
        _haystackMasks.reserve(haystack.size());
        for (char32_t character : haystack) {
            const auto found = std::lower_bound(_characters.cbegin(), _characters.cend(), character);
            // The pointers lead into _masks, which must not be resized from here on. A null
            // pointer marks a character the needle lacks; step() then leaves the state as it is.
            _haystackMasks.push_back(found != _characters.cend() && *found == character
                                         ? _masks.data() + (found - _characters.cbegin()) * _words
                                         : nullptr);
        }
    }

    void reset() { std::fill(_state.begin(), _state.end(), ~std::uint64_t(0)); }

    // Takes in the haystack's character at index.
    void step(size_t index)
    {
        const std::uint64_t *match = _haystackMasks[index];
        if (!match)
            return;
        std::uint64_t carry = 0;
        for (size_t w = 0; w < _words; ++w) {
            const std::uint64_t v = _state[w];
            // A zero bit in the state stands for one matched needle character. As u is a subset of
            // v's bits, v - u never borrows, so only the addition has to carry from word to word.
            const std::uint64_t u = v & match[w];
            const std::uint64_t sum = v + u;
            const std::uint64_t total = sum + carry;
            carry = (sum < v || total < sum) ? 1 : 0;
            _state[w] = total | (v - u);
        }
    }

    // The LCS of the needle with the characters taken in since reset().
    int length() const
    {
        int ones = 0;
        for (size_t w = 0; w < _words; ++w) {
            // The last word may be partly used: a needle of 70 leaves 6 bits in word 1. A full
            // word is handled apart because shifting by 64 is undefined.
            const int bits = std::min(64, _needleLength - int(w) * 64);
            const std::uint64_t valid = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
            ones += std::popcount(_state[w] & valid);
        }
        return _needleLength - ones;
    }

    int lengthOfPiece(size_t begin, size_t end)
    {
        reset();
        for (size_t j = begin; j < end; ++j)
            step(j);
        return length();
    }

private:
    int _needleLength;
    size_t _words;
    std::vector<char32_t> _characters;
    std::vector<std::uint64_t> _masks;
    std::vector<const std::uint64_t *> _haystackMasks;
    std::vector<std::uint64_t> _state;
};

// The best piece of haystack for a needle that is not longer and not empty.
Similarity bestPiece(std::u32string_view needle, std::u32string_view haystack)
{
    const size_t n = needle.size();
    const size_t m = haystack.size();
    LcsScanner scanner(needle, haystack);
    Similarity best(0, 1);
    const auto consider = [&best](int lcs, size_t pieceLength, size_t needleLength) {
        const Similarity score(2 * lcs, int(needleLength + pieceLength));
        if (score > best)
            best = score;
    };
    for (size_t start = 0; start + n <= m; ++start) {
        const int lcs = scanner.lengthOfPiece(start, start + n);
        if (lcs == int(n))
            return Similarity(1, 1);
        consider(lcs, n, n);
    }
    scanner.reset();
    // Each prefix extends the one before by a character, so the state is kept between rounds.
    // Suffixes grow at their front and have to be scanned afresh. For "abc" in "xab" the suffix
    // "ab" wins with 4/5 over the full window's 4/6.
    for (size_t k = 1; k < n; ++k) {
        scanner.step(k - 1);
        consider(scanner.length(), k, n);
    }
    for (size_t k = 1; k < n; ++k)
        consider(scanner.lengthOfPiece(m - k, m), k, n);
    return best;
}

} // namespace

Similarity partialRatio(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty())
        return Similarity(a.empty() && b.empty() ? 1 : 0, 1);
    if (a.size() > b.size())
        std::swap(a, b);
    const Similarity forward = bestPiece(a, b);
    if (a.size() < b.size())
        return forward;
    // Only the haystack is ever cut, so the roles matter: "bzz" as needle in "xby" reaches 2/5,
    // while "xby" in "bzz" reaches 1/2 through the prefix "b".
    return std::max(forward, bestPiece(b, a));
}

} // namespace varnel
