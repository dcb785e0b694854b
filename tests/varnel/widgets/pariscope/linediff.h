// An exact line diff, the measure the diff model's tests and benchmarks hold the
// block parse to.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace linediff {

/// The rows that a shortest line-level comparison marks on each side: those outside
/// a longest common subsequence of the rows. Myers' greedy search for the fewest
/// rows deleted and inserted, over the rows that both texts hold (no other can be in
/// common) numbered by their text; its work grows with the rows times those
/// differences, so that long pairs with a few thousand changed rows stay quick.
inline std::pair<qsizetype, qsizetype> lineLevelMarks(const QString &base, const QString &target)
{
    const QStringList baseRows = base.split(u'\n');
    const QStringList targetRows = target.split(u'\n');
    QHash<QString, int> numbers;
    for (const QString &row : baseRows)
        numbers.insert(row, -1);
    int count = 0;
    for (const QString &row : targetRows) {
        const auto at = numbers.find(row);
        if (at != numbers.end() && *at < 0)
            *at = count++;
    }
    const auto number = [&numbers](const QStringList &rows) {
        std::vector<int> shared;
        for (const QString &row : rows) {
            const int n = numbers.value(row, -1);
            if (n >= 0)
                shared.push_back(n);
        }
        return shared;
    };
    const std::vector<int> a = number(baseRows);
    const std::vector<int> b = number(targetRows);
    const qsizetype n = qsizetype(a.size());
    const qsizetype m = qsizetype(b.size());
    // The furthest row of a reached on each diagonal k = x - y, at offset n + m + 1.
    std::vector<qsizetype> furthest(size_t(2 * (n + m) + 3), 0);
    const qsizetype offset = n + m + 1;
    for (qsizetype d = 0;; ++d) {
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = k == -d || (k != d && furthest[offset + k - 1] < furthest[offset + k + 1])
                ? furthest[offset + k + 1]
                : furthest[offset + k - 1] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            furthest[offset + k] = x;
            if (x >= n && y >= m) {
                const qsizetype common = (n + m - d) / 2;
                return {baseRows.size() - common, targetRows.size() - common};
            }
        }
    }
}

} // namespace linediff
