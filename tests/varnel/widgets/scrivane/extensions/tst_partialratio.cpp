/*
 * Checks partialRatio, which rates how well the shorter of two texts matches its best piece of the
 * longer one, and the exact fraction type Similarity that holds the score. Hand-worked rows pin
 * down known values and the empty cases. Random texts are then scored both by partialRatio and by
 * a slow reference, which tries the pieces one by one with a table-based common subsequence
 * length.
 */
#include "varnel/widgets/scrivane/extensions/partialratio.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace varnel;

// Lets std::u32string serve as a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(std::u32string)

namespace {

// Plain dynamic programming, to check the bit-parallel scan against.
int referenceLcs(std::u32string_view a, std::u32string_view b)
{
    // table[i][j] is the common length of the first i characters of a and the first j of b. Row 0
    // and column 0 stay zero for the empty prefixes, so i + 1 and j + 1 need no bounds check.
    std::vector<std::vector<int>> table(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j)
            table[i + 1][j + 1] = a[i] == b[j] ? table[i][j] + 1 : std::max(table[i][j + 1], table[i + 1][j]);
    }
    return table[a.size()][b.size()];
}

// Needs a needle that is not empty and no longer than the haystack: otherwise the denominator can
// be 0, or m - k can wrap. In "abxxc" the prefix "ab" scores 2 * 2 / (3 + 2) = 4/5 for "abc",
// ahead of the window "abx" with 4/6.
Similarity referenceBest(std::u32string_view needle, std::u32string_view haystack)
{
    const size_t n = needle.size();
    const size_t m = haystack.size();
    Similarity best(0, 1);
    const auto consider = [&](std::u32string_view piece) {
        best = std::max(best, Similarity(2 * referenceLcs(needle, piece), int(n + piece.size())));
    };
    for (size_t start = 0; start + n <= m; ++start)
        consider(haystack.substr(start, n));
    for (size_t k = 1; k < n; ++k) {
        consider(haystack.substr(0, k));
        consider(haystack.substr(m - k, k));
    }
    return best;
}

Similarity reference(std::u32string_view a, std::u32string_view b)
{
    // The views are held by value, so the swap does not reach the caller.
    if (a.size() > b.size())
        std::swap(a, b);
    // With equal lengths either text may be the needle, and the short edge pieces come from the
    // haystack alone. For "aaa" in "aba" the best is 4/6; the other way round, the piece "aa"
    // gives 4/5.
    return a.size() == b.size() ? std::max(referenceBest(a, b), referenceBest(b, a)) : referenceBest(a, b);
}

std::u32string randomText(QRandomGenerator &random, int length)
{
    // A small alphabet with a character beyond the Basic Multilingual Plane, so that
    // pieces share many characters.
    static const char32_t alphabet[] = {U'a', U'b', U'c', U'\U0001D400'};
    std::u32string text;
    for (int i = 0; i < length; ++i)
        text.push_back(alphabet[random.bounded(4)]);
    return text;
}

} // namespace

class TestPartialRatio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactValues_data()
    {
        QTest::addColumn<std::u32string>("a");
        QTest::addColumn<std::u32string>("b");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::newRow("prefix piece") << std::u32string(U"abc") << std::u32string(U"abxxc") << 4 << 5;
        QTest::newRow("spread out") << std::u32string(U"abc") << std::u32string(U"axbxc") << 2 << 3;
        QTest::newRow("identifier prefix")
            << std::u32string(U"gti") << std::u32string(U"git_tree_item") << 4 << 5;
        QTest::newRow("identifier inside") << std::u32string(U"gti") << std::u32string(U"getitem") << 2 << 3;
        QTest::newRow("edge pieces") << std::u32string(U"ab") << std::u32string(U"axxb") << 2 << 3;
        QTest::newRow("contained") << std::u32string(U"tree") << std::u32string(U"git_tree_item") << 1 << 1;
        QTest::newRow("disjoint") << std::u32string(U"xyz") << std::u32string(U"abcdef") << 0 << 1;
        QTest::newRow("equal length, roles swapped")
            << std::u32string(U"aaa") << std::u32string(U"aba") << 4 << 5;
        QTest::newRow("one character each")
            << std::u32string(U"\U0001D400") << std::u32string(U"x\U0001D400") << 1 << 1;
        // These two rows fix the empty cases, which the reference cannot score.
        QTest::newRow("both empty") << std::u32string() << std::u32string() << 1 << 1;
        QTest::newRow("one empty") << std::u32string() << std::u32string(U"abc") << 0 << 1;
    }

    void exactValues()
    {
        QFETCH(std::u32string, a);
        QFETCH(std::u32string, b);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        const Similarity expected(numerator, denominator);
        // Both argument orders must give the same score.
        QCOMPARE_EQ(partialRatio(a, b), expected);
        QCOMPARE_EQ(partialRatio(b, a), expected);
    }

    // Scores compare as fractions: equal values stay equal, however reached, and
    // nearby values are never merged by rounding.
    void comparesExactly()
    {
        QVERIFY(Similarity(4, 6) == Similarity(2, 3));
        QVERIFY(!(Similarity(4, 6) < Similarity(2, 3)));
        // 6667 * 3 = 20001 against 2 * 10000 = 20000, a gap that coarse rounding would lose.
        QVERIFY(Similarity(6667, 10000) > Similarity(2, 3));
        QVERIFY(Similarity(2, 3) < Similarity(4, 5));
        QCOMPARE(Similarity(4, 5).percent(), 80.0);
        QVERIFY_THROWS_EXCEPTION(ValueError, Similarity(1, 0));
    }

    // Needles longer than one machine word carry across words in the scan.
    void agreesWithPlainLcs()
    {
        // The fixed seed makes a failing round repeat.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 200; ++round) {
            // Gives 1 to 89, so no text is empty and some pass 64 characters. The second text is 0
            // to 19 longer; 0 reaches the equal-length case.
            const int shorter = random.bounded(1, 90);
            const std::u32string a = randomText(random, shorter);
            const std::u32string b = randomText(random, shorter + random.bounded(0, 20));
            const Similarity expected = reference(a, b);
            const Similarity actual = partialRatio(a, b);
            if (actual != expected) {
                QFAIL(qPrintable(QStringLiteral("lengths %1/%2: %3/%4, expected %5/%6")
                                     .arg(a.size())
                                     .arg(b.size())
                                     .arg(actual.numerator())
                                     .arg(actual.denominator())
                                     .arg(expected.numerator())
                                     .arg(expected.denominator())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPartialRatio)
#include "tst_partialratio.moc"
