// Speed of the character diff, each comparison measured on both sides in the same
// run and printed as a ratio. Build with -DVARNEL_BUILD_BENCHMARKS=ON in Release:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_chardiff
// The comparison with the reference JavaScript diff needs node and the npm
// development dependencies that scripts/setup.sh installs; `bench_chardiff
// blockParse` runs only the cases without it.
//
// `bench_chardiff largePairs` puts the rows marked on long pairs and the time taken
// beside an exact line diff and beside GNU diff, where it is on the PATH. Besides
// made-up pairs it reads one real pair when given (see diffinputs::givenPair);
// `bench_pariscope rediff` times the viewer on the same pair.
#include "varnel/widgets/pariscope/chardiff.h"
#include "varnel/widgets/pariscope/varimodel.h"

#include "diffinputs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

using namespace varnel;
using namespace diffinputs;
using namespace std::chrono_literals;

namespace {

bool rebuilds(const QString &text1, const QString &text2, const QList<DiffPiece> &script)
{
    qsizetype deleted = 0;
    qsizetype inserted = 0;
    qsizetype equal = 0;
    for (const DiffPiece &piece : script)
        (piece.op == DiffOp::Equal ? equal : piece.op == DiffOp::Delete ? deleted : inserted) += piece.count;
    return equal + deleted == codePointCount(text1) && equal + inserted == codePointCount(text2);
}

// The plain scan that the fast path is measured against.
qsizetype plainCommonEnds(const QString &a, const QString &b)
{
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype prefix = 0;
    while (prefix < n && x[prefix] == y[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < n - prefix && x[a.size() - 1 - suffix] == y[b.size() - 1 - suffix])
        ++suffix;
    return prefix + suffix;
}

// The reference JavaScript diff's median time on the same two texts, under node,
// with its number of pieces; nothing when node or the reference cannot run.
struct Reference
{
    double medianMs = 0;
    int pieces = 0;
};

std::optional<Reference> runReference(const QString &text1, const QString &text2, int warmup, int runs,
                                      QString *why)
{
    const QString script = QFINDTESTDATA("reference_diff.js");
    QProcess probe;
    probe.start(QStringLiteral("node"), {QStringLiteral("--version")});
    if (script.isEmpty() || !probe.waitForFinished(10000) || probe.exitCode() != 0) {
        *why = QStringLiteral("node or the reference script is missing");
        return std::nullopt;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *why = QStringLiteral("no temporary directory");
        return std::nullopt;
    }
    for (const auto &[name, text] :
         {std::pair {QStringLiteral("1.py"), text1}, {QStringLiteral("2.py"), text2}}) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            *why = QStringLiteral("cannot write ") + file.fileName();
            return std::nullopt;
        }
    }
    QProcess node;
    node.start(QStringLiteral("node"),
               {script, dir.filePath(QStringLiteral("1.py")), dir.filePath(QStringLiteral("2.py")),
                QString::number(warmup), QString::number(runs)});
    if (!node.waitForFinished(300000) || node.exitCode() != 0) {
        *why = QStringLiteral("reference diff failed: ") + QString::fromUtf8(node.readAllStandardError());
        return std::nullopt;
    }
    const QJsonObject reference = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    const double medianMs = reference.value(QStringLiteral("medianMs")).toDouble();
    if (medianMs <= 0) {
        *why = QStringLiteral("the reference diff printed no time");
        return std::nullopt;
    }
    return Reference {medianMs, reference.value(QStringLiteral("pieces")).toInt()};
}

// The rows of text, as the document's blocks: split at every line feed.
QStringList rows(const QString &text)
{
    return text.split(u'\n');
}

// The rows inside the blocks on each side.
std::pair<qsizetype, qsizetype> blockMarks(const QList<QDiffBulk> &blocks)
{
    qsizetype base = 0;
    qsizetype target = 0;
    for (const QDiffBulk &bulk : blocks) {
        base += bulk.baseEndBlockNumber - bulk.baseStartBlockNumber + 1;
        target += bulk.targetEndBlockNumber - bulk.targetStartBlockNumber + 1;
    }
    return {base, target};
}

