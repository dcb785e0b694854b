#include "varnel/widgets/pariscope/chardiff.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnel {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Characters kept around the part that differs when the common ends are cut off
// before conversion; the clean-up passes look at them to place edits well.
constexpr qsizetype kContext = 256;

// Texts at least this long on both sides are first compared line by line.
constexpr qsizetype kLineModeMinimum = 100;

// Bounds on the work of one comparison, counted in steps of the search (a diagonal
// visited, an element matched) rather than in time, so that the same texts always
// give the same script, on any machine and in any build.
//
// Lines: the search for a middle snake may go kLineWork / (the number of lines
// compared), and at least kLineDifferencesMinimum, differences without its two
// ends meeting; past that it splits at a line that each side holds as rarely, or
// where there is none at the furthest point either end has reached.
// The whole comparison so stays near kLineWork steps, and within the bound it is
// exact.
constexpr qsizetype kLineWork = qsizetype(1) << 26;
constexpr qsizetype kLineDifferencesMinimum = 128;
// Where the search stops short, a line that each side holds as often, and at most
// kAnchorOccurrences times, splits the part; finding it reads the part, at most
// kAnchorWorkPerLine times the lines compared in all.
constexpr int kAnchorOccurrences = 8;
constexpr qsizetype kAnchorWorkPerLine = 16;
// Such lines split only where the longest run of them that keeps its order on both
// sides holds at least one in kAnchorRunShare lines of the shorter side.
constexpr qsizetype kAnchorRunShare = 10;
// Characters: a part is compared character by character within kCharWorkPerUnit
// steps per element of the part, and at least kCharWorkMinimum; a part that needs
// more keeps its line-level pieces.
constexpr qsizetype kCharWorkPerUnit = 16;
constexpr qsizetype kCharWorkMinimum = qsizetype(1) << 14;

// The comparison stops a little before the caller's deadline (half a percent of
// the time given, at most 5 ms), so that releasing its memory and assembling the
// script still fit in the limit.
class Deadline
{
public:
    // Read as the time left, never as a time point: Qt promises of an expired
    // timer's deadline only that it lies in the past, and newer versions give the
    // least value there is, which no arithmetic survives.
    explicit Deadline(const QDeadlineTimer &timer)
        : _limited(!timer.isForever())
        , _end(Clock::now())
    {
        if (!_limited || timer.hasExpired())
            return;
        const auto left = std::chrono::duration_cast<Clock::duration>(timer.remainingTimeAsDuration());
        const Clock::duration reserve = std::clamp<Clock::duration>(left / 200, Clock::duration::zero(), 5ms);
        _end += left - reserve;
    }

    bool limited() const { return _limited; }
    bool expired() const { return _limited && Clock::now() >= _end; }

private:
    bool _limited;
    Clock::time_point _end;
};

// A piece of a script with the places where it starts in both sequences. The
// places are what keeps the passes below free of copies: a piece's text is read
// from the sequence it belongs to.
struct Edit
{
    DiffOp op;
    qsizetype a;
    qsizetype b;
    qsizetype n;
};

using Edits = std::vector<Edit>;

void append(Edits &edits, DiffOp op, qsizetype a, qsizetype b, qsizetype n)
{
    if (n <= 0)
        return;
    if (!edits.empty() && edits.back().op == op)
        edits.back().n += n;
    else
        edits.push_back({op, a, b, n});
}

template<typename T> qsizetype commonPrefix(const T *x, qsizetype n, const T *y, qsizetype m)
{
    const qsizetype limit = std::min(n, m);
    qsizetype i = 0;
    while (i < limit && x[i] == y[i])
        ++i;
    return i;
}

// Of x[0, n) and y[0, m).
template<typename T> qsizetype commonSuffix(const T *x, qsizetype n, const T *y, qsizetype m)
{
    const qsizetype limit = std::min(n, m);
    qsizetype i = 0;
    while (i < limit && x[n - 1 - i] == y[m - 1 - i])
        ++i;
    return i;
}

// The longest end of x[0, n) that begins y[0, m), by Knuth-Morris-Pratt: the
// borders of y's prefixes, then x's last characters run through them.
template<typename T> qsizetype overlap(const T *x, qsizetype n, const T *y, qsizetype m)
{
    const qsizetype limit = std::min(n, m);
    if (limit == 0)
        return 0;
    std::vector<qsizetype> border(size_t(limit), 0);
    qsizetype k = 0;
    for (qsizetype i = 1; i < limit; ++i) {
        while (k > 0 && y[i] != y[k])
            k = border[size_t(k - 1)];
        if (y[i] == y[k])
            ++k;
        border[size_t(i)] = k;
    }
    const T *text = x + n - limit;
    k = 0;
    for (qsizetype i = 0; i < limit; ++i) {
        if (k == limit)
            k = border[size_t(k - 1)];
        while (k > 0 && text[i] != y[k])
            k = border[size_t(k - 1)];
        if (text[i] == y[k])
            ++k;
    }
    return k;
}

// Polynomial hashes of equally long windows, rolled one element at a time: the
// searches below read each text once and need no tables, and every hit is checked
// against the text before it counts.
constexpr std::uint64_t kHashBase = 0x100000001b3ULL;

template<typename T> std::uint64_t windowHash(const T *s, qsizetype n)
{
    std::uint64_t h = 0;
    for (qsizetype i = 0; i < n; ++i)
        h = h * kHashBase + std::uint64_t(s[i]);
    return h;
}

// Calls visit(j, hash of text[j, j + length)) for every window, in order, until
// it returns false.
template<typename T, typename F> void forEachWindow(const T *text, qsizetype n, qsizetype length, F &&visit)
{
    if (length <= 0 || length > n)
        return;
    std::uint64_t top = 1; // kHashBase to the power length - 1
    for (std::uint64_t base = kHashBase, e = std::uint64_t(length - 1); e > 0; e >>= 1, base *= base) {
        if (e & 1)
            top *= base;
    }
    std::uint64_t h = windowHash(text, length);
    for (qsizetype j = 0;; ++j) {
        if (!visit(j, h) || j + length >= n)
            return;
        h = (h - std::uint64_t(text[j]) * top) * kHashBase + std::uint64_t(text[j + length]);
    }
}

// The first place of pattern in text, or -1; also -1 once the deadline has
// passed, since the search only saves work. Places are first compared directly,
// which settles the usual case (few places, each failing early) at once; should
// that grow costly, rolling hashes finish the search in linear time.
template<typename T>
qsizetype find(const T *text, qsizetype n, const T *pattern, qsizetype m, const Deadline &deadline)
{
    if (m == 0 || m > n)
        return m == 0 ? 0 : -1;
    qsizetype budget = n + m;
    qsizetype j = 0;
    for (; j <= n - m && budget > 0; ++j) {
        qsizetype k = 0;
        while (k < m && text[j + k] == pattern[k])
            ++k;
        if (k == m)
            return j;
        budget -= k + 1;
    }
    if (j > n - m)
        return -1;
    const std::uint64_t wanted = windowHash(pattern, m);
    qsizetype at = -1;
    forEachWindow(text + j, n - j, m, [&](qsizetype i, std::uint64_t h) {
        if (h != wanted)
            return true;
        if (std::equal(pattern, pattern + m, text + j + i)) {
            at = j + i;
            return false;
        }
        return !deadline.expired();
    });
    return at;
}

