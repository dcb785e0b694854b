/*
 * Types the same short words into two filter proxies over one shared model and prints the median
 * cost of a keystroke for each, with their ratio. Each round runs typeWords() once per proxy, and
 * every run adds one average to that proxy's Timing. The medians are taken over these round
 * averages, not over single keystrokes. A last pass sets one word on both proxies to show how many
 * rows each keeps.
 */
#include "completionlabels.h"

#include "varnel/widgets/scrivane/extensions/completer.h"

#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace varnel;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int LabelCount = 10000;
// Odd, so the median is a measured value: index 7 of 15.
constexpr int Rounds = 15;

// Three-letter words typed one key at a time: prefixes, substrings and letters
// spread out, as in real typing.
const QStringList Words = {u"get"_s, u"itm"_s, u"nod"_s, u"vlu"_s, u"cnt"_s, u"lin"_s, u"tre"_s};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds per keystroke, for all keystrokes and for the third letter alone.
struct Timing
{
    // One entry per round: the mean over 7 words of 3 letters, 21 keystrokes.
    std::vector<double> perKey;
    std::vector<double> thirdKey;
};

// The setter comes as a function because the two proxies name theirs differently; it must act on
// the same proxy that is passed beside it.
void typeWords(const std::function<void(const QString &)> &setWord, QAbstractItemModel &proxy, Timing &timing)
{
    QElapsedTimer timer;
    qint64 total = 0;
    qint64 third = 0;
    int keys = 0;
    for (const QString &word : Words) {
        // Clears the filter off the clock, so that the first letter does not start from the rows
        // the previous word left.
        setWord(QString());
        proxy.rowCount();
        for (int length = 1; length <= word.size(); ++length) {
            timer.start();
            setWord(word.left(length));
            // Reading the row count and the first index keeps filtering or ranking that is done on
            // demand inside the timed span.
            proxy.rowCount();
            proxy.index(0, 0);
            const qint64 elapsed = timer.nsecsElapsed();
            total += elapsed;
            ++keys;
            if (length == 3)
                third += elapsed;
        }
    }
    timing.perKey.push_back(double(total) / keys);
    // Dividing by the number of words relies on each having a third letter; a shorter word would
    // pull this mean down.
    timing.thirdKey.push_back(double(third) / Words.size());
}

} // namespace

class BenchCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The ranking proxy against Qt's proxy with a plain case-insensitive substring
    // filter and sort, over the same 10,000 labels in the same source model.
    void rankingVersusPlainProxy()
    {
        CompletionListModel model;
        model.setItems(completionlabels::labels(LabelCount));

        CompletionFilterProxyModel ranking;
        ranking.setSourceModel(&model);
        QSortFilterProxyModel plain;
        plain.setSourceModel(&model);
        plain.setFilterCaseSensitivity(Qt::CaseInsensitive);
        plain.setSortCaseSensitivity(Qt::CaseInsensitive);
        // Turns sorting on: until sort() is called, QSortFilterProxyModel keeps the source order,
        // and the plain side would be spared the work of ordering.
        plain.sort(0);

        Timing ours;
        Timing theirs;
        // The proxies take turns within a round, so a slow spell of the machine tends to touch
        // both.
        for (int round = 0; round < Rounds; ++round) {
            typeWords([&](const QString &word) { ranking.setFilterWord(word); }, ranking, ours);
            typeWords([&](const QString &word) { plain.setFilterFixedString(word); }, plain, theirs);
        }

        // Typing ended on the last word, "tre"; both get the same new word so that the row counts
        // can be compared.
        ranking.setFilterWord(u"get"_s);
        plain.setFilterFixedString(u"get"_s);
        std::printf("labels: %d; rows kept for \"get\": ranking %d, plain %d\n", LabelCount,
                    ranking.rowCount(), plain.rowCount());
        const auto report = [](const char *what, const std::vector<double> &a, const std::vector<double> &b) {
            const double x = median(a);
            const double y = median(b);
            std::printf("%-22s ranking %8.3f ms, plain %8.3f ms, ratio %.2fx\n", what, x / 1e6, y / 1e6,
                        x / y);
        };
        report("per keystroke:", ours.perKey, theirs.perKey);
        report("third letter only:", ours.thirdKey, theirs.thirdKey);
        std::fflush(stdout);
    }
};

QTEST_MAIN(BenchCompletion)
#include "bench_completion.moc"
