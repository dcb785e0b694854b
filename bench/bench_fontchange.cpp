// An application font change, as a desktop hands one to a running application, beside
// Qt's own widgets in one run. The font goes from one point size to the other and
// back (QApplication::setFont), alternately; every figure is the median of
// interleaved rounds for one direction of the change, in milliseconds: on the clock, and of processor time of
// the GUI thread, which a busy machine changes less. Qt's raster engine hands long lines and large fills
// (QTabWidget's frame) to its thread pool: that share is on the clock only, and on a busy machine the clock
// also holds the waits for the pool.
//
//  - editorsInTabs: a shown QFolimark of 20 code editors, the first holding a 1 MB
//    Python file with a PythonGlossmark bound (highlighted before timing), the others
//    60 rows of it each; beside it a shown QTabWidget of 20 QPlainTextEdit with the
//    same texts. Timed from the call until the posted events have been handled, the
//    highlighter is idle and a round brings no further paint (at least one paint).
//    Once with the large file's tab current, once with a short one's. Each side is
//    alone while it is timed: Qt posts the change to every window, so a window
//    beside it would add its own work.
//  - menu: a QOrbilist of 2,000 actions with shortcuts beside a QMenu with the same,
//    built and shown once at one size, closed; after the change to the other, timed
//    from the showing until its rows have painted once (as bench_orbilist), then
//    shown again at the same size, timed the same way. Each round both ways.
//
// Switches (environment):
//   VARNEL_BENCH_FONT_SIZES    the two point sizes, comma separated (default: the
//                              application's and 5 more)
//   VARNEL_BENCH_FONT_ROUNDS   rounds (default 4); each builds every side afresh
//   VARNEL_BENCH_FONT_CHANGES  font changes timed per round in editorsInTabs (default 6)
//   VARNEL_BENCH_MENU_ROWS     actions of the menus (default 2000)
//   VARNEL_BENCH_INPUTS        folder of the inputs (default: beside the binary)
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_fontchange

#include "bench_support.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

using bench::listFromEnvironment;
using bench::PaintCounter;
using namespace varnel;

namespace {

constexpr int kTabs = 20;
constexpr int kShortRows = 60;
constexpr qint64 kGiveUpMs = 60000;

// The processor time of the calling thread, in milliseconds.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds on the clock and of the GUI thread's processor time, from start().
class Stopwatch
{
public:
    void start()
    {
        _clock.start();
        _thread = threadMs();
    }
    qint64 elapsed() const { return _clock.elapsed(); }
    void stopInto(std::vector<double> &wall, std::vector<double> &thread) const
    {
        wall.push_back(double(_clock.nsecsElapsed()) / 1e6);
        thread.push_back(threadMs() - _thread);
    }

private:
    QElapsedTimer _clock;
    double _thread = 0;
};

// The timings of one side.
struct Times
{
    std::vector<double> wall;
    std::vector<double> thread;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printHeader(const char *label, const char *qt, const char *ours)
{
    std::printf("%-28s | %-29s | %s\n", "", "clock ms", "GUI thread ms");
    std::printf("%-28s | %10s %10s %7s | %10s %10s %7s\n", label, qt, ours, "ratio", qt, ours, "ratio");
}

void printRow(const QString &label, const Times &qt, const Times &ours)
{
    const double qw = median(qt.wall), ow = median(ours.wall);
    const double qc = median(qt.thread), oc = median(ours.thread);
    std::printf("%-28s | %10.1f %10.1f %6.1fx | %10.1f %10.1f %6.1fx\n", qPrintable(label), qw, ow, ow / qw,
                qc, oc, oc / qc);
    std::fflush(stdout);
}

QString inputPath()
{
    QString dir = qEnvironmentVariable("VARNEL_BENCH_INPUTS");
    if (dir.isEmpty())
        dir = QStringLiteral(VARNEL_BENCH_INPUT_DIR);
    return QDir(dir).filePath(QStringLiteral("stdlib_1mb.py"));
}

// The texts of the tabs: the whole file first, then rows of it from further on.
QStringList tabTexts()
{
    QFile file(inputPath());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    const QString large = QString::fromUtf8(file.readAll());
    QStringList texts {large};
    for (int i = 1; i < kTabs; ++i)
        texts.append(large.section(u'\n', 400 * i, 400 * i + kShortRows - 1));
    return texts;
}

// Counts every paint in the application, to tell when the windows are done.
PaintCounter &paints()
{
    static PaintCounter counter;
    return counter;
}

// Handles posted events and timers until busy() is false and a round brings no
// paint, at least one paint after `before`.
void settle(const Stopwatch &clock, int before, const std::function<bool()> &busy = {})
{
    while (true) {
        const int seen = paints().paints;
        const bool idle = !busy || !busy();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (idle && paints().paints == seen && seen > before)
            break;
        if (clock.elapsed() > kGiveUpMs) {
            qWarning("no paint or no end after a font change");
            break;
        }
    }
}

void changeFont(const QFont &font, const std::function<bool()> &busy, Times *times = nullptr)
{
    Stopwatch clock;
    const int before = paints().paints;
    clock.start();
    QApplication::setFont(font);
    settle(clock, before, busy);
    if (times)
        clock.stopInto(times->wall, times->thread);
}

// --- editorsInTabs ---

// Either side: a shown tab widget with its editors and, on ours, the highlighter of
// the first, deleted before them as a host's member declared after them is.
struct Window
{
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<PythonGlossmark> glossmark;