// Myers' O(ND) difference of A and B, split at the middle snake and solved piece
// by piece, with the cheaper cases tried first. Edits are appended in text order.
template<typename T> class Differ
{
    // Characters, UTF-16 units where the texts hold no surrogates and code points
    // where they do; else line tokens.
    static constexpr bool kIsText = !std::is_same_v<T, std::uint32_t>;

public:
    // budget, when given, counts down the steps this comparison may take; once it
    // is spent the comparison stops with overBudget() true and an unfinished script.
    // differenceLimit, when above zero, bounds the search for each middle snake;
    // anchorWork bounds the elements read in all to pair rare ones where it stops
    // short (see splitAtRareElements()).
    Differ(const T *a, const T *b, const Deadline &deadline, Edits &out, qsizetype *budget = nullptr,
           qsizetype differenceLimit = 0, qsizetype anchorWork = 0)
        : _a(a)
        , _b(b)
        , _deadline(deadline)
        , _out(out)
        , _budget(budget)
        , _differenceLimit(differenceLimit)
        , _anchorWork(anchorWork)
    { }

    bool overBudget() const { return _overBudget; }
    // Whether the script came from the line-by-line comparison, whose runs of
    // changed lines are each cleaned up on their own.
    bool comparedLines() const { return _comparedLines; }

    void diff(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, bool lineMode)
    {
        if (_overBudget)
            return;
        qsizetype head = commonPrefix(_a + a0, a1 - a0, _b + b0, b1 - b0);
        qsizetype tail = commonSuffix(_a + a0 + head, a1 - a0 - head, _b + b0 + head, b1 - b0 - head);
        if constexpr (kIsText) {
            // What may go line by line keeps whole rows: a row cut short by the
            // common ends could no longer match its equal elsewhere.
            if (lineMode) {
                while (head > 0 && _a[a0 + head - 1] != T(u'\n'))
                    --head;
                qsizetype feed = a1 - tail;
                while (feed < a1 && _a[feed] != T(u'\n'))
                    ++feed;
                tail = feed < a1 ? a1 - feed - 1 : 0;
            }
        }
        append(_out, DiffOp::Equal, a0, b0, head);
        a0 += head;
        b0 += head;
        a1 -= tail;
        b1 -= tail;
        compute(a0, a1, b0, b1, lineMode);
        append(_out, DiffOp::Equal, a1, b1, tail);
    }

private:
    void replaceAll(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
    {
        append(_out, DiffOp::Delete, a0, b0, a1 - a0);
        append(_out, DiffOp::Insert, a1, b0, b1 - b0);
    }

    // No common prefix or suffix here.
    void compute(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, bool lineMode)
    {
        if (_overBudget)
            return;
        const qsizetype n = a1 - a0;
        const qsizetype m = b1 - b0;
        if (n == 0 || m == 0 || _deadline.expired()) {
            replaceAll(a0, a1, b0, b1);
            return;
        }

        // One inside the other.
        if (n > m) {
            const qsizetype at = find(_a + a0, n, _b + b0, m, _deadline);
            if (at >= 0) {
                append(_out, DiffOp::Delete, a0, b0, at);
                append(_out, DiffOp::Equal, a0 + at, b0, m);
                append(_out, DiffOp::Delete, a0 + at + m, b1, n - at - m);
                return;
            }
        } else {
            const qsizetype at = find(_b + b0, m, _a + a0, n, _deadline);
            if (at >= 0) {
                append(_out, DiffOp::Insert, a0, b0, at);
                append(_out, DiffOp::Equal, a0, b0 + at, n);
                append(_out, DiffOp::Insert, a1, b0 + at + n, m - at - n);
                return;
            }
        }
        // A single element that the other side does not hold has nothing in common.
        if (n == 1 || m == 1) {
            replaceAll(a0, a1, b0, b1);
            return;
        }

        // Long texts go line by line at once. Where one side is short, the
        // characters are compared within a budget, and lines take over should it
        // run out.
        if constexpr (kIsText) {
            if (lineMode) {
                if (n <= kLineModeMinimum || m <= kLineModeMinimum) {
                    Edits edits;
                    if (compareCharacters(a0, a1, b0, b1, edits)) {
                        for (const Edit &e : edits)
                            append(_out, e.op, e.a, e.b, e.n);
                        return;
                    }
                }
                lineDiff(a0, a1, b0, b1);
                return;
            }
        }
        qsizetype ca = 0;
        qsizetype cb = 0;
        qsizetype common = 0;
        if (_deadline.limited() && halfMatch(a0, a1, b0, b1, ca, cb, common)) {
            diff(a0, ca, b0, cb, lineMode);
            append(_out, DiffOp::Equal, ca, cb, common);
            diff(ca + common, a1, cb + common, b1, lineMode);
            return;
        }
        bisect(a0, a1, b0, b1);
    }

    // Compares a part character by character into edits, within a budget that grows
    // with the part's length. False when the part needs more.
    bool compareCharacters(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, Edits &edits) const
    {
        qsizetype budget = std::max(kCharWorkMinimum, kCharWorkPerUnit * (a1 - a0 + b1 - b0));
        Differ child(_a, _b, _deadline, edits, &budget);
        child.diff(a0, a1, b0, b1, false);
        return !child.overBudget();
    }

    // A stretch common to both that is at least half as long as the longer side
    // splits the problem in two at once. It need not belong to the shortest
    // script, so it is only used when time is limited anyway. The stretch must
    // contain one of two quarter-length seeds of the longer side.
    bool halfMatch(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, qsizetype &ca, qsizetype &cb,
                   qsizetype &common) const
    {
        const bool aLonger = a1 - a0 > b1 - b0;
        const T *longer = aLonger ? _a + a0 : _b + b0;
        const T *shorter = aLonger ? _b + b0 : _a + a0;
        const qsizetype ln = aLonger ? a1 - a0 : b1 - b0;
        const qsizetype sn = aLonger ? b1 - b0 : a1 - a0;
        if (ln < 4 || sn * 2 < ln)
            return false;

        // Both seeds are equally long, so one pass over the shorter side finds both.
        const qsizetype seedLength = ln / 4;
        const qsizetype seeds[2] = {(ln + 3) / 4, (ln + 1) / 2};
        const std::uint64_t hashes[2]
            = {windowHash(longer + seeds[0], seedLength), windowHash(longer + seeds[1], seedLength)};
        qsizetype best = 0;
        qsizetype bestLonger = 0;
        qsizetype bestShorter = 0;
        bool timedOut = false;
        forEachWindow(shorter, sn, seedLength, [&](qsizetype j, std::uint64_t h) {
            for (int s = 0; s < 2; ++s) {
                if (h != hashes[s])
                    continue;
                if (_deadline.expired()) {
                    timedOut = true;
                    return false;
                }
                const qsizetype seed = seeds[s];
                if (!std::equal(longer + seed, longer + seed + seedLength, shorter + j))
                    continue;
                const qsizetype before = commonSuffix(longer, seed, shorter, j);
                const qsizetype after = commonPrefix(longer + seed, ln - seed, shorter + j, sn - j);
                if (before + after > best) {
                    best = before + after;
                    bestLonger = seed - before;
                    bestShorter = j - before;
                }
            }
            return true;
        });
        if (timedOut)
            return false;
        if (best * 2 < ln)
            return false;
        ca = a0 + (aLonger ? bestLonger : bestShorter);
        cb = b0 + (aLonger ? bestShorter : bestLonger);
        common = best;
        return true;
    }

    // The middle snake: forward and reverse furthest-reaching paths grow one
    // difference at a time until they overlap; the overlap splits the problem.
    void bisect(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
    {
        const T *x = _a + a0;
        const T *y = _b + b0;
        const qsizetype n = a1 - a0;
        const qsizetype m = b1 - b0;
        const qsizetype dMax = (n + m + 1) / 2;
        // Furthest x reached on each diagonal k, for k in [-reach, reach]: the
        // arrays grow with d, so a search that ends early (a small difference, or
        // the deadline) never fills arrays as long as the texts.
        qsizetype reach = std::min<qsizetype>(dMax + 1, 1024);
        std::vector<qsizetype> forwardStore(size_t(2 * reach + 1), -1);
        std::vector<qsizetype> reverseStore(size_t(2 * reach + 1), -1);
        qsizetype *forward = forwardStore.data() + reach;
        qsizetype *reverse = reverseStore.data() + reach;
        const auto reached
            = [&reach](const qsizetype *v, qsizetype k) { return k < -reach || k > reach ? -1 : v[k]; };
        forward[1] = 0;
        reverse[1] = 0;
        const qsizetype delta = n - m;
        // When delta is odd the paths can first meet on a forward step, else on a
        // reverse one.
        const bool odd = delta % 2 != 0;
        // Diagonals at either end whose paths have left the grid are skipped.
        qsizetype forwardLow = 0;
        qsizetype forwardHigh = 0;
        qsizetype reverseLow = 0;
        qsizetype reverseHigh = 0;

        for (qsizetype d = 0; d < dMax; ++d) {
            if (_deadline.expired())
                break;
            if (_differenceLimit > 0 && d >= _differenceLimit) {
                const auto [fx, fy] = furthestPoint(n, m, forwardStore, reverseStore);
                forwardStore = {};
                reverseStore = {};
                if (!splitAtRareElements(a0, a1, b0, b1))
                    split(a0, a1, b0, b1, fx, fy);
                return;
            }
            if (d + 1 > reach) {
                const qsizetype wider = std::min(dMax + 1, 2 * reach);
                for (std::vector<qsizetype> *store : {&forwardStore, &reverseStore}) {
                    std::vector<qsizetype> grown(size_t(2 * wider + 1), -1);
                    std::copy(store->begin(), store->end(), grown.begin() + (wider - reach));
                    store->swap(grown);
                }
                reach = wider;
                forward = forwardStore.data() + reach;
                reverse = reverseStore.data() + reach;
            }

            qsizetype steps = 0;
            for (qsizetype k = -d + forwardLow; k <= d - forwardHigh; k += 2) {
                qsizetype px = (k == -d || (k != d && forward[k - 1] < forward[k + 1])) ? forward[k + 1]
                                                                                        : forward[k - 1] + 1;
                qsizetype py = px - k;
                const qsizetype from = px;
                while (px < n && py < m && x[px] == y[py]) {
                    ++px;
                    ++py;
                }
                steps += 1 + px - from;
                forward[k] = px;
                if (px > n) {
                    forwardHigh += 2;
                } else if (py > m) {
                    forwardLow += 2;
                } else if (odd) {
                    const qsizetype back = reached(reverse, delta - k);
                    if (back != -1 && px + back >= n) {
                        split(a0, a1, b0, b1, px, py);
                        return;
                    }
                }
            }

            for (qsizetype k = -d + reverseLow; k <= d - reverseHigh; k += 2) {
                qsizetype px = (k == -d || (k != d && reverse[k - 1] < reverse[k + 1])) ? reverse[k + 1]
                                                                                        : reverse[k - 1] + 1;
                qsizetype py = px - k;
                const qsizetype from = px;
                while (px < n && py < m && x[n - 1 - px] == y[m - 1 - py]) {
                    ++px;
                    ++py;
                }
                steps += 1 + px - from;
                reverse[k] = px;
                if (px > n) {
                    reverseHigh += 2;
                } else if (py > m) {
                    reverseLow += 2;
                } else if (!odd) {
                    const qsizetype fk = delta - k;
                    const qsizetype fx = reached(forward, fk);
                    if (fx != -1 && fx + px >= n) {
                        split(a0, a1, b0, b1, fx, fx - fk);
                        return;
                    }
                }
            }
            if (_budget) {
                *_budget -= steps;
                if (*_budget < 0) {
                    _overBudget = true;
                    return;
                }
            }
        }
        // Out of time: this part stays complete, if not minimal.
        replaceAll(a0, a1, b0, b1);
    }

    // Where a search that went on too long splits when nothing better is known: the
    // point furthest from its corner that either path has reached, in-grid and so
    // on a path of fewer differences than the limit.
    static std::pair<qsizetype, qsizetype> furthestPoint(qsizetype n, qsizetype m,
                                                         const std::vector<qsizetype> &forwardStore,
                                                         const std::vector<qsizetype> &reverseStore)
    {
        const qsizetype reach = (qsizetype(forwardStore.size()) - 1) / 2;
        qsizetype bestX = 0;
        qsizetype bestY = 0;
        qsizetype best = -1;
        const auto consider = [&](qsizetype px, qsizetype k, bool fromEnd) {
            const qsizetype py = px - k;
            if (px < 0 || py < 0 || px > n || py > m || px + py <= best)
                return;
            best = px + py;
            bestX = fromEnd ? n - px : px;
            bestY = fromEnd ? m - py : py;
        };
        for (qsizetype k = -reach; k <= reach; ++k)
            consider(forwardStore[size_t(k + reach)], k, false);
        for (qsizetype k = -reach; k <= reach; ++k)
            consider(reverseStore[size_t(k + reach)], k, true);
        return {bestX, bestY};
    }

    // The search would go past its limit: the part splits at a pair of rare equal
    // elements and each half is compared on its own. Candidates are the elements
    // that occur as often on each side and at most kAnchorOccurrences times, the
    // k-th on one side paired with the k-th on the other; of the longest run of
    // them that keeps its order on both sides, the pair nearest the middle splits.
    // Such lines (a definition, a docstring) are seldom matched wrongly, the less so
    // as the run is long: a text that holds an earlier text three times over still
    // pairs its copies in order, where lines held once would pair the wrong copies.
    // One split at a time, rather than every pair of the run at once, lets the
    // halves, which differ less, be compared exactly again. False when the part
    // holds too few candidates in order (see kAnchorRunShare) or the work allowed is
    // spent.
    bool splitAtRareElements(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
    {
        const qsizetype n = a1 - a0;
        const qsizetype m = b1 - b0;
        if (_anchorWork < n + m)
            return false;
        _anchorWork -= n + m;
        T top = 0;
        for (qsizetype i = a0; i < a1; ++i)
            top = std::max(top, _a[i]);
        for (qsizetype j = b0; j < b1; ++j)
            top = std::max(top, _b[j]);
        if (_seen.size() <= size_t(top))
            _seen.resize(size_t(top) + 1);
        for (qsizetype i = a0; i < a1; ++i)
            _seen[size_t(_a[i])].inA = std::min(_seen[size_t(_a[i])].inA + 1, kAnchorOccurrences + 1);
        for (qsizetype j = b0; j < b1; ++j)
            _seen[size_t(_b[j])].inB = std::min(_seen[size_t(_b[j])].inB + 1, kAnchorOccurrences + 1);
        const auto candidate
            = [](const Seen &seen) { return seen.inA == seen.inB && seen.inA <= kAnchorOccurrences; };
        // The places in b of the candidates, each element's together in their order.
        std::vector<qsizetype> placesInB;
        for (qsizetype j = b0; j < b1; ++j) {
            Seen &seen = _seen[size_t(_b[j])];
            if (!candidate(seen))
                continue;
            if (seen.used == 0) {
                seen.first = qsizetype(placesInB.size());
                placesInB.resize(placesInB.size() + size_t(seen.inB));
            }
            placesInB[size_t(seen.first + seen.used++)] = j;
        }
        // (place in a, place in b) of each pair, in the order of a.
        std::vector<std::pair<qsizetype, qsizetype>> pairs;
        for (qsizetype i = a0; i < a1; ++i) {
            Seen &seen = _seen[size_t(_a[i])];
            if (candidate(seen))
                pairs.emplace_back(i, placesInB[size_t(seen.first + seen.inA - seen.used--)]);
        }
        for (qsizetype i = a0; i < a1; ++i)
            _seen[size_t(_a[i])] = {};
        for (qsizetype j = b0; j < b1; ++j)
            _seen[size_t(_b[j])] = {};
        if (pairs.empty())
            return false;

        // The longest run of pairs increasing in b too: tails[l] is the pair ending
        // the best run of length l + 1 found so far, the one with the least place
        // in b.
        std::vector<qsizetype> tails;
        std::vector<qsizetype> previous(pairs.size(), -1);
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto at = std::lower_bound(
                tails.begin(), tails.end(), pairs[k].second,
                [&pairs](qsizetype t, qsizetype b) { return pairs[size_t(t)].second < b; });
            if (at != tails.begin())
                previous[k] = *(at - 1);
            if (at == tails.end())
                tails.push_back(qsizetype(k));
            else
                *at = qsizetype(k);
        }
        // A run shorter than that says that the part holds no common order (blocks
        // moved about), where a split at one pair costs the lines that others would
        // match around it; the furthest point does better there.
        if (qsizetype(tails.size()) * kAnchorRunShare < std::min(n, m))
            return false;
        qsizetype middle = tails.back();
        qsizetype nearest = -1;
        for (qsizetype k = tails.back(); k >= 0; k = previous[size_t(k)]) {
            const auto [i, j] = pairs[size_t(k)];
            const qsizetype distance = std::abs(2 * (i - a0 + j - b0) - (n + m));
            if (nearest < 0 || distance < nearest) {
                middle = k;
                nearest = distance;
            }
        }
        const auto [i, j] = pairs[size_t(middle)];
        diff(a0, i, b0, j, false);
        append(_out, DiffOp::Equal, i, j, 1);
        diff(i + 1, a1, j + 1, b1, false);
        return true;
    }

    void split(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, qsizetype x, qsizetype y)
    {
        const qsizetype n = a1 - a0;
        const qsizetype m = b1 - b0;
        // A split that leaves the whole problem on one side would never end.
        if (x < 0 || y < 0 || x > n || y > m || (x == 0 && y == 0) || (x == n && y == m)) {
            replaceAll(a0, a1, b0, b1);
            return;
        }
        diff(a0, a0 + x, b0, b0 + y, false);
        diff(a0 + x, a1, b0 + y, b1, false);
    }

    void lineDiff(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1);

    const T *_a;
    const T *_b;
    const Deadline &_deadline;
    Edits &_out;
    qsizetype *_budget;
    qsizetype _differenceLimit;
    qsizetype _anchorWork;
    // How often each element occurs in a part on each side (up to one more than
    // kAnchorOccurrences), and where its places in b are kept; kept between parts,
    // cleared after each.
    struct Seen
    {
        int inA = 0;
        int inB = 0;
        int used = 0;
        qsizetype first = 0;
    };
    std::vector<Seen> _seen;
    bool _overBudget = false;
    bool _comparedLines = false;
};

// ---- Clean-up passes ------------------------------------------------------

// Calls slide(before, edit, after, region) for every single Insert or Delete
// between two equalities. Its text and theirs lie back to back on its own side:
// the region, which the edit may slide along, the equalities taking the rest.
template<typename T, typename F> void forEachSingleEdit(Edits &edits, const T *a, const T *b, F &&slide)
{
    for (size_t i = 1; i + 1 < edits.size(); ++i) {
        Edit &before = edits[i - 1];
        Edit &edit = edits[i];
        Edit &after = edits[i + 1];
        if (edit.op == DiffOp::Equal || before.op != DiffOp::Equal || after.op != DiffOp::Equal
            || before.n == 0 || after.n == 0 || edit.n == 0)
            continue;
        slide(before, edit, after, edit.op == DiffOp::Insert ? b + before.b : a + before.a);
    }
}

// Puts the edit at offset t of its region.
void placeEdit(Edit &before, Edit &edit, Edit &after, qsizetype t)
{
    const qsizetype equal = before.n + after.n;
    before.n = t;
    edit.a = before.a + t;
    edit.b = before.b + t;
    after.a = edit.a + (edit.op == DiffOp::Delete ? edit.n : 0);
    after.b = edit.b + (edit.op == DiffOp::Insert ? edit.n : 0);
    after.n = equal - t;
}

// Moves a single edit over the whole equality before or after it where its text
// allows, which removes that equality. Returns whether anything moved.
template<typename T> bool absorbEqualities(Edits &edits, const T *a, const T *b)
{
    bool changed = false;
    forEachSingleEdit(edits, a, b, [&changed](Edit &before, Edit &edit, Edit &after, const T *x) {
        const qsizetype l1 = before.n;
        const qsizetype n = edit.n;
        const qsizetype l2 = after.n;
        if (n >= l1 && std::equal(x + n, x + n + l1, x)) {
            placeEdit(before, edit, after, 0);
            changed = true;
        } else if (n >= l2 && std::equal(x + l1, x + l1 + l2, x + l1 + n)) {
            placeEdit(before, edit, after, l1 + l2);
            changed = true;
        }
    });
    return changed;
}

// The normal form: one Delete and one Insert per run of changes, in that order,
// with what they share at their ends moved into the equalities around them;
// neighbouring equalities joined, empty pieces dropped. Places are recomputed from
// (a0, b0), where the script starts.
template<typename T> void normalise(Edits &edits, const T *a, const T *b, qsizetype a0, qsizetype b0)
{
    for (;;) {
        Edits out;
        out.reserve(edits.size());
        qsizetype ca = a0;
        qsizetype cb = b0;
        for (size_t i = 0; i < edits.size();) {
            if (edits[i].op == DiffOp::Equal && edits[i].n > 0) {
                append(out, DiffOp::Equal, ca, cb, edits[i].n);
                ca += edits[i].n;
                cb += edits[i].n;
                ++i;
                continue;
            }
            // Empty equalities left by the passes do not end a run.
            qsizetype deleted = 0;
            qsizetype inserted = 0;
            for (; i < edits.size() && (edits[i].op != DiffOp::Equal || edits[i].n == 0); ++i) {
                if (edits[i].op != DiffOp::Equal)
                    (edits[i].op == DiffOp::Delete ? deleted : inserted) += edits[i].n;
            }
            qsizetype ra = ca;
            qsizetype rb = cb;
            ca += deleted;
            cb += inserted;
            qsizetype tail = 0;
            if (deleted > 0 && inserted > 0) {
                const qsizetype head = commonPrefix(a + ra, deleted, b + rb, inserted);
                append(out, DiffOp::Equal, ra, rb, head);
                ra += head;
                rb += head;
                deleted -= head;
                inserted -= head;
                tail = commonSuffix(a + ra, deleted, b + rb, inserted);
                deleted -= tail;
                inserted -= tail;
            }
            if (deleted > 0)
                out.push_back({DiffOp::Delete, ra, rb, deleted});
            if (inserted > 0)
                out.push_back({DiffOp::Insert, ra + deleted, rb, inserted});
            append(out, DiffOp::Equal, ra + deleted, rb + inserted, tail);
        }
        edits.swap(out);
        if (!absorbEqualities(edits, a, b))
            return;
    }
}

// Turns every equality that is no longer than the changes on both sides of it into
// a change: many small matches inside a rewritten passage say less than one
// replacement does. Absorbing one lengthens the runs around its neighbours, so each
// absorption looks back at the equality before it again; one pass with a stack of
// the equalities kept so far. Returns whether any was absorbed.
bool absorbSmallEqualities(Edits &edits)
{
    struct Kept
    {
        size_t index;
        qsizetype deletedBefore;
        qsizetype insertedBefore;
    };
    std::vector<Kept> kept;
    std::vector<bool> absorbed(edits.size(), false);
    bool any = false;
    qsizetype deleted = 0; // the run since the last kept equality
    qsizetype inserted = 0;
    // The run is complete: it follows the top equality, which may now go, and
    // so on back.
    const auto settle = [&] {
        while (!kept.empty()) {
            const Kept top = kept.back();
            const qsizetype n = edits[top.index].n;
            if (n > std::max(top.deletedBefore, top.insertedBefore) || n > std::max(deleted, inserted))
                return;
            absorbed[top.index] = true;
            any = true;
            deleted += top.deletedBefore + n;
            inserted += top.insertedBefore + n;
            kept.pop_back();
        }
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edit &e = edits[i];
        if (e.op == DiffOp::Equal) {
            settle();
            kept.push_back({i, deleted, inserted});
            deleted = inserted = 0;
        } else {
            (e.op == DiffOp::Delete ? deleted : inserted) += e.n;
        }
    }
    settle();
    if (!any)
        return false;
    Edits out;
    out.reserve(edits.size() + 8);
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edit &e = edits[i];
        if (absorbed[i]) {
            out.push_back({DiffOp::Delete, e.a, e.b, e.n});
            out.push_back({DiffOp::Insert, e.a + e.n, e.b, e.n});
        } else {
            out.push_back(e);
        }
    }
    edits.swap(out);
    return true;
}

// How good a place the boundary before x[p] is for an edit to start or end:
// text edges, then blank lines, line breaks, sentence ends, spaces and other
// non-word characters, in falling order.
template<typename T> int boundaryScore(const T *x, qsizetype length, qsizetype p)
{
    if (p <= 0 || p >= length)
        return 6;
    const char32_t c1 = x[p - 1];
    const char32_t c2 = x[p];
    const bool word1 = QChar::isLetterOrNumber(c1) || c1 == U'_';
    const bool word2 = QChar::isLetterOrNumber(c2) || c2 == U'_';
    const bool space1 = !word1 && QChar::isSpace(c1);
    const bool space2 = !word2 && QChar::isSpace(c2);
    const bool break1 = c1 == U'\n' || c1 == U'\r';
    const bool break2 = c2 == U'\n' || c2 == U'\r';
    if (break1 || break2) {
        // Blank line: the text before ends with two line feeds (a CR between them
        // allowed), or the text after starts with two.
        const bool blankBefore = c1 == U'\n'
            && ((p >= 2 && x[p - 2] == U'\n') || (p >= 3 && x[p - 2] == U'\r' && x[p - 3] == U'\n'));
        qsizetype q = p;
        int feeds = 0;
        for (int line = 0; line < 2; ++line) {
            if (q < length && x[q] == U'\r')
                ++q;
            if (q < length && x[q] == U'\n') {
                ++q;
                ++feeds;
            } else {
                break;
            }
        }
        return blankBefore || feeds == 2 ? 5 : 4;
    }
    if (!word1 && !space1 && space2)
        return 3;
    if (space1 || space2)
        return 2;
    if (!word1 || !word2)
        return 1;
    return 0;
}

// Slides every single edit between two equalities to the best boundary among the
// places that give the same texts ("The c<at> came" reads better as "The <cat >came").
template<typename T> void alignToBoundaries(Edits &edits, const T *a, const T *b)
{
    forEachSingleEdit(edits, a, b, [](Edit &before, Edit &edit, Edit &after, const T *x) {
        const qsizetype n = edit.n;
        const qsizetype length = before.n + n + after.n;
        const auto score
            = [&](qsizetype t) { return boundaryScore(x, length, t) + boundaryScore(x, length, t + n); };

        qsizetype t = before.n;
        while (t > 0 && x[t - 1] == x[t - 1 + n])
            --t;
        qsizetype best = t;
        int bestScore = score(t);
        while (t + n < length && x[t] == x[t + n]) {
            ++t;
            const int s = score(t);
            if (s >= bestScore) {
                best = t;
                bestScore = s;
            }
        }
        placeEdit(before, edit, after, best);
    });
}

// A Delete whose end starts the Insert after it (or the reverse) shares that text
// with it: where the shared part is at least half of either, it becomes an
// equality between the two.
template<typename T> void splitOverlaps(Edits &edits, const T *a, const T *b)
{
    Edits out;
    out.reserve(edits.size() + 8);
    for (size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].op != DiffOp::Delete || i + 1 >= edits.size() || edits[i + 1].op != DiffOp::Insert) {
            out.push_back(edits[i]);
            continue;
        }
        const Edit del = edits[i];
        const Edit ins = edits[i + 1];
        ++i;
        const qsizetype forward = overlap(a + del.a, del.n, b + ins.b, ins.n);
        const qsizetype backward = overlap(b + ins.b, ins.n, a + del.a, del.n);
        const qsizetype shared = std::max(forward, backward);
        if (shared == 0 || (shared * 2 < del.n && shared * 2 < ins.n)) {
            out.push_back(del);
            out.push_back(ins);
        } else if (forward >= backward) {
            append(out, DiffOp::Delete, del.a, del.b, del.n - shared);
            append(out, DiffOp::Equal, del.a + del.n - shared, ins.b, shared);
            append(out, DiffOp::Insert, del.a + del.n, ins.b + shared, ins.n - shared);
        } else {
            append(out, DiffOp::Insert, del.a, ins.b, ins.n - shared);
            append(out, DiffOp::Equal, del.a, ins.b + ins.n - shared, shared);
            append(out, DiffOp::Delete, del.a + shared, ins.b + ins.n, del.n - shared);
        }
    }
    edits.swap(out);
}

