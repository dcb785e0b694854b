// The rounded menu beside Qt's QMenu with the same texts and shortcuts, in one run:
// each menu of 100, 500, 1,000 and 2,000 actions, every one with a shortcut, is
// shown and timed from the call until its rows have painted once (QMenu: its own
// first paint; QOrbilist: the first paint of its list's viewport), then closed and
// shown again, timed the same way. Every figure is the median of interleaved rounds;
// the rounded menu's time should grow no faster than its rows.
//
// Then each menu, open, lives through a change of the application's font (one point
// larger, then back), timed from QApplication::setFont until the menu has painted
// in its new measures.
//
// Switches (environment):
//   VARNEL_BENCH_MENU_ROWS    comma separated row counts (default 100,500,1000,2000)
//   VARNEL_BENCH_MENU_ROUNDS  rounds (default 5)
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_orbilist

#include "bench_support.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using bench::listFromEnvironment;
using bench::PaintCounter;
using namespace varnel;

namespace {

double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] / 1e6;
}

// Runs `show`, then the event loop until `counter` has seen a paint; nanoseconds.
double timeUntilPainted(PaintCounter &counter, const std::function<void()> &show)
{
    QElapsedTimer timer;
    const int before = counter.paints;
    timer.start();
    show();
    while (counter.paints == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (timer.elapsed() > 600000) {
            qWarning("the menu did not paint");
            break;
        }
    }
    return double(timer.nsecsElapsed());
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Times
{
    std::vector<double> first;
    std::vector<double> second;
};

void timeQMenu(int rows, Times &times)
{
    QMenu menu;
    bench::addCommands(menu, rows);
    PaintCounter counter;
    menu.installEventFilter(&counter);
    const QPoint at(100, 100);
    times.first.push_back(timeUntilPainted(counter, [&] { menu.popup(at); }));
    menu.close();
    settle();
    times.second.push_back(timeUntilPainted(counter, [&] { menu.popup(at); }));
    menu.close();
    settle();
}

void timeOrbilist(int rows, Times &times)
{
    QOrbilist menu;
    const auto actions = bench::addCommands(menu, rows);
    auto *list = menu.findChild<MenuActionListWidget *>();
    if (!list)
        qFatal("the menu has no list");
    PaintCounter counter;
    list->viewport()->installEventFilter(&counter);
    const QPoint at(100, 100);
    times.first.push_back(timeUntilPainted(counter, [&] { menu.show(at); }));
    menu.close();
    settle();
    times.second.push_back(timeUntilPainted(counter, [&] { menu.show(at); }));
    menu.close();
    settle();
}

// Changes the application's font while `window` is open, back and forth; the time
// from the change until `counter` has seen the repaint of each change, in
// nanoseconds.
void timeFontChanges(QWidget *window, PaintCounter &counter, int rounds, std::vector<double> &times)
{
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSize(original.pointSize() + 1);
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the menu did not show");
    settle();
    for (int round = 0; round < rounds; ++round) {
        for (const QFont &font : {larger, original}) {
            times.push_back(timeUntilPainted(counter, [&] {
                QApplication::setFont(font);
                // Qt posts the application's font to the windows.
                QCoreApplication::sendPostedEvents();
            }));
        }
    }
    QApplication::setFont(original);
    QCoreApplication::sendPostedEvents();
}

} // namespace

class BenchOrbilist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { bench::silenceGrabWarnings(); }

    void showUntilPainted()
    {
        const QList<int> rowCounts = listFromEnvironment("VARNEL_BENCH_MENU_ROWS", {100, 500, 1000, 2000});
        const int rounds = listFromEnvironment("VARNEL_BENCH_MENU_ROUNDS", {5}).constFirst();

        // One untimed showing of each first: fonts, style and icons are loaded.
        {
            Times warm;
            timeQMenu(10, warm);
            timeOrbilist(10, warm);
        }

        std::printf("%6s | %-30s | %-30s\n", "", "first showing", "second showing");
        std::printf("%6s | %9s %11s %8s | %9s %11s %8s\n", "rows", "QMenu ms", "QOrbilist ms", "ratio",
                    "QMenu ms", "QOrbilist ms", "ratio");
        std::fflush(stdout);
        for (int rows : rowCounts) {
            Times qmenu;
            Times ours;
            for (int round = 0; round < rounds; ++round) {
                timeQMenu(rows, qmenu);
                timeOrbilist(rows, ours);
            }
            const double qFirst = medianMs(qmenu.first);
            const double oFirst = medianMs(ours.first);
            const double qSecond = medianMs(qmenu.second);
            const double oSecond = medianMs(ours.second);
            std::printf("%6d | %9.1f %11.1f %7.1fx | %9.1f %11.1f %7.1fx\n", rows, qFirst, oFirst,
                        oFirst / qFirst, qSecond, oSecond, oSecond / qSecond);
            std::fflush(stdout);
        }
    }

    void fontChangeWhileOpen()
    {
        const QList<int> rowCounts = listFromEnvironment("VARNEL_BENCH_MENU_ROWS", {100, 500, 1000, 2000});
        const int rounds = listFromEnvironment("VARNEL_BENCH_MENU_ROUNDS", {5}).constFirst();
        const QPoint at(100, 100);

        std::printf("\nfont change while open\n%6s | %9s %11s %8s\n", "rows", "QMenu ms", "QOrbilist ms",
                    "ratio");
        std::fflush(stdout);
        for (int rows : rowCounts) {
            std::vector<double> qmenu;
            std::vector<double> ours;
            {
                QMenu menu;
                bench::addCommands(menu, rows);
                PaintCounter counter;
                menu.installEventFilter(&counter);
                menu.popup(at);
                timeFontChanges(&menu, counter, rounds, qmenu);
                menu.close();
            }
            {
                QOrbilist menu;
                const auto actions = bench::addCommands(menu, rows);
                PaintCounter counter;
                menu.findChild<MenuActionListWidget *>()->viewport()->installEventFilter(&counter);
                menu.show(at);
                timeFontChanges(&menu, counter, rounds, ours);
                menu.close();
            }
            const double q = medianMs(qmenu);
            const double o = medianMs(ours);
            std::printf("%6d | %9.1f %11.1f %7.1fx\n", rows, q, o, o / q);
            std::fflush(stdout);
        }
    }
};

QTEST_MAIN(BenchOrbilist)
#include "bench_orbilist.moc"
