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
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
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

// Two releases of a long source, at least 150,000 rows on each side.
const std::pair<QString, QString> &largeReleases()
{
    static const std::pair<QString, QString> pair = moduleReleases(7, 175, 1000);
    return pair;
}

// Python highlighters bound to both documents of viewer, as a host showing source
// binds them; the viewer owns them.
std::vector<PythonGlossmark *> highlightAsPython(QPariscope *viewer)
{
    std::vector<PythonGlossmark *> glossmarks;
    for (QTextDocumentEx *document : {viewer->baseDocument(), viewer->targetDocument()}) {
        auto *glossmark = new PythonGlossmark(Q_CODE_LIGHT);
        glossmark->setParent(viewer);
        document->setGlossmark(glossmark);
        glossmark->setDocument(document);
        glossmarks.push_back(glossmark);
    }
    return glossmarks;
}

// Whether viewer has no comparison to come and none of glossmarks is running.
bool viewerIdle(const QPariscope &viewer, const std::vector<PythonGlossmark *> &glossmarks)
{
    return !viewer._comparisonPending()
        && std::none_of(glossmarks.cbegin(), glossmarks.cend(),
                        [](const PythonGlossmark *glossmark) { return glossmark->isRunning(); });
}

// The viewer as the gallery builds it, at the size of a window: Python highlighted
// on both sides, "Collapse Unchanged" on.
struct GalleryViewer
{
    std::unique_ptr<QPariscope> viewer = std::make_unique<QPariscope>();
    std::vector<PythonGlossmark *> glossmarks = highlightAsPython(viewer.get());

    GalleryViewer(const QString &base, const QString &target)
    {
        viewer->resize(1000, 700);
        viewer->setBasePlainText(base);
        viewer->setTargetPlainText(target);
        viewer->refresh();
        viewer->_foldAllAction->setChecked(true);
        showAndPaint(viewer.get());
        waitIdle();
    }

    bool idle() const { return viewerIdle(*viewer, glossmarks); }
    void waitIdle() const
    {
        while (!idle())
            QTest::qWait(10);
    }
};

// Two bare QPlainTextEdit side by side with the texts of viewer and the rows it
// hides hidden, at the same size.
struct HiddenRowsPair
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPlainTextEdit *left = new QPlainTextEdit(window.get());
    QPlainTextEdit *right = new QPlainTextEdit(window.get());

    explicit HiddenRowsPair(const QPariscope &viewer)
    {
        auto *layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(left);
        layout->addWidget(right);
        window->resize(viewer.size());
        for (const auto &[from, to] :
             {std::pair {viewer.baseDocument(), left}, std::pair {viewer.targetDocument(), right}}) {
            to->setPlainText(from->rawPlainText());
            QTextDocument *document = to->document();
            QTextBlock copy = document->begin();
            for (QTextBlock block = from->begin(); block.isValid() && copy.isValid();
                 block = block.next(), copy = copy.next())
                copy.setVisible(block.isVisible());
            document->markContentsDirty(0, document->characterCount());
        }
        showAndPaint(window.get());
    }
};

// The longest and the median time of the steps, each one step and the paint it
// asks for, as the event loop would run them.
struct Steps
{
    double longest = 0;
    double median = 0;
    int count = 0;
};

Steps timeSteps(int count, const std::function<void(int)> &step)
{
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return {times.last(), times.at(times.size() / 2), int(times.size())};
}

QString stepsLine(const QString &what, const Steps &viewer, const Steps &pair)
{
    return QStringLiteral("%1 (%2 steps): viewer longest %3 ms, median %4 ms; two QPlainTextEdit "
                          "with the same rows hidden longest %5 ms, median %6 ms; median viewer/pair = %7x")
        .arg(what)
        .arg(viewer.count)
        .arg(viewer.longest, 0, 'f', 1)
        .arg(viewer.median, 0, 'f', 2)
        .arg(pair.longest, 0, 'f', 1)
        .arg(pair.median, 0, 'f', 2)
        .arg(viewer.median / pair.median, 0, 'f', 2);
}