// Once out of time only the normal form is made; the other passes read whole
// changes and would let a timed-out call run on past its limit.
// The script starts at (a0, b0).
template<typename T>
void cleanUp(Edits &edits, const T *a, const T *b, qsizetype a0, qsizetype b0, const Deadline &deadline)
{
    normalise(edits, a, b, a0, b0);
    if (deadline.expired())
        return;
    if (absorbSmallEqualities(edits))
        normalise(edits, a, b, a0, b0);
    alignToBoundaries(edits, a, b);
    normalise(edits, a, b, a0, b0);
    splitOverlaps(edits, a, b);
    normalise(edits, a, b, a0, b0);
}

// Numbers the distinct lines of both texts: an open-addressing table of tokens
// keyed by the lines' hashes, the lines themselves read from the texts.
template<typename T> class LineTokens
{
public:
    explicit LineTokens(qsizetype characters)
    {
        size_t capacity = 1024;
        while (capacity < size_t(characters / 8))
            capacity *= 2;
        _slots.assign(capacity, 0);
    }

    std::uint32_t token(const T *text, qsizetype length, std::uint64_t hash)
    {
        hash ^= hash >> 29;
        const size_t mask = _slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = _slots[i];
            if (slot == 0)
                break;
            const Line &line = _lines[slot - 1];
            if (line.hash == hash && line.length == length && std::equal(text, text + length, line.text))
                return slot - 1;
        }
        _lines.push_back({text, length, hash});
        if (_lines.size() * 2 > _slots.size())
            grow();
        else
            place(std::uint32_t(_lines.size()));
        return std::uint32_t(_lines.size() - 1);
    }

    // The number of distinct lines.
    size_t count() const { return _lines.size(); }