    bool busy() const { return glossmark && glossmark->isRunning(); }
};

template<typename TabWidget, typename Editor> Window buildWindow(const QStringList &texts, int current)
{
    auto tabs = std::make_unique<TabWidget>();
    for (int i = 0; i < texts.size(); ++i) {
        auto *editor = new Editor;
        editor->setPlainText(texts[i]);
        tabs->addTab(editor, QStringLiteral("file_%1.py").arg(i));
    }
    Window window;
    if constexpr (std::is_same_v<Editor, QScrivane>) {
        auto *large = static_cast<QScrivane *>(tabs->widget(0));
        window.glossmark = std::make_unique<PythonGlossmark>(Q_CODE_LIGHT);
        large->document()->setGlossmark(window.glossmark.get());
        window.glossmark->setDocument(large->document());
        window.glossmark->rehighlight();
    }
    tabs->setCurrentIndex(current);
    tabs->resize(1000, 800);
    tabs->show();
    if (!QTest::qWaitForWindowExposed(tabs.get()))
        qWarning("the window was not exposed");
    window.widget = std::move(tabs);
    return window;
}

// Builds the window, lets it settle at fonts[0], then times `changes` font changes
// alternately to the other size and back, each into times[index of its font].
void timeChanges(const std::function<Window()> &build, const QFont fonts[2], int changes, Times times[2])
{
    QApplication::setFont(fonts[0]);
    {
        const Window window = build();
        const auto busy = [&window] { return window.busy(); };
        Stopwatch untimed;
        untimed.start();
        settle(untimed, -1, busy);
        // One change there and back untimed: glyphs of both sizes are cached.
        changeFont(fonts[1], busy);
        changeFont(fonts[0], busy);
        for (int i = 0; i < changes; ++i)
            changeFont(fonts[(i + 1) % 2], busy, &times[(i + 1) % 2]);
        QApplication::setFont(fonts[0]);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- menu ---

// Runs `show`, then the event loop until `counter` has seen a paint; adds the time
// to `times` where given.
void timeUntilPainted(PaintCounter &counter, Times *times, const std::function<void()> &show)
{
    Stopwatch clock;
    const int before = counter.paints;
    clock.start();
    show();
    while (counter.paints == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (clock.elapsed() > kGiveUpMs) {
            qWarning("the menu did not paint");
            break;
        }
    }
    if (times)
        clock.stopInto(times->wall, times->thread);
}

void settleMenu()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct MenuTimes
{
    // By the index of the font changed to.
    Times afterChange[2];
    Times again[2];
};

// Shows the menu once at fonts[1 - to], changes the font to fonts[to], then times two
// showings. Through the menu's own type: the rounded menu's popup() hides QMenu's.
template<typename Menu>
void timeMenu(Menu &menu, QWidget *painted, const QFont fonts[2], int to, MenuTimes &times)
{
    PaintCounter counter;
    painted->installEventFilter(&counter);
    const QPoint at(100, 100);
    timeUntilPainted(counter, nullptr, [&] { menu.popup(at); });
    menu.close();
    settleMenu();
    QApplication::setFont(fonts[to]);
    QCoreApplication::sendPostedEvents();
    settleMenu();
    timeUntilPainted(counter, &times.afterChange[to], [&] { menu.popup(at); });
    menu.close();
    settleMenu();
    timeUntilPainted(counter, &times.again[to], [&] { menu.popup(at); });
    menu.close();
    settleMenu();
}

void timeQMenu(int rows, const QFont fonts[2], int to, MenuTimes &times)
{
    QApplication::setFont(fonts[1 - to]);
    QMenu menu;
    bench::addCommands(menu, rows);
    timeMenu(menu, &menu, fonts, to, times);
}

void timeOrbilist(int rows, const QFont fonts[2], int to, MenuTimes &times)
{
    QApplication::setFont(fonts[1 - to]);
    QOrbilist menu;
    const auto actions = bench::addCommands(menu, rows);
    auto *list = menu.findChild<MenuActionListWidget *>();
    if (!list)
        qFatal("the menu has no list");
    timeMenu(menu, list->viewport(), fonts, to, times);
}

} // namespace

class BenchFontChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        bench::silenceGrabWarnings();
        qApp->installEventFilter(&paints());
        if (!QFile::exists(inputPath())) {
            const int status = QProcess::execute(
                QStringLiteral("python3"),
                {QStringLiteral(VARNEL_BENCH_INPUT_SCRIPT), QFileInfo(inputPath()).path()});
            QCOMPARE(status, 0);
        }
        const QFont base = QApplication::font();
        const int size = base.pointSize() > 0 ? base.pointSize() : 9;
        const QList<int> sizes = listFromEnvironment("VARNEL_BENCH_FONT_SIZES", {size, size + 5});
        if (sizes.size() != 2)
            qFatal("VARNEL_BENCH_FONT_SIZES takes two point sizes");
        for (int i = 0; i < 2; ++i) {
            _fonts[i] = base;
            _fonts[i].setPointSize(sizes[i]);
            _to[i] = QStringLiteral("to %1 pt").arg(sizes[i]);
        }
        _rounds = listFromEnvironment("VARNEL_BENCH_FONT_ROUNDS", {4}).constFirst();
        std::printf("font %s, %d <-> %d pt; medians of %d rounds\n", qPrintable(base.family()), sizes[0],
                    sizes[1], _rounds);
        std::fflush(stdout);
    }

