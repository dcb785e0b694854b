#pragma once

#include "varnel/errors.h"
#include "varnel/global.h"

#include <QString>

#include <compare>
#include <string_view>

namespace varnel {

/// A similarity held as an exact fraction, numerator / denominator, of the full
/// score of 100. Comparisons cross-multiply, so equal similarities compare equal
/// however they were reached.
class VARNEL_EXPORT Similarity
{
public:
    /// A denominator that is not positive is refused with ValueError.
    constexpr Similarity(int numerator, int denominator)
        : _numerator(numerator)
        , _denominator(denominator)
    {
        if (denominator <= 0)
            throw ValueError(QStringLiteral("denominator must be positive"));
    }

    constexpr int numerator() const { return _numerator; }
    constexpr int denominator() const { return _denominator; }
    /// The similarity on the scale from 0 to 100, for display.
    constexpr double percent() const { return 100.0 * _numerator / _denominator; }

    friend constexpr bool operator==(Similarity a, Similarity b)
    {
        return qint64(a._numerator) * b._denominator == qint64(b._numerator) * a._denominator;
    }
    friend constexpr std::strong_ordering operator<=>(Similarity a, Similarity b)
    {
        return qint64(a._numerator) * b._denominator <=> qint64(b._numerator) * a._denominator;
    }

private:
    int _numerator;
    int _denominator;
};

/// How well the shorter text matches its best-aligned piece of the longer one.
///
/// With the shorter text as needle, every piece of the longer text of the needle's
/// length is scored, and so are its prefixes and suffixes shorter than the needle;
/// a piece p scores 2 * LCS(needle, p) / (|needle| + |p|), LCS being the longest
/// common subsequence. The best score wins. Texts of equal length are also tried
/// with their roles swapped. Characters are compared exactly, code point by code
/// point; a text holding the other whole scores 1 (100). Two empty texts score 1,
/// one empty text 0.
VARNEL_EXPORT Similarity partialRatio(std::u32string_view a, std::u32string_view b);

} // namespace varnel