// Every page from the top to the bottom of the bars, the first leading.
Steps pageThrough(const QList<QScrollBar *> &bars)
{
    QScrollBar *lead = bars.first();
    const int pages = lead->maximum() / lead->pageStep() + 1;
    return timeSteps(pages, [&bars, lead](int page) {
        for (QScrollBar *bar : bars)
            bar->setValue(page * lead->pageStep());
    });
}

// The bars' handle dragged from the top to the bottom in 100 moves.
Steps dragAcross(const QList<QScrollBar *> &bars)
{
    QScrollBar *lead = bars.first();
    lead->setValue(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return timeSteps(100, [&bars, lead](int move) {
        for (QScrollBar *bar : bars)
            bar->setValue(int(qint64(lead->maximum()) * (move + 1) / 100));
    });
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
        const std::vector<PythonGlossmark *> glossmarks
            = highlighted ? highlightAsPython(viewer.get()) : std::vector<PythonGlossmark *>();
        const auto idle = [&viewer, &glossmarks] { return viewerIdle(*viewer, glossmarks); };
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

    // The viewer as the gallery opens it on two releases of a long source: paging
    // through the whole text, the scroll bar dragged across, and a key typed far
    // down until its comparison lands, beside two bare QPlainTextEdit with the same
    // rows hidden.
    void largePairCollapsed_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        const auto &[base, target] = largeReleases();
        QTest::newRow("generated releases") << base << target;
        if (const auto given = givenPair())
            QTest::newRow("given pair") << given->first << given->second;
    }

    void largePairCollapsed()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        GalleryViewer shown(base, target);
        QPariscope *viewer = shown.viewer.get();
        HiddenRowsPair pair(*viewer);
        qInfo().noquote() << QStringLiteral("%1 / %2 rows, %3 blocks, %4 / %5 rows shown")
                                 .arg(viewer->baseDocument()->blockCount())
                                 .arg(viewer->targetDocument()->blockCount())
                                 .arg(viewer->comparison().size())
                                 .arg(pair.left->verticalScrollBar()->maximum()
                                      + pair.left->verticalScrollBar()->pageStep())
                                 .arg(pair.right->verticalScrollBar()->maximum()
                                      + pair.right->verticalScrollBar()->pageStep());

        const QList<QScrollBar *> viewerBars {viewer->_targetScrivane->verticalScrollBar()};
        const QList<QScrollBar *> pairBars {pair.right->verticalScrollBar(), pair.left->verticalScrollBar()};
        // The second pass: the first lays the rows out.
        pageThrough(viewerBars);
        pageThrough(pairBars);
        shown.waitIdle();
        const Steps viewerPaging = pageThrough(viewerBars);
        const Steps pairPaging = pageThrough(pairBars);
        qInfo().noquote() << stepsLine(QStringLiteral("paging through the whole text"), viewerPaging,
                                       pairPaging);
        shown.waitIdle();
        const Steps viewerDrag = dragAcross(viewerBars);
        const Steps pairDrag = dragAcross(pairBars);
        qInfo().noquote() << stepsLine(QStringLiteral("the scroll bar dragged across"), viewerDrag, pairDrag);

        // A changed row three quarters down, on both sides.
        shown.waitIdle();
        QScrivane *editor = viewer->_targetScrivane;
        const QDiffBulk &bulk = viewer->comparison().at(viewer->comparison().size() * 3 / 4);
        const auto putCaret = [](QPlainTextEdit *edit, int row) {
            QTextCursor cursor(edit->document()->findBlockByNumber(row));
            edit->setTextCursor(cursor);
            edit->centerCursor();
        };
        putCaret(editor, bulk.targetStartBlockNumber);
        putCaret(pair.right, bulk.targetStartBlockNumber);
        QTest::qWait(100);
        shown.waitIdle();
        QList<double> viewerKeys;
        for (int run = 0; run < 3; ++run) {
            viewerKeys << longestStallMs([editor] { QTest::keyClick(editor, Qt::Key_X); },
                                         [&shown] { return shown.idle(); }, 100)
                              .first;
        }
        QList<double> pairKeys;
        for (int run = 0; run < 3; ++run) {
            pairKeys << longestStallMs([&pair] { QTest::keyClick(pair.right, Qt::Key_X); },
                                       [] { return true; }, 100)
                            .first;
        }
        std::sort(viewerKeys.begin(), viewerKeys.end());
        std::sort(pairKeys.begin(), pairKeys.end());
        qInfo().noquote() << QStringLiteral("a key typed far down until its comparison lands: longest GUI "
                                            "event %1 ms (median of 3, worst %2 ms); QPlainTextEdit %3 ms; "
                                            "viewer/pair = %4x")
                                 .arg(viewerKeys.at(1), 0, 'f', 1)
                                 .arg(viewerKeys.last(), 0, 'f', 1)
                                 .arg(pairKeys.at(1), 0, 'f', 1)
                                 .arg(viewerKeys.at(1) / pairKeys.at(1), 0, 'f', 2);
    }

    // The paints of the target side while a block touched by a key waits for its
    // comparison, after the view went to the top and back, against its paints
    // before the key: each paint must cost what the rows in view cost.
    void paintWhileWaiting_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        // As the gallery opens it: highlighted, "Collapse Unchanged" on.
        QTest::addColumn<bool>("asGallery");
        const auto &[base, target] = largeReleases();
        QTest::newRow("generated releases") << base << target << false;
        QTest::newRow("generated releases, as the gallery opens them") << base << target << true;
        if (const auto given = givenPair()) {
            QTest::newRow("given pair") << given->first << given->second << false;
            QTest::newRow("given pair, as the gallery opens it") << given->first << given->second << true;
        }
    }

    void paintWhileWaiting()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(bool, asGallery);
        std::unique_ptr<GalleryViewer> gallery;
        std::unique_ptr<QPariscope> plain;
        if (asGallery)
            gallery = std::make_unique<GalleryViewer>(base, target);
        else
            plain = openViewer(base, target);
        QPariscope *viewer = asGallery ? gallery->viewer.get() : plain.get();
        QScrivane *editor = viewer->_targetScrivane;
        QWidget *viewport = editor->viewport();
        const QDiffBulk &bulk = viewer->comparison().at(viewer->comparison().size() * 3 / 4);
        QTextCursor cursor(editor->document()->findBlockByNumber(bulk.targetStartBlockNumber));
        editor->setTextCursor(cursor);
        editor->centerCursor();
        QCoreApplication::processEvents();
        if (gallery)
            gallery->waitIdle();
        // The view to the top and back, as a wheel turn there and back moves it, then
        // painted again and again: the longest paint.
        QScrollBar *bar = editor->verticalScrollBar();
        const int back = bar->value();
        const auto longestPaint = [&] {
            bar->setValue(0);
            viewport->repaint();
            bar->setValue(back);
            QList<double> paints;
            for (int i = 0; i < 9; ++i) {
                QElapsedTimer timer;
                timer.start();
                viewport->repaint();
                paints << double(timer.nsecsElapsed()) / 1e6;
            }
            return *std::max_element(paints.cbegin(), paints.cend());
        };
        longestPaint();
        const double before = longestPaint();

        // Nothing lands until the measure is done.
        auto held = std::make_shared<QSemaphore>();
        viewer->_compare = [held](const QString &, const QString &) {
            held->acquire();
            return QList<QDiffBulk>();
        };
        const auto release = qScopeGuard([held] { held->release(1000); });
        QTest::keyClick(editor, Qt::Key_X);
        viewer->_throttleTimer->stop();
        const double waiting = longestPaint();
        QList<double> keys;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(editor, Qt::Key_X);
            viewer->_throttleTimer->stop();
            viewport->repaint();
            keys << double(timer.nsecsElapsed()) / 1e6;
        }
        std::sort(keys.begin(), keys.end());
        qInfo().noquote() << QStringLiteral("%1 rows: the longest paint of the target before a key %2 ms; "
                                            "while the touched block waits: the longest paint %3 ms "
                                            "(%4x), the longest key and its paint %5 ms (%6x)")
                                 .arg(editor->blockCount())
                                 .arg(before, 0, 'f', 2)
                                 .arg(waiting, 0, 'f', 2)
                                 .arg(waiting / before, 0, 'f', 2)
                                 .arg(keys.last(), 0, 'f', 2)
                                 .arg(keys.last() / before, 0, 'f', 2);
    }
};

QTEST_MAIN(BenchPariscope)
#include "bench_pariscope.moc"