// A module of lines and a later release of it: a third of its rows rewritten in
// runs of one to forty, some rows inserted and some removed.
std::pair<QString, QString> releases(quint32 seed, int count)
{
    const QStringList lines = pythonLines(seed, count, kWords);
    QRandomGenerator random(seed + 1000);
    QStringList later;
    for (int i = 0; i < lines.size();) {
        const int what = random.bounded(100);
        if (what < 2) {
            const int run = random.bounded(1, 20);
            for (int k = 0; k < run; ++k)
                later << pythonLine(random, kWords);
        } else if (what < 4) {
            i += random.bounded(1, 20);
        } else if (what < 10) {
            const int run = std::min<int>(random.bounded(1, 40), int(lines.size()) - i);
            for (int k = 0; k < run; ++k)
                later << pythonLine(random, kWords);
            i += run;
        } else {
            later << lines.at(i++);
        }
    }
    return {lines.join(u'\n') + u'\n', later.join(u'\n') + u'\n'};
}

// A module whose rows [at, at + count) are rewritten.
std::pair<QString, QString> rewrittenRun(int rowsInAll, int at, int count)
{
    QStringList lines = pythonLines(11, rowsInAll, kWords);
    const QString base = lines.join(u'\n') + u'\n';
    QRandomGenerator random(12);
    for (int k = at; k < at + count; ++k)
        lines[k] = pythonLine(random, kWords);
    return {base, lines.join(u'\n') + u'\n'};
}

// Two unrelated texts whose rows are drawn from one small vocabulary.
std::pair<QString, QString> vocabularyPair(quint32 seed, int count)
{
    const QStringList vocabulary = pythonLines(seed, 40, kWords);
    QRandomGenerator random(seed + 1);
    const auto draw = [&] {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << vocabulary.at(random.bounded(int(vocabulary.size())));
        return out.join(u'\n') + u'\n';
    };
    const QString base = draw();
    return {base, draw()};
}

// A long module with scattered line edits and a few rewritten passages.
std::pair<QString, QString> largeEdited(int count)
{
    QStringList lines = pythonLines(21, count, kWords);
    const QString base = lines.join(u'\n') + u'\n';
    QRandomGenerator random(22);
    for (int e = 0; e < count / 100; ++e)
        editLine(lines, random.bounded(int(lines.size())), random);
    for (int run = 0; run < 20; ++run) {
        const int at = random.bounded(int(lines.size()) - 60);
        for (int k = 0; k < 50; ++k)
            lines[at + k] = pythonLine(random, kWords);
    }
    return {base, lines.join(u'\n') + u'\n'};
}

// GNU diff's median time on the same texts, run as a process, and the rows its
// output marks on each side.
struct GnuDiff
{
    double medianMs = 0;
    qsizetype baseMarks = 0;
    qsizetype targetMarks = 0;
};

std::optional<GnuDiff> runGnuDiff(const QString &base, const QString &target, const QStringList &options,
                                  QString *why)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *why = QStringLiteral("no temporary directory");
        return std::nullopt;
    }
    const QString basePath = dir.filePath(QStringLiteral("base"));
    const QString targetPath = dir.filePath(QStringLiteral("target"));
    for (const auto &[path, text] : {std::pair {basePath, base}, {targetPath, target}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            *why = QStringLiteral("cannot write ") + path;
            return std::nullopt;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("diff")).isEmpty()) {
        *why = QStringLiteral("diff is not on the PATH");
        return std::nullopt;
    }
    GnuDiff result;
    QByteArray output;
    bool ran = true;
    result.medianMs = medianMs(1, 5, [&] {
        QProcess diff;
        diff.start(QStringLiteral("diff"), options + QStringList {basePath, targetPath});
        // Exit code 1 says that the files differ.
        ran = ran && diff.waitForFinished(300000) && diff.exitStatus() == QProcess::NormalExit
            && diff.exitCode() <= 1;
        output = diff.readAllStandardOutput();
    });
    if (!ran) {
        *why = QStringLiteral("diff failed");
        return std::nullopt;
    }
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("< "))
            ++result.baseMarks;
        else if (line.startsWith("> "))
            ++result.targetMarks;
    }
    return result;
}

} // namespace