    void editorsInTabs()
    {
        const int changes = listFromEnvironment("VARNEL_BENCH_FONT_CHANGES", {6}).constFirst();
        const QStringList texts = tabTexts();
        std::printf("\neditorsInTabs: %d tabs, one of %lld rows; %d font changes a round\n", kTabs,
                    qlonglong(texts.constFirst().count(u'\n') + 1), changes);
        printHeader("tab in view", "QTabWidget", "QFolimark");
        for (const int current : {0, 1}) {
            Times qt[2];
            Times ours[2];
            for (int round = 0; round < _rounds; ++round) {
                timeChanges([&] { return buildWindow<QTabWidget, QPlainTextEdit>(texts, current); }, _fonts,
                            changes, qt);
                timeChanges([&] { return buildWindow<QFolimark, QScrivane>(texts, current); }, _fonts,
                            changes, ours);
            }
            const QString tab
                = current == 0 ? QStringLiteral("the 1 MB file, ") : QStringLiteral("a short one, ");
            for (const int to : {1, 0})
                printRow(tab + _to[to], qt[to], ours[to]);
        }
    }

    void menu()
    {
        const int rows = listFromEnvironment("VARNEL_BENCH_MENU_ROWS", {2000}).constFirst();
        // One untimed showing of each first: fonts, style and icons are loaded.
        {
            MenuTimes warm;
            timeQMenu(10, _fonts, 1, warm);
            timeOrbilist(10, _fonts, 1, warm);
        }
        MenuTimes qmenu;
        MenuTimes ours;
        for (int round = 0; round < _rounds; ++round) {
            for (const int to : {1, 0}) {
                timeQMenu(rows, _fonts, to, qmenu);
                timeOrbilist(rows, _fonts, to, ours);
            }
        }
        std::printf("\nmenu: %d actions with shortcuts, shown until painted\n", rows);
        printHeader("showing", "QMenu", "QOrbilist");
        for (const int to : {1, 0}) {
            printRow(QStringLiteral("first after change ") + _to[to], qmenu.afterChange[to],
                     ours.afterChange[to]);
            printRow(QStringLiteral("  again, same font"), qmenu.again[to], ours.again[to]);
        }
    }

private:
    QFont _fonts[2];
    QString _to[2];
    int _rounds = 4;
};

QTEST_MAIN(BenchFontChange)
#include "bench_fontchange.moc"