private:
    struct Line
    {
        const T *text;
        qsizetype length;
        std::uint64_t hash;
    };

    void place(std::uint32_t slot)
    {
        const size_t mask = _slots.size() - 1;
        size_t i = size_t(_lines[slot - 1].hash) & mask;
        while (_slots[i] != 0)
            i = (i + 1) & mask;
        _slots[i] = slot;
    }

    void grow()
    {
        _slots.assign(_slots.size() * 2, 0);
        for (size_t k = 1; k <= _lines.size(); ++k)
            place(std::uint32_t(k));
    }

    std::vector<Line> _lines;
    std::vector<std::uint32_t> _slots;
};

// Long texts are compared line by line first, each distinct line standing for one
// integer token; only the runs of lines that changed on both sides are then
// compared character by character. Quick, if not always minimal.
template<typename T> void Differ<T>::lineDiff(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
{
    LineTokens<T> lines(a1 - a0 + b1 - b0);
    const auto tokenize = [&](const T *text, qsizetype from, qsizetype to, std::vector<qsizetype> &starts,
                              std::vector<std::uint32_t> &tokens) {
        for (qsizetype start = from; start < to;) {
            qsizetype end = start;
            while (end < to && text[end] != T(u'\n'))
                ++end;
            if (end < to)
                ++end;
            // Four interleaved hashes keep the multiplications from waiting on
            // each other.
            std::uint64_t h[4] = {0, 0, 0, 0};
            qsizetype i = start;
            for (; i + 4 <= end; i += 4) {
                for (int lane = 0; lane < 4; ++lane)
                    h[lane] = (h[lane] + std::uint64_t(text[i + lane])) * kHashBase;
            }
            for (; i < end; ++i)
                h[0] = (h[0] + std::uint64_t(text[i])) * kHashBase;
            const std::uint64_t hash = h[0] ^ std::rotl(h[1], 16) ^ std::rotl(h[2], 32) ^ std::rotl(h[3], 48);
            starts.push_back(start);
            tokens.push_back(lines.token(text + start, end - start, hash));
            start = end;
        }
        starts.push_back(to);
    };
    std::vector<qsizetype> startsA;
    std::vector<qsizetype> startsB;
    std::vector<std::uint32_t> tokensA;
    std::vector<std::uint32_t> tokensB;
    tokenize(_a, a0, a1, startsA, tokensA);
    tokenize(_b, b0, b1, startsB, tokensB);

    // A line that only one text holds matches nothing: the lines that both hold
    // are matched as well without it, and far faster where most lines changed.
    std::vector<std::uint8_t> held(lines.count(), 0);
    for (const std::uint32_t t : tokensA)
        held[t] |= 1;
    for (const std::uint32_t t : tokensB)
        held[t] |= 2;
    // The shared lines of one side, and where each stands among all its lines.
    const auto keepShared = [&held](const std::vector<std::uint32_t> &tokens,
                                    std::vector<std::uint32_t> &shared, std::vector<qsizetype> &lineOf) {
        for (size_t k = 0; k < tokens.size(); ++k) {
            if (held[tokens[k]] == 3) {
                shared.push_back(tokens[k]);
                lineOf.push_back(qsizetype(k));
            }
        }
    };
    std::vector<std::uint32_t> sharedA;
    std::vector<std::uint32_t> sharedB;
    std::vector<qsizetype> lineOfA;
    std::vector<qsizetype> lineOfB;
    keepShared(tokensA, sharedA, lineOfA);
    keepShared(tokensB, sharedB, lineOfB);

    // The exact comparison costs about the product of the lines and their
    // differences; past a budget of steps the search for each middle snake is cut
    // short (see kLineWork).
    const qsizetype sharedCount = qsizetype(sharedA.size() + sharedB.size());
    const qsizetype differenceLimit
        = std::max(kLineDifferencesMinimum, kLineWork / std::max<qsizetype>(sharedCount, 1));
    Edits sharedEdits;
    Differ<std::uint32_t>(sharedA.data(), sharedB.data(), _deadline, sharedEdits, nullptr, differenceLimit,
                          kAnchorWorkPerLine * sharedCount)
        .diff(0, qsizetype(sharedA.size()), 0, qsizetype(sharedB.size()), false);

    // Lines that both texts share stay equal, each run of changed lines between
    // them is compared and cleaned up on its own: no character comparison or
    // clean-up marks a shared line as changed, so the result is never coarser than
    // the lines'.
    _comparedLines = true;
    const auto settle = [&](qsizetype la0, qsizetype la1, qsizetype lb0, qsizetype lb1) {
        const qsizetype ra = startsA[size_t(la0)];
        const qsizetype rb = startsB[size_t(lb0)];
        const qsizetype ra1 = startsA[size_t(la1)];
        const qsizetype rb1 = startsB[size_t(lb1)];
        Edits part;
        // Too long to compare by character: the part keeps its line-level pieces.
        if (!compareCharacters(ra, ra1, rb, rb1, part)) {
            part.clear();
            append(part, DiffOp::Delete, ra, rb, ra1 - ra);
            append(part, DiffOp::Insert, ra1, rb, rb1 - rb);
        }
        cleanUp(part, _a, _b, ra, rb, _deadline);
        for (const Edit &e : part)
            append(_out, e.op, e.a, e.b, e.n);
    };
    const auto changedRun = [&](qsizetype la0, qsizetype la1, qsizetype lb0, qsizetype lb1) {
        // As many lines on both sides: most likely each was edited where it stands
        // (indented, commented out, renamed, rewritten), so they pair in order, and
        // the work grows with the lines rather than with the run's square.
        if (la1 - la0 == lb1 - lb0 && la1 - la0 > 1) {
            for (qsizetype k = 0; k < la1 - la0; ++k)
                settle(la0 + k, la0 + k + 1, lb0 + k, lb0 + k + 1);
        } else if (la1 > la0 || lb1 > lb0) {
            settle(la0, la1, lb0, lb1);
        }
    };
    qsizetype la = 0;
    qsizetype lb = 0;
    for (const Edit &e : sharedEdits) {
        if (e.op != DiffOp::Equal)
            continue;
        for (qsizetype k = 0; k < e.n; ++k) {
            const qsizetype ma = lineOfA[size_t(e.a + k)];
            const qsizetype mb = lineOfB[size_t(e.b + k)];
            changedRun(la, ma, lb, mb);
            append(_out, DiffOp::Equal, startsA[size_t(ma)], startsB[size_t(mb)],
                   startsA[size_t(ma + 1)] - startsA[size_t(ma)]);
            la = ma + 1;
            lb = mb + 1;
        }
    }
    changedRun(la, qsizetype(tokensA.size()), lb, qsizetype(tokensB.size()));
}

// ---- UTF-16 ---------------------------------------------------------------

bool isHigh(char16_t c)
{
    return (c & 0xfc00) == 0xd800;
}

bool isLow(char16_t c)
{
    return (c & 0xfc00) == 0xdc00;
}

qsizetype countCodePoints(const char16_t *s, qsizetype n)
{
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < n; ++i)
        pairs += qsizetype(isHigh(s[i - 1])) & qsizetype(isLow(s[i]));
    return n - pairs;
}

