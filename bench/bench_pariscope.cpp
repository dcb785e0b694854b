// Speed of the diff viewer against plain code editors, each pair measured in the
// same run and printed as a ratio, and the longest stall of the GUI after one
// keystroke. Build with -DVARNEL_BUILD_BENCHMARKS=ON in Release:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_pariscope
#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include "diffinputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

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
// until it has been idle for settle milliseconds, measured by a timer that fires
// on every turn.
double longestStallMs(const std::function<void()> &work, int settleMs)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    QTimer::singleShot(0, work);
    QTest::qWait(settleMs);
    // A stall that outlasts the wait ends at the next turn of the loop.
    const qint64 waited = clock.nsecsElapsed();
    while (last < waited)
        QCoreApplication::processEvents();
    ticker.stop();
    return double(longest) / 1e6;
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

    // One character typed in the middle of the target, then the refresh and the
    // repaint it causes: the longest time the event loop does not turn.
    void rediff_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        const auto [base, target] = scatteredLineEdits();
        QTest::newRow("20,000 lines, 200 edits") << base << target;
        QTest::newRow("unrelated 700 KB texts")
            << pythonText(3, kWords, 700 * 1024) << pythonText(4, kOtherWords, 700 * 1024);
    }

    void rediff()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        const auto viewer = openViewer(base, target);
        QScrivane *editor = viewer->_targetScrivane;
        QPenpoint cursor = editor->textCursor();
        cursor.setPosition(editor->document()->findBlockByNumber(editor->blockCount() / 2).position());
        editor->setTextCursor(cursor);
        editor->centerCursor();
        QTest::qWait(100);

        QList<double> stalls;
        double refreshMs = 0;
        for (int run = 0; run < 5; ++run) {
            stalls << longestStallMs([editor] { QTest::keyClick(editor, Qt::Key_X); }, 300);
            QElapsedTimer timer;
            timer.start();
            viewer->refresh();
            refreshMs = std::max(refreshMs, double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(stalls.begin(), stalls.end());
        qInfo().noquote() << QStringLiteral(
                                 "%1, one keystroke: longest stall %2 ms (median of 5, worst %3 ms; "
                                 "a refresh alone at most %4 ms)")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(stalls.at(stalls.size() / 2), 0, 'f', 1)
                                 .arg(stalls.last(), 0, 'f', 1)
                                 .arg(refreshMs, 0, 'f', 1);
    }
};

QTEST_MAIN(BenchPariscope)
#include "bench_pariscope.moc"