class BenchCharDiff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The block parse as the diff viewer runs it, on pairs of the kinds and sizes
    // users compare: its median time, its blocks, and the rows it marks against
    // the rows a line-level comparison of the same texts marks.
    void blockParse_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        for (const int count : {125, 250, 500, 600, 1000}) {
            const auto [base, target] = rewrittenRun(3000, 1000, count);
            QTest::addRow("3,000 rows, %d rewritten in a row", count) << base << target;
        }
        for (const quint32 seed : {1u, 2u}) {
            const auto [base, target] = releases(seed, 3000);
            QTest::addRow("two releases of 3,000 rows, seed %u", seed) << base << target;
        }
        for (const quint32 seed : {1u, 2u}) {
            const auto [base, target] = vocabularyPair(seed, 2000);
            QTest::addRow("unrelated 2,000 rows of 40 kinds, seed %u", seed) << base << target;
        }
        {
            const auto [base, target] = largeEdited(60000);
            QTest::newRow("60,000 rows edited") << base << target;
        }
        {
            const auto [base, target] = vocabularyPair(3, 60000);
            QTest::newRow("unrelated 60,000 rows of 40 kinds") << base << target;
        }
        QTest::newRow("unrelated 700 KB")
            << pythonText(3, kWords, 700 * 1024) << pythonText(4, kOtherWords, 700 * 1024);
    }

    void blockParse()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QList<QDiffBulk> blocks;
        const double ms = medianMs(1, 5, [&] { blocks = parse_diffs_to_difference_blocks(base, target); });
        const auto [baseMarks, targetMarks] = blockMarks(blocks);
        const qsizetype baseRows = rows(base).size();
        const qsizetype targetRows = rows(target).size();
        QString lineLevel = QStringLiteral("not computed");
        if (baseRows * targetRows <= 40'000'000) {
            const auto [baseLines, targetLines] = lineLevelMarks(base, target);
            lineLevel = QStringLiteral("%1/%2").arg(baseLines).arg(targetLines);
        }
        qInfo().noquote() << QStringLiteral("%1 (%2/%3 rows): %4 ms, %5 blocks, marked rows %6/%7, "
                                            "line-level %8")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(baseRows)
                                 .arg(targetRows)
                                 .arg(ms, 0, 'f', 1)
                                 .arg(blocks.size())
                                 .arg(baseMarks)
                                 .arg(targetMarks)
                                 .arg(lineLevel);
    }

    // Long pairs of the shape of two releases (many small edits, modules removed,
    // cut to stubs, moved and added): the rows the block parse marks beside those
    // of an exact line diff and of GNU diff, and its time beside diff's; then its
    // time again after one key typed in the target, the comparison the viewer's
    // worker makes on every keystroke.
    void largePairs_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        for (const quint32 seed : {1u, 2u}) {
            const auto [base, target] = moduleReleases(seed, 60, 1000);
            QTest::addRow("60 modules of 1,000 rows, seed %u", seed) << base << target;
        }
        if (const auto given = givenPair())
            QTest::newRow("given pair") << given->first << given->second;
    }

    void largePairs()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QList<QDiffBulk> blocks;
        const double ms = medianMs(1, 5, [&] { blocks = parse_diffs_to_difference_blocks(base, target); });
        const auto [baseMarks, targetMarks] = blockMarks(blocks);
        const auto [baseExact, targetExact] = lineLevelMarks(base, target);
        qInfo().noquote() << QStringLiteral("%1 (%2/%3 rows): %4 blocks; marked rows %5/%6, exact line diff "
                                            "%7/%8 (%9x/%10x)")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(rows(base).size())
                                 .arg(rows(target).size())
                                 .arg(blocks.size())
                                 .arg(baseMarks)
                                 .arg(targetMarks)
                                 .arg(baseExact)
                                 .arg(targetExact)
                                 .arg(double(baseMarks) / double(std::max<qsizetype>(baseExact, 1)), 0, 'f',
                                      2)
                                 .arg(double(targetMarks) / double(std::max<qsizetype>(targetExact, 1)), 0,
                                      'f', 2);

        // One key typed at the end of a row halfway down the target.
        QString typed = target;
        qsizetype at = typed.indexOf(u'\n', typed.size() / 2);
        typed.insert(std::max<qsizetype>(at, 0), u'x');
        const double keyMs = medianMs(1, 5, [&] { blocks = parse_diffs_to_difference_blocks(base, typed); });

        QString why;
        const std::optional<GnuDiff> plain = runGnuDiff(base, target, {}, &why);
        const std::optional<GnuDiff> minimal = runGnuDiff(base, target, {QStringLiteral("--minimal")}, &why);
        if (!plain || !minimal) {
            qInfo().noquote() << QStringLiteral("  ours %1 ms, after a key %2 ms; %3")
                                     .arg(ms, 0, 'f', 1)
                                     .arg(keyMs, 0, 'f', 1)
                                     .arg(why);
            return;
        }
        qInfo().noquote() << QStringLiteral(
                                 "  diff marks %1/%2, diff --minimal %3/%4; ours %5 ms, after a key "
                                 "%6 ms, diff %7 ms, diff --minimal %8 ms; ours/diff = %9x")
                                 .arg(plain->baseMarks)
                                 .arg(plain->targetMarks)
                                 .arg(minimal->baseMarks)
                                 .arg(minimal->targetMarks)
                                 .arg(ms, 0, 'f', 1)
                                 .arg(keyMs, 0, 'f', 1)
                                 .arg(plain->medianMs, 0, 'f', 1)
                                 .arg(minimal->medianMs, 0, 'f', 1)
                                 .arg(ms / plain->medianMs, 0, 'f', 2);
    }

    // Two 20,000-line Python files that differ by 200 scattered line edits, against
    // the reference JavaScript implementation of the same algorithm under node.
    void scatteredLineEdits()
    {
        const auto [text1, text2] = diffinputs::scatteredLineEdits();

        QList<DiffPiece> result;
        const double ours
            = medianMs(2, 11, [&] { result = diffCharacters(text1, text2, QDeadlineTimer(2s)); });
        QVERIFY(rebuilds(text1, text2, result));

        QString why;
        const std::optional<Reference> reference = runReference(text1, text2, 2, 11, &why);
        if (!reference)
            QSKIP(qPrintable(why));

        qInfo().noquote() << QStringLiteral(
                                 "20,000 lines, 200 line edits: ours %1 ms (%2 pieces), reference %3 ms "
                                 "(%4 pieces); reference/ours = %5x")
                                 .arg(ours, 0, 'f', 2)
                                 .arg(result.size())
                                 .arg(reference->medianMs, 0, 'f', 2)
                                 .arg(reference->pieces)
                                 .arg(reference->medianMs / ours, 0, 'f', 1);
    }

    // Two unrelated texts of 700 KB: the limit of 2 seconds must hold, with a
    // complete script.
    void unrelatedTexts()
    {
        const QString text1 = pythonText(3, kWords, 700 * 1024);
        const QString text2 = pythonText(4, kOtherWords, 700 * 1024);
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QList<DiffPiece> result = diffCharacters(text1, text2, QDeadlineTimer(2s));
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            QVERIFY(rebuilds(text1, text2, result));
            qInfo().noquote() << QStringLiteral(
                                     "700 KB unrelated texts: %1 ms with a 2000 ms limit, %2 pieces")
                                     .arg(elapsed, 0, 'f', 2)
                                     .arg(result.size());
        }
    }

    // One character changed in a 20,000-line file: the diff against the reference
    // on the same texts, and against a plain scan of their common prefix and suffix.
    void singleCharacterEdit()
    {
        const QString text1 = pythonLines(5, 20000, kWords).join(u'\n') + u'\n';
        QString text2 = text1;
        text2[text2.size() / 2 + 7] = u'#';

        QList<DiffPiece> result;
        const double diff
            = medianMs(20, 301, [&] { result = diffCharacters(text1, text2, QDeadlineTimer(2s)); });
        QVERIFY(rebuilds(text1, text2, result));
        volatile qsizetype sink = 0;
        const double scan = medianMs(20, 301, [&] { sink = sink + plainCommonEnds(text1, text2); });

        qInfo().noquote() << QStringLiteral(
                                 "one character in 20,000 lines (%1 units): diff %2 ms, plain scan %3 ms; "
                                 "diff/scan = %4x")
                                 .arg(text1.size())
                                 .arg(diff, 0, 'f', 3)
                                 .arg(scan, 0, 'f', 3)
                                 .arg(diff / scan, 0, 'f', 2);

        QString why;
        const std::optional<Reference> reference = runReference(text1, text2, 20, 301, &why);
        if (!reference)
            QSKIP(qPrintable(why));
        qInfo().noquote() << QStringLiteral("one character in 20,000 lines: ours %1 ms, reference %2 ms; "
                                            "ours/reference = %3x")
                                 .arg(diff, 0, 'f', 3)
                                 .arg(reference->medianMs, 0, 'f', 3)
                                 .arg(diff / reference->medianMs, 0, 'f', 2);
    }
};

QTEST_GUILESS_MAIN(BenchCharDiff)
#include "bench_chardiff.moc"