// Long texts are looked through sixteen bytes at a time where the processor has
// SSE2 (every x86-64 one does), without branches inside a run.
bool hasSurrogates(const char16_t *s, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    constexpr qsizetype kRun = 32;
    const __m128i mask = _mm_set1_epi16(short(0xf800));
    const __m128i surrogate = _mm_set1_epi16(short(0xd800));
    __m128i found = _mm_setzero_si128();
    for (; i + kRun <= n; i += kRun) {
        for (qsizetype k = 0; k < kRun; k += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + k));
            found = _mm_or_si128(found, _mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate));
        }
    }
    if (_mm_movemask_epi8(found) != 0)
        return true;
#endif
    for (; i < n; ++i) {
        if ((s[i] & 0xf800) == 0xd800)
            return true;
    }
    return false;
}

// A pair becomes its code point; a lone surrogate keeps its own value, which no
// real character has, so two different lone surrogates never compare equal.
std::unique_ptr<char32_t[]> toCodePoints(const char16_t *s, qsizetype n, qsizetype &count)
{
    auto out = std::make_unique_for_overwrite<char32_t[]>(size_t(std::max<qsizetype>(n, 1)));
    qsizetype j = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (isHigh(c) && i + 1 < n && isLow(s[i + 1])) {
            out[size_t(j++)] = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
        } else {
            out[size_t(j++)] = c;
        }
    }
    count = j;
    return out;
}

