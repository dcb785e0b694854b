// The tab widget beside Qt's QTabWidget in one run, both shown, as a host that opens
// many files uses them: N tabs added (addTab, a page each), then the first tab removed
// N times (removeTab(0)). Each phase is timed from its first call until the events it
// posted (layouts, paints) have been handled, in processor time of the GUI thread, which
// does all of the work here: a busy machine changes it less than the time on the clock.
// Every figure is the best of interleaved rounds; the table gives both times, their
// ratio and each side's growth exponent from the row before (time ~ N^exponent).
//
// Switches (environment):
//   VARNEL_BENCH_TABS         comma separated tab counts (default 250,500,1000,2000)
//   VARNEL_BENCH_TAB_ROUNDS   rounds (default 3)
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_folimark

#include "varnel/widgets/folimark.h"

#include "bench_support.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>

using bench::listFromEnvironment;
using namespace varnel;

namespace {

QString labelFor(int i)
{
    return QStringLiteral("file_%1.cpp").arg(i);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The processor time of the calling thread, in milliseconds.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs `work`, then the events it posted; milliseconds.
double timeMs(const std::function<void()> &work)
{
    const double start = threadMs();
    work();
    settle();
    return threadMs() - start;
}

struct Times
{
    double add = std::numeric_limits<double>::infinity();
    double remove = std::numeric_limits<double>::infinity();
};

// One round on a shown tab widget of either kind; keeps the best times.
template<typename TabWidget> void timeRound(int tabs, Times &best)
{
    auto widget = std::make_unique<TabWidget>();
    widget->resize(900, 600);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get()))
        qWarning("the tab widget was not exposed");
    settle();
    const double add = timeMs([&] {
        for (int i = 0; i < tabs; ++i)
            widget->addTab(new QWidget, labelFor(i));
    });
    if (widget->count() != tabs)
        qFatal("%d tabs after adding %d", widget->count(), tabs);
    const double remove = timeMs([&] {
        for (int i = 0; i < tabs; ++i)
            widget->removeTab(0);
    });
    if (widget->count() != 0)
        qFatal("%d tabs left after removing them all", widget->count());
    best.add = std::min(best.add, add);
    best.remove = std::min(best.remove, remove);
}

double exponent(double time, double previousTime, int n, int previousN)
{
    return std::log(time / previousTime) / std::log(double(n) / previousN);
}

} // namespace

class BenchFolimark : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addThenRemoveFirst()
    {
        const QList<int> counts = listFromEnvironment("VARNEL_BENCH_TABS", {250, 500, 1000, 2000});
        const int rounds = listFromEnvironment("VARNEL_BENCH_TAB_ROUNDS", {3}).constFirst();

        // One untimed round of each first: fonts, style and icons are loaded.
        {
            Times warm;
            timeRound<QTabWidget>(20, warm);
            timeRound<QFolimark>(20, warm);
        }

        std::printf("best of %d rounds, ms of processor time; exp: growth exponent from the row before\n",
                    rounds);
        std::printf("%5s | %-44s | %-44s\n", "", "addTab N times", "removeTab(0) N times");
        const char *columns = "%10s %11s %7s %6s %6s";
        std::printf("%5s | ", "tabs");
        std::printf(columns, "QTabWidget", "QFolimark", "ratio", "exp Qt", "exp");
        std::printf(" | ");
        std::printf(columns, "QTabWidget", "QFolimark", "ratio", "exp Qt", "exp");
        std::printf("\n");
        std::fflush(stdout);

        int previousN = 0;
        Times previousQt;
        Times previousOurs;
        for (int n : counts) {
            Times qt;
            Times ours;
            for (int round = 0; round < rounds; ++round) {
                timeRound<QTabWidget>(n, qt);
                timeRound<QFolimark>(n, ours);
            }
            auto growth = [&](double time, double previousTime) {
                return previousN > 0 ? QString::number(exponent(time, previousTime, n, previousN), 'f', 2)
                                     : QStringLiteral("-");
            };
            std::printf("%5d | %10.1f %11.1f %6.1fx %6s %6s | %10.1f %11.1f %6.1fx %6s %6s\n", n, qt.add,
                        ours.add, ours.add / qt.add, qPrintable(growth(qt.add, previousQt.add)),
                        qPrintable(growth(ours.add, previousOurs.add)), qt.remove, ours.remove,
                        ours.remove / qt.remove, qPrintable(growth(qt.remove, previousQt.remove)),
                        qPrintable(growth(ours.remove, previousOurs.remove)));
            std::fflush(stdout);
            previousN = n;
            previousQt = qt;
            previousOurs = ours;
        }
    }
};

QTEST_MAIN(BenchFolimark)
#include "bench_folimark.moc"
