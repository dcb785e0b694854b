// The completion pop-over in a shown editor against the ranking proxy alone, over
// the same 10,000 proposals, measured in one run; prints the ratios.
//
//   one typed letter that narrows the shown proposals (the after-hook, re-filter and
//   re-rank, the list repainted) against the proxy re-filtering for the same word;
//   showItems() until the pop-over has painted against the proxy taking the same
//   proposals under the same word.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_completer

#include "bench_support.h"
#include "completionlabels.h"

#include "varnel/widgets/scrivane/extensions/completer.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench::PaintCounter;
using namespace varnel;

namespace {

// The proposals are built once for each slot, by the Shown constructor, and then shared by both
// sides of the comparison.
constexpr int LabelCount = 10000;
// Odd, so that the sorted samples have one middle value: with 31 of them medianMs() takes index
// 15, with 15 values on either side.
constexpr int Rounds = 31;

// Takes nanoseconds and returns milliseconds. The vector is a copy, so sorting leaves the caller's
// samples in the order measured; it must not be empty, as the middle element is read unchecked.
double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] / 1e6;
}

// A shown editor with the completer alone whose host answers every request at once.
struct Shown
{
    Shown()
        : items(completionlabels::labels(LabelCount))
        , editor(nullptr, PLAIN_TEXT_FEATURES,
                 QList<QCodeExtensionProvider> {codeExtensionProvider<CompleterExtension>()})
    {
        editor.resize(600, 400);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        if (!QTest::qWaitForWindowExposed(&editor))
            qWarning("the editor was not exposed");
        // Sender and receiver are the same object, so the connection is direct and the items are
        // handed over while the signal is still being emitted. The lambda keeps `this`, so a Shown
        // must stay where it was built.
        QObject::connect(&editor, &QScrivane::completionRequested, &editor,
                         [this] { editor.setCompletionItems(items); });
        popover = editor.extension<CompleterExtension>()->_popover;
        // A scroll area's painting arrives at its viewport, not at the view itself, so the counter
        // has to filter the viewport.
        popover->_listView->viewport()->installEventFilter(&counter);
    }

    // Runs the event loop until the list has painted once more.
    void waitForPaint()
    {
        // The count is read first, so paints from before the call do not end the wait. After 1000
        // passes the loop gives up silently; callers check for themselves that the proposals are
        // there.
        const int before = counter.paints;
        for (int i = 0; i < 1000 && counter.paints == before; ++i)
            QCoreApplication::processEvents();
    }

    // Declared ahead of the editor: members are destroyed in reverse order, so the list outlives
    // the connected lambda that reads it.
    QList<QCodeCompletionItemPtr> items;
    QScrivane editor;
    CompleterPopover *popover = nullptr;
    PaintCounter counter;
};

// Both vectors hold nanoseconds. A ratio above 1 means that the pop-over took longer: medians of 3
// ms and 1.5 ms print 2.00x.
void report(const char *what, const std::vector<double> &ours, const std::vector<double> &proxy)
{
    const double x = medianMs(ours);
    const double y = medianMs(proxy);
    std::printf("%-34s pop-over %8.3f ms, proxy alone %8.3f ms, ratio %.2fx\n", what, x, y, x / y);
    std::fflush(stdout);
}

} // namespace

class BenchCompleter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void narrowingWhileShown()
    {
        Shown shown;
        QTest::keyClick(&shown.editor, 'g');
        shown.waitForPaint();
        if (shown.popover->_model->rowCount() == 0)
            QFAIL("the proposals did not show");

        CompletionListModel model;
        model.setItems(shown.items);
        CompletionFilterProxyModel proxy;
        proxy.setSourceModel(&model);

        std::vector<double> ours;
        std::vector<double> alone;
        QElapsedTimer timer;
        for (int round = 0; round < Rounds; ++round) {
            timer.start();
            QTest::keyClick(&shown.editor, 'e');
            // repaint() paints before it returns, which puts the painting inside the timed span;
            // update() would leave it to a later pass of the event loop.
            shown.popover->_listView->viewport()->repaint();
            ours.push_back(double(timer.nsecsElapsed()));
            if (!shown.popover->isVisible())
                QFAIL("typing closed the pop-over");
            // Takes the word back to "g" after the time is recorded, so that the next round
            // narrows from the same state.
            QTest::keyClick(&shown.editor, Qt::Key_Backspace);

            // The proxy's own way back to "g", also untimed. Asking for the row count here
            // completes any work the proxy has put off before the clock starts.
            proxy.setFilterWord(QStringLiteral("g"));
            proxy.rowCount();
            timer.start();
            proxy.setFilterWord(QStringLiteral("ge"));
            proxy.rowCount();
            proxy.index(0, 0);
            alone.push_back(double(timer.nsecsElapsed()));
        }
        std::printf("proposals: %d; rows shown for \"ge\": %d\n", LabelCount, proxy.rowCount());
        report("one letter narrowing (\"g\" -> \"ge\"):", ours, alone);
    }

    void showItemsUntilPainted()
    {
        Shown shown;
        QTest::keyClick(&shown.editor, 'g');
        shown.waitForPaint();
        CompleterExtension *completer = shown.editor.extension<CompleterExtension>();

        CompletionListModel model;
        CompletionFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterWord(QStringLiteral("g"));

        std::vector<double> ours;
        std::vector<double> alone;
        QElapsedTimer timer;
        for (int round = 0; round < Rounds; ++round) {
            // Ends the previous round's completion and drains its pending events, so that neither
            // is charged to the time measured next.
            completer->_deactivate();
            QCoreApplication::processEvents();
            timer.start();
            // Called directly rather than in answer to a typed key, so the timing holds no key
            // handling.
            shown.editor.setCompletionItems(shown.items);
            shown.waitForPaint();
            ours.push_back(double(timer.nsecsElapsed()));
            if (!shown.popover->isVisible())
                QFAIL("the answer did not show");

            // Emptied off the clock, so that setItems() fills an empty model in every round; the
            // filter word "g" set before the loop stays in force.
            model.clear();
            timer.start();
            model.setItems(shown.items);
            proxy.rowCount();
            proxy.index(0, 0);
            alone.push_back(double(timer.nsecsElapsed()));
        }
        report("showItems until painted (\"g\"):", ours, alone);
    }
};

QTEST_MAIN(BenchCompleter)
#include "bench_completer.moc"