template<typename T>
Edits diffSequences(const T *a, qsizetype n, const T *b, qsizetype m, const Deadline &deadline)
{
    Edits edits;
    Differ<T> differ(a, b, deadline, edits);
    differ.diff(0, n, 0, m, true);
    if (!differ.comparedLines())
        cleanUp(edits, a, b, 0, 0, deadline);
    return edits;
}

// How many units x and y share at their start, at most limit, comparing four
// units at a time.
qsizetype sharedPrefix16(const char16_t *x, const char16_t *y, qsizetype limit)
{
    qsizetype i = 0;
    for (; i + 4 <= limit; i += 4) {
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v) {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(u ^ v) / 16;
            else
                return i + std::countl_zero(u ^ v) / 16;
        }
    }
    while (i < limit && x[i] == y[i])
        ++i;
    return i;
}

// How many units x[0, n) and y[0, m) share at their ends, at most limit.
qsizetype sharedSuffix16(const char16_t *x, qsizetype n, const char16_t *y, qsizetype m, qsizetype limit)
{
    qsizetype i = 0;
    for (; i + 4 <= limit; i += 4) {
        std::uint64_t u;
        std::uint64_t v;
        std::memcpy(&u, x + n - i - 4, 8);
        std::memcpy(&v, y + m - i - 4, 8);
        if (u != v) {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countl_zero(u ^ v) / 16;
            else
                return i + std::countr_zero(u ^ v) / 16;
        }
    }
    while (i < limit && x[n - 1 - i] == y[m - 1 - i])
        ++i;
    return i;
}

