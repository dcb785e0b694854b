#include "bench_support.h"
#include "varnel/gui/textdocument.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <vector>

using namespace varnel;

namespace {

QString bigText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("    value_%1 = compute(%1) + other_value * 3  # comment\n").arg(i);
    return text;
}

// A document of 100,000 lines with one undo step, a one-character insertion half-way.
template<typename Document> void prepare(Document &document)
{
    document.setPlainText(bigText(100000));
    document.clearUndoRedoStacks();
    QTextCursor cursor(document.findBlockByNumber(50000));
    cursor.insertText(QStringLiteral("x"));
}

// The best time of a few batches of undo and redo, in microseconds per pair.
template<typename Step> double bestMicroseconds(Step step)
{
    constexpr int batches = 5;
    constexpr int pairs = 40;
    double best = std::numeric_limits<double>::max();
    for (int batch = 0; batch < batches; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < pairs; ++i)
            step();
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0 / pairs);
    }
    return best;
}

// About 10 MB in 190,000 lines, 10,000 of them holding the word "item" once, all
// replaced in one edit block: one undo step of many edits spread over the text.
template<typename Document> void prepareSpread(Document &document)
{
    QString text;
    for (int i = 0; i < 190000; ++i) {
        text += i % 19 == 0
            ? QStringLiteral("    item_%1 = compute(item, %1) + other_value * 3  # note\n").arg(i)
            : QStringLiteral("    value_%1 = compute(%1) + other_value * 3  # comment\n").arg(i);
    }
    document.setPlainText(text);
    document.clearUndoRedoStacks();
    bench::replaceByHand(document, QRegularExpression(QStringLiteral("\\bitem\\b")), QStringLiteral("entry"));
}

// The time of one call, in milliseconds.
template<typename Step> double milliseconds(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

class BenchTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Undo and redo on a large text: the change is found by comparing texts.
    void undoRedoAnnounced()
    {
        QTextDocumentEx document;
        prepare(document);
        int changes = 0;
        connect(&document, &QTextDocumentEx::textEditChanged, this, [&] { ++changes; });
        QBENCHMARK
        {
            {
                auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                document.undo();
            }
            {
                auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                document.redo();
            }
        }
        QVERIFY(changes > 0);
    }

    // An announced undo and redo against the same on a bare Qt document with the
    // plain-text layout that every editor gives its document.
    void undoRedoAnnouncedAgainstBare()
    {
        QTextDocumentEx document;
        prepare(document);
        int changes = 0;
        connect(&document, &QTextDocumentEx::textEditChanged, this, [&] { ++changes; });
        QTextDocument bare;
        bare.setDocumentLayout(new QPlainTextDocumentLayout(&bare));
        prepare(bare);

        const double announced = bestMicroseconds([&] {
            {
                auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                document.undo();
            }
            {
                auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                document.redo();
            }
        });
        const double plain = bestMicroseconds([&] {
            bare.undo();
            bare.redo();
        });
        QVERIFY(changes > 0);
        qInfo("undo and redo on 100,000 lines: announced %.1f us, bare %.1f us, ratio %.2f", announced, plain,
              announced / plain);
    }

    // The undo and redo of 10,000 replacements spread over 10 MB, announced, against
    // the same on a bare document; undo and redo alternate on both sides.
    void spreadUndoRedoAgainstBare()
    {
        QTextDocumentEx document;
        prepareSpread(document);
        qsizetype announcedUnits = 0;
        connect(&document, &QTextDocumentEx::textEditChanged, this,
                [&](const QTextEditChange &change) { announcedUnits += change.addedText.size(); });
        QTextDocument bare;
        bare.setDocumentLayout(new QPlainTextDocumentLayout(&bare));
        prepareSpread(bare);

        std::vector<double> ours[2], plain[2];
        for (int round = 0; round < 5; ++round) {
            for (int redo = 0; redo < 2; ++redo) {
                ours[redo].push_back(milliseconds([&] {
                    auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                    redo ? document.redo() : document.undo();
                }));
                plain[redo].push_back(milliseconds([&] { redo ? bare.redo() : bare.undo(); }));
            }
        }
        QVERIFY(announcedUnits > 0);
        for (int redo = 0; redo < 2; ++redo) {
            std::sort(ours[redo].begin(), ours[redo].end());
            std::sort(plain[redo].begin(), plain[redo].end());
            const double a = ours[redo][2];
            const double b = plain[redo][2];
            qInfo("%s of 10,000 spread replacements, 10 MB: announced %.1f ms, bare %.1f ms, ratio %.2f",
                  redo ? "redo" : "undo", a, b, a / b);
        }
    }

    void foldAllAndUnfoldAll()
    {
        QTextDocumentEx document;
        document.setPlainText(bigText(100000));
        for (int i = 0; i < 100000; i += 10)
            document.setBlockUserData(i, QStringLiteral("fold"), QFoldRegionPtr::create(8));
        QBENCHMARK
        {
            document.foldAllRegions();
            document.unfoldAllRegions();
        }
    }
};

QTEST_MAIN(BenchTextDocument)
#include "bench_textdocument.moc"
