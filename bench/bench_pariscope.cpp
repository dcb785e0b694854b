// Speed of the diff viewer against plain code editors, each pair measured in the
// same run and printed as a ratio, and the longest stall of the GUI after one
// keystroke until the new comparison is shown, with the rows it marks beside those
// of a line-by-line comparison. Build with -DVARNEL_BUILD_BENCHMARKS=ON in Release:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_pariscope
#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include "diffinputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

using namespace varnel;
using namespace diffinputs;

namespace {

const QSize kViewerSize(1200, 800);
const QSize kEditorSize(600, 800);

void showAndPaint(QWidget *widget)
{
    widget->show();
    QCoreApplication::processEvents();
    widget->repaint();
}

std::unique_ptr<QPariscope> openViewer(const QString &base, const QString &target)
{
    auto viewer = std::make_unique<QPariscope>();
    viewer->resize(kViewerSize);
    viewer->setBasePlainText(base);
    viewer->setTargetPlainText(target);
    viewer->_throttleTimer->stop();
    viewer->refresh();
    showAndPaint(viewer.get());
    return viewer;
}

// Two default editors side by side, as the viewer's columns stand.
struct EditorPair
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrivane *left = new QScrivane(window.get());
    QScrivane *right = new QScrivane(window.get());

    EditorPair(const QString &base, const QString &target)
    {
        auto *layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(left);
        layout->addWidget(right);
        window->resize(kViewerSize);
        left->setPlainText(base);
        right->setPlainText(target);
        showAndPaint(window.get());
    }
};

// The longest time between two turns of the event loop while work runs in it and
// until done() holds and the loop has then run for settle milliseconds more,
// measured by a timer that fires on every turn; and when done() first held, in
// milliseconds after work started.
std::pair<double, double> longestStallMs(const std::function<void()> &work, const std::function<bool()> &done,
                                         int settleMs)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 doneAt = -1;
    bool worked = false;
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (worked && doneAt < 0 && done())
            doneAt = now;
        if (doneAt >= 0 && now - doneAt >= qint64(settleMs) * 1000000)
            loop.quit();
    });
    clock.start();
    ticker.start();
    QTimer::singleShot(0, [&] {
        work();
        worked = true;
    });
    loop.exec();
    ticker.stop();
    return {double(longest) / 1e6, double(doneAt) / 1e6};
}

// A module and its next release: the same rows, a third of them rewritten in runs
// of one to forty rows, each row in its own way (an identifier renamed, a comment
// added, or a new row in its place).
std::pair<QString, QString> twoReleases(int rowCount)
{
    const QStringList rows = pythonLines(5, rowCount, kWords);
    QStringList next = rows;
    QRandomGenerator random(6);
    std::vector<bool> rewritten(rowCount, false);
    int count = 0;
    while (count < rowCount / 3) {
        const int start = random.bounded(rowCount);
        const int end = std::min(rowCount, start + 1 + random.bounded(40));
        for (int row = start; row < end && count < rowCount / 3; ++row) {
            if (rewritten[row])
                continue;
            rewritten[row] = true;
            ++count;
            QString &line = next[row];
            switch (random.bounded(3)) {
            case 0:
                for (const QString &word : kWords)
                    line.replace(word, kOtherWords.at(random.bounded(int(kOtherWords.size()))));
                break;
            case 1:
                line += QStringLiteral("  # %1").arg(identifier(random, kOtherWords));
                break;
            default:
                line = pythonLine(random, kOtherWords);
            }
        }
    }
    return {rows.join(u'\n') + u'\n', next.join(u'\n') + u'\n'};
}

// The rows the viewer's blocks cover, (base, target).
std::pair<qsizetype, qsizetype> markedRows(const QList<QDiffBulk> &comparison)
{
    qsizetype base = 0;
    qsizetype target = 0;
    for (const QDiffBulk &bulk : comparison) {
        base += std::max(0, bulk.baseEndBlockNumber - bulk.baseStartBlockNumber + 1);
        target += std::max(0, bulk.targetEndBlockNumber - bulk.targetStartBlockNumber + 1);
    }
    return {base, target};
}