// The common ends of two texts, and whether the common text holds a surrogate: the
// usual case, a small edit in a long text, then costs little more than reading the
// texts once, and the ends' length in code points needs no second pass over text
// that holds none. Blocks are compared with memcmp, which reads far faster than a
// loop over units, and each equal block is looked through for surrogates while it
// is at hand, until one is found.
struct CommonEnd
{
    qsizetype length = 0;
    bool surrogates = false;
};

constexpr qsizetype kScanBlock = 1024;

CommonEnd commonPrefix16(const char16_t *x, const char16_t *y, qsizetype limit)
{
    bool surrogates = false;
    qsizetype i = 0;
    for (; i + kScanBlock <= limit; i += kScanBlock) {
        if (std::memcmp(x + i, y + i, kScanBlock * sizeof(char16_t)) != 0)
            break;
        if (!surrogates)
            surrogates = hasSurrogates(x + i, kScanBlock);
    }
    const qsizetype length = i + sharedPrefix16(x + i, y + i, std::min(limit - i, kScanBlock));
    return {length, surrogates || hasSurrogates(x + i, length - i)};
}

// Of x[0, n) and y[0, m), at most limit units.
CommonEnd commonSuffix16(const char16_t *x, qsizetype n, const char16_t *y, qsizetype m, qsizetype limit)
{
    bool surrogates = false;
    qsizetype i = 0;
    for (; i + kScanBlock <= limit; i += kScanBlock) {
        const char16_t *block = x + n - i - kScanBlock;
        if (std::memcmp(block, y + m - i - kScanBlock, kScanBlock * sizeof(char16_t)) != 0)
            break;
        if (!surrogates)
            surrogates = hasSurrogates(block, kScanBlock);
    }
    const qsizetype length = i + sharedSuffix16(x, n - i, y, m - i, std::min(limit - i, kScanBlock));
    return {length, surrogates || hasSurrogates(x + n - length, length - i)};
}

} // namespace

