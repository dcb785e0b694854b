// Speed of the character diff, each comparison measured on both sides in the same
// run and printed as a ratio. Build with -DVARNEL_BUILD_BENCHMARKS=ON in Release:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_chardiff
// The comparison with the reference JavaScript diff needs node and the npm
// development dependencies that scripts/setup.sh installs.
#include "varnel/widgets/pariscope/chardiff.h"

#include "diffinputs.h"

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

} // namespace

class BenchCharDiff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two 20,000-line Python files that differ by 200 scattered line edits, against
    // the reference JavaScript implementation of the same algorithm under node.
    void scatteredLineEdits()
    {
        const QString script = QFINDTESTDATA("reference_diff.js");
        QProcess probe;
        probe.start(QStringLiteral("node"), {QStringLiteral("--version")});
        if (script.isEmpty() || !probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP("node or the reference script is missing");

        const auto [text1, text2] = diffinputs::scatteredLineEdits();

        QList<DiffPiece> result;
        const double ours
            = medianMs(2, 11, [&] { result = diffCharacters(text1, text2, QDeadlineTimer(2s)); });
        QVERIFY(rebuilds(text1, text2, result));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const auto &[name, text] :
             {std::pair {QStringLiteral("1.py"), text1}, {QStringLiteral("2.py"), text2}}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        QProcess node;
        node.start(QStringLiteral("node"),
                   {script, dir.filePath(QStringLiteral("1.py")), dir.filePath(QStringLiteral("2.py")),
                    QStringLiteral("2"), QStringLiteral("11")});
        QVERIFY(node.waitForFinished(300000));
        const QByteArray output = node.readAllStandardOutput();
        if (node.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("reference diff failed: ") + node.readAllStandardError()));
        const QJsonObject reference = QJsonDocument::fromJson(output).object();
        const double theirs = reference.value(QStringLiteral("medianMs")).toDouble();
        QVERIFY(theirs > 0);

        qInfo().noquote() << QStringLiteral(
                                 "20,000 lines, 200 line edits: ours %1 ms (%2 pieces), reference %3 ms "
                                 "(%4 pieces); reference/ours = %5x")
                                 .arg(ours, 0, 'f', 2)
                                 .arg(result.size())
                                 .arg(theirs, 0, 'f', 2)
                                 .arg(reference.value(QStringLiteral("pieces")).toInt())
                                 .arg(theirs / ours, 0, 'f', 1);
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

    // One character changed in a 20,000-line file: the diff against a plain scan of
    // the common prefix and suffix of the two texts.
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
    }
};

QTEST_GUILESS_MAIN(BenchCharDiff)
#include "bench_chardiff.moc"