// The median time of work over runs runs, each after an untimed setup.
double medianMsAfter(int runs, const std::function<void()> &setup, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

class BenchPariscope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The viewer given both texts, compared, shown and painted, against one default
    // editor given one text, shown and painted.
    void opening()
    {
        const auto [base, target] = scatteredLineEdits();
        const double viewer = medianMs(1, 7, [&] { openViewer(base, target); });
        const double editor = medianMs(1, 7, [&] {
            auto one = std::make_unique<QScrivane>();
            one->resize(kEditorSize);
            one->setPlainText(target);
            showAndPaint(one.get());
        });
        qInfo().noquote() << QStringLiteral(
                                 "opening 20,000 lines, 200 edits: viewer %1 ms, one editor %2 ms; "
                                 "viewer/editor = %3x (at most 3x)")
                                 .arg(viewer, 0, 'f', 1)
                                 .arg(editor, 0, 'f', 1)
                                 .arg(viewer / editor, 0, 'f', 2);
    }

    // Page by page through the pair, synchronised, each step painted, against two
    // default editors side by side scrolled and painted alike.
    void scrolling()
    {
        const auto [base, target] = scatteredLineEdits();
        const auto viewer = openViewer(base, target);
        EditorPair pair(base, target);

        // Each step paints what the scroll left to repaint, as the event loop would.
        const auto pageThrough = [](const QList<QScrollBar *> &bars) {
            QScrollBar *lead = bars.first();
            for (int value = 0; value <= lead->maximum(); value += lead->pageStep()) {
                for (QScrollBar *bar : bars)
                    bar->setValue(value);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            }
        };
        // The viewer scrolls its base editor itself.
        const double synchronised
            = medianMs(1, 3, [&] { pageThrough({viewer->_targetScrivane->verticalScrollBar()}); });
        const double plain = medianMs(1, 3, [&] {
            pageThrough({pair.right->verticalScrollBar(), pair.left->verticalScrollBar()});
        });
        const int pages = viewer->_targetScrivane->verticalScrollBar()->maximum()
                / viewer->_targetScrivane->verticalScrollBar()->pageStep()
            + 1;
        qInfo().noquote() << QStringLiteral("scrolling %1 pages: viewer %2 ms, two editors %3 ms; "
                                            "viewer/editors = %4x (at most 1.5x)")
                                 .arg(pages)
                                 .arg(synchronised, 0, 'f', 1)
                                 .arg(plain, 0, 'f', 1)
                                 .arg(synchronised / plain, 0, 'f', 2);
    }

    // "Collapse Unchanged" switched on for the pair (every stretch folded on both
    // sides, the base side through mirroring, then checked by its own margin),
    // against the two documents folding the same records themselves with
    // foldAllRegions, each shown in a default editor.
    void collapse()
    {
        const auto [base, target] = scatteredLineEdits();
        const auto viewer = openViewer(base, target);
        EditorPair pair(base, target);
        // The viewer's records, copied onto the plain pair.
        int regions = 0;
        for (const auto &[from, to] : {std::pair {viewer->baseDocument(), pair.left->document()},
                                       std::pair {viewer->targetDocument(), pair.right->document()}}) {
            QTextBlock copy = to->begin();
            for (QTextBlock block = from->begin(); block.isValid();
                 block = block.next(), copy = copy.next()) {
                if (const QFoldRegion *region = from->foldRegionAt(block)) {
                    to->setBlockUserData(copy, QStringLiteral("fold"),
                                         QFoldRegionPtr::create(region->blockCount));
                    ++regions;
                }
            }
        }

        varnel::QAction *collapseAction = viewer->_foldAllAction;
        const double viewerMs = medianMsAfter(
            7,
            [&] {
                collapseAction->setChecked(false);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            },
            [&] { collapseAction->setChecked(true); });
        const double documentsMs = medianMsAfter(
            7,
            [&] {
                pair.left->document()->unfoldAllRegions();
                pair.right->document()->unfoldAllRegions();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            },
            [&] {
                pair.left->document()->foldAllRegions();
                pair.right->document()->foldAllRegions();
            });
        qInfo().noquote() << QStringLiteral("collapse unchanged, %1 regions: viewer %2 ms, the documents' "
                                            "foldAllRegions %3 ms; viewer/documents = %4x (at most 2x)")
                                 .arg(regions)
                                 .arg(viewerMs, 0, 'f', 2)
                                 .arg(documentsMs, 0, 'f', 2)
                                 .arg(viewerMs / documentsMs, 0, 'f', 2);
    }

    // A large pair opened: the texts shown and painted before they are compared, then
    // the longest time the event loop does not turn from the start of the first
    // comparison in the background until it is shown.
    void firstComparison()
    {
        const auto [base, target] = scatteredLineEdits(50000, 4300);
        QList<double> stalls;
        qsizetype blocks = 0;
        for (int run = 0; run < 3; ++run) {
            auto viewer = std::make_unique<QPariscope>();
            viewer->resize(kViewerSize);
            viewer->setBasePlainText(base);
            viewer->setTargetPlainText(target);
            viewer->_throttleTimer->stop();
            showAndPaint(viewer.get());
            stalls << longestStallMs([&viewer] { viewer->_requestComparison(); },
                                     [&viewer] { return !viewer->_comparisonPending(); }, 100)
                          .first;
            blocks = viewer->comparison().size();
        }
        std::sort(stalls.begin(), stalls.end());
        qInfo().noquote() << QStringLiteral("first comparison of 50,000 lines (%1 blocks) shown: longest GUI "
                                            "event %2 ms (median of 3, worst %3 ms)")
                                 .arg(blocks)
                                 .arg(stalls.at(1), 0, 'f', 1)
                                 .arg(stalls.last(), 0, 'f', 1);
    }

    // One character typed in the middle of the target, until the new comparison is
    // shown and painted: the longest time the event loop does not turn, and how long
    // the new comparison takes to come. Beside it, the rows the comparison marks and
    // those that a line-by-line comparison of the same texts marks.
    void rediff_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        // Both sides highlighted as Python, as a host showing source binds them.
        QTest::addColumn<bool>("highlighted");
        const auto [base, target] = scatteredLineEdits();
        QTest::newRow("20,000 lines, 200 edits") << base << target << false;
        QTest::newRow("60,000 lines, 600 edits") << base + base + base << target + target + target << false;
        const auto [large, largeTarget] = scatteredLineEdits(50000, 4300);
        QTest::newRow("50,000 lines, 4,300 edits") << large << largeTarget << false;
        QTest::newRow("50,000 lines, 4,300 edits, highlighted") << large << largeTarget << true;
        const auto [module, release] = twoReleases(4000);
        QTest::newRow("two releases, 4,000 lines, a third rewritten") << module << release << false;
        QTest::newRow("unrelated 700 KB texts")
            << pythonText(3, kWords, 700 * 1024) << pythonText(4, kOtherWords, 700 * 1024) << false;
        // A real pair, as bench_chardiff reads it.
        if (const auto given = givenPair()) {
            QTest::newRow("given pair") << given->first << given->second << false;
            QTest::newRow("given pair, highlighted") << given->first << given->second << true;
        }
    }

    void rediff()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(bool, highlighted);
        const auto viewer = openViewer(base, target);
        std::vector<PythonGlossmark *> glossmarks;
        if (highlighted) {
            for (QTextDocumentEx *document : {viewer->baseDocument(), viewer->targetDocument()}) {
                auto *glossmark = new PythonGlossmark(Q_CODE_LIGHT);
                glossmark->setParent(viewer.get());
                document->setGlossmark(glossmark);
                glossmark->setDocument(document);
                glossmarks.push_back(glossmark);
            }
        }
        const auto idle = [&viewer, &glossmarks] {
            return !viewer->_comparisonPending()
                && std::none_of(glossmarks.cbegin(), glossmarks.cend(),
                                [](const PythonGlossmark *glossmark) { return glossmark->isRunning(); });
        };
        while (!idle())
            QTest::qWait(10);
        QScrivane *editor = viewer->_targetScrivane;
        QPenpoint cursor = editor->textCursor();
        cursor.setPosition(editor->document()->findBlockByNumber(editor->blockCount() / 2).position());
        editor->setTextCursor(cursor);
        editor->centerCursor();
        QTest::qWait(100);
        const auto [markedBase, markedTarget] = markedRows(viewer->comparison());
        const auto [lineBase, lineTarget] = diffinputs::lineLevelMarks(base, target);
        const qsizetype blocks = viewer->comparison().size();

        QList<double> stalls;
        QList<double> latencies;
        for (int run = 0; run < 5; ++run) {
            const auto [stall, shown]
                = longestStallMs([editor] { QTest::keyClick(editor, Qt::Key_X); }, idle, 100);
            stalls << stall;
            latencies << shown;
        }
        std::sort(stalls.begin(), stalls.end());
        std::sort(latencies.begin(), latencies.end());
        const double comparisonMs = medianMs(0, 3, [&viewer] { viewer->refresh(); });
        qInfo().noquote() << QStringLiteral(
                                 "%1, one keystroke: longest GUI event %2 ms (median of 5, worst %3 ms); "
                                 "the new comparison shown (and the highlighters idle) after %4 ms "
                                 "(median); refresh() on the GUI thread %5 ms")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(stalls.at(stalls.size() / 2), 0, 'f', 1)
                                 .arg(stalls.last(), 0, 'f', 1)
                                 .arg(latencies.at(latencies.size() / 2), 0, 'f', 1)
                                 .arg(comparisonMs, 0, 'f', 1);
        qInfo().noquote() << QStringLiteral("    %1 blocks mark %2 base and %3 target rows; a line-by-line "
                                            "comparison marks %4 and %5")
                                 .arg(blocks)
                                 .arg(markedBase)
                                 .arg(markedTarget)
                                 .arg(lineBase)
                                 .arg(lineTarget);
    }
};

QTEST_MAIN(BenchPariscope)
#include "bench_pariscope.moc"