qsizetype codePointCount(QStringView text)
{
    return countCodePoints(text.utf16(), text.size());
}

qsizetype codePointOffset(QStringView text, qsizetype from, qsizetype count)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    // A place before the text is one the text cannot reach.
    if (from < 0)
        return -1;
    qsizetype i = from;
    for (qsizetype k = 0; k < count; ++k) {
        if (i >= n)
            return -1;
        i += isHigh(s[i]) && i + 1 < n && isLow(s[i + 1]) ? 2 : 1;
    }
    return i <= n ? i : -1;
}

QList<DiffPiece> diffCharacters(const QString &text1, const QString &text2, QDeadlineTimer deadline)
{
    const Deadline limit(deadline);
    const char16_t *u = QStringView(text1).utf16();
    const char16_t *v = QStringView(text2).utf16();
    const qsizetype nu = text1.size();
    const qsizetype nv = text2.size();

    // Cut the common ends on the UTF-16 texts, never inside a surrogate pair, and
    // convert only what lies between them, with some context on either side.
    const qsizetype shorter = std::min(nu, nv);
    const CommonEnd head = commonPrefix16(u, v, shorter);
    qsizetype prefix = head.length;
    if (prefix > 0 && isHigh(u[prefix - 1]))
        --prefix;
    if (prefix == nu && prefix == nv) {
        if (nu == 0)
            return {};
        return {DiffPiece {DiffOp::Equal, head.surrogates ? countCodePoints(u, nu) : nu}};
    }
    const CommonEnd tail = commonSuffix16(u, nu, v, nv, shorter - prefix);
    qsizetype suffix = tail.length;
    while (suffix > 0 && isLow(u[nu - suffix])
           && ((nu - suffix > 0 && isHigh(u[nu - suffix - 1]))
               || (nv - suffix > 0 && isHigh(v[nv - suffix - 1]))))
        --suffix;

    // The context ends at row boundaries, which the comparison of lines needs.
    qsizetype start = prefix;
    for (qsizetype k = 0; k < kContext && start > 0; ++k)
        start -= start >= 2 && isLow(u[start - 1]) && isHigh(u[start - 2]) ? 2 : 1;
    while (start > 0 && u[start - 1] != u'\n')
        --start;
    const qsizetype suffixStart = nu - suffix;
    qsizetype end1 = suffixStart;
    for (qsizetype k = 0; k < kContext && end1 < nu; ++k)
        end1 += isHigh(u[end1]) && end1 + 1 < nu && isLow(u[end1 + 1]) ? 2 : 1;
    while (end1 > 0 && end1 < nu && u[end1 - 1] != u'\n')
        ++end1;
    const qsizetype end2 = nv - (nu - end1);

    // Without surrogates every UTF-16 unit is a code point and the texts are
    // compared where they lie; otherwise as code points.
    const char16_t *a = u + start;
    const char16_t *b = v + start;
    const qsizetype n = end1 - start;
    const qsizetype m = end2 - start;
    Edits edits;
    if (!hasSurrogates(a, n) && !hasSurrogates(b, m)) {
        edits = diffSequences(a, n, b, m, limit);
    } else {
        qsizetype n32 = 0;
        qsizetype m32 = 0;
        const std::unique_ptr<char32_t[]> a32 = toCodePoints(a, n, n32);
        const std::unique_ptr<char32_t[]> b32 = toCodePoints(b, m, m32);
        edits = diffSequences(a32.get(), n32, b32.get(), m32, limit);
    }

    QList<DiffPiece> script;
    script.reserve(qsizetype(edits.size()) + 2);
    const auto add = [&script](DiffOp op, qsizetype count) {
        if (count <= 0)
            return;
        if (!script.isEmpty() && script.last().op == op)
            script.last().count += count;
        else
            script.append(DiffPiece {op, count});
    };
    // The ends lie inside the common ends, so without a surrogate there every unit
    // is a code point.
    add(DiffOp::Equal, head.surrogates ? countCodePoints(u, start) : start);
    for (const Edit &e : edits)
        add(e.op, e.n);
    add(DiffOp::Equal, tail.surrogates ? countCodePoints(u + end1, nu - end1) : nu - end1);
    return script;
}

} // namespace varnel
