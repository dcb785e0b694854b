// Speed of the character diff, each comparison measured on both sides in the same
// run and printed as a ratio. Build with -DVARNEL_BUILD_BENCHMARKS=ON in Release:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_chardiff
// The comparison with the reference JavaScript diff needs node and the npm
// development dependencies that scripts/setup.sh installs.
#include "varnel/widgets/pariscope/chardiff.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

using namespace varnel;
using namespace std::chrono_literals;

namespace {

QString identifier(QRandomGenerator &random, const QStringList &words)
{
    return words.at(random.bounded(int(words.size()))) + u'_' + QString::number(random.bounded(500));
}

// One line of made-up Python, indented.
QString pythonLine(QRandomGenerator &random, const QStringList &words)
{
    const QString indent(4 * random.bounded(4), u' ');
    switch (random.bounded(9)) {
    case 0:
        return QStringLiteral("def %1(self, %2, %3):")
            .arg(identifier(random, words), identifier(random, words), identifier(random, words));
    case 1:
        return indent
            + QStringLiteral("if %1 > %2:").arg(identifier(random, words), identifier(random, words));
    case 2:
        return indent
            + QStringLiteral("return %1 + %2").arg(identifier(random, words)).arg(random.bounded(100));
    case 3:
        return indent
            + QStringLiteral("# %1 %2 %3")
                  .arg(words.at(random.bounded(int(words.size()))),
                       words.at(random.bounded(int(words.size()))), identifier(random, words));
    case 4:
        return QString();
    case 5:
        return indent
            + QStringLiteral("for %1 in range(%2):").arg(identifier(random, words)).arg(random.bounded(64));
    default:
        return indent
            + QStringLiteral("%1 = %2(%3, %4)")
                  .arg(identifier(random, words), identifier(random, words), identifier(random, words))
                  .arg(random.bounded(1000));
    }
}

QStringList pythonLines(quint32 seed, int count, const QStringList &words)
{
    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << pythonLine(random, words);
    return lines;
}

const QStringList kWords {QStringLiteral("value"),  QStringLiteral("index"),  QStringLiteral("node"),
                          QStringLiteral("buffer"), QStringLiteral("result"), QStringLiteral("item"),
                          QStringLiteral("count"),  QStringLiteral("parent"), QStringLiteral("offset")};
const QStringList kOtherWords {QStringLiteral("alpha"), QStringLiteral("beta"),  QStringLiteral("gamma"),
                               QStringLiteral("delta"), QStringLiteral("omega"), QStringLiteral("sigma")};

double medianMs(int warmup, int runs, const std::function<void()> &work)
{
    for (int i = 0; i < warmup; ++i)
        work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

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

} // namespace

class BenchCharDiff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two 20,000-line Python files that differ by 200 scattered line edits, against
    // the reference JavaScript implementation of the same algorithm under node.
    void scatteredLineEdits()
    {
        QStringList lines = pythonLines(1, 20000, kWords);
        const QString text1 = lines.join(u'\n') + u'\n';
        QRandomGenerator random(2);
        QList<int> places;
        while (places.size() < 200) {
            const int at = random.bounded(int(lines.size()));
            if (!places.contains(at))
                places << at;
        }
        std::sort(places.begin(), places.end(), std::greater<int>());
        for (const int at : places) {
            switch (random.bounded(3)) {
            case 0:
                lines[at] += QStringLiteral("  # changed");
                break;
            case 1:
                lines.insert(at, pythonLine(random, kWords));
                break;
            default:
                lines.removeAt(at);
            }
        }
        const QString text2 = lines.join(u'\n') + u'\n';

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
        const auto build = [](quint32 seed, const QStringList &words) {
            QRandomGenerator random(seed);
            QString text;
            while (text.size() < 700 * 1024)
                text += pythonLine(random, words) + u'\n';
            return text;
        };
        const QString text1 = build(3, kWords);
        const QString text2 = build(4, kOtherWords);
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
