// Hosts that fill widgets with thousands of entries, each beside the Qt class doing
// the same in the same run, for N entries:
//   fill             addAction N times (the actions exist beforehand)
//   fill, sections   a section every 50 actions: addSection, then its actions with
//                    addAction(action, section); QMenu: addSection, addAction
//   sections first   every section first, then the actions into them in order (each
//                    lands in front of the next section); QMenu: insertAction in
//                    front of the next section's separator
//   addMenu          N / 10 sub-menus of 10 actions, built and filled beforehand, added
//   build + addMenu  the same, building and filling the sub-menus timed too
//   delete, in order / delete, random
//                    the N actions of a filled menu deleted one by one
//   open combo list  a combo box of N items: showPopup until the list is shown, then
//                    hidePopup (QDropchoiceEx against QComboBox)
//   items after opening
//                    the same combo box, its list opened and closed once: N / 8 items
//                    added at the end, then N / 8 removed at the front, one by one
// Every figure is the median of interleaved rounds; the growth is the exponent from
// 2,000 to 8,000 entries (time ratio over log 4).
//
// Switches (environment):
//   VARNEL_BENCH_ENTRIES         comma separated entry counts (default 1000,2000,4000,8000)
//   VARNEL_BENCH_ENTRIES_ROUNDS  rounds (default 3)
//   VARNEL_BENCH_ENTRIES_CASES   case names to run, separated by ';' (default all)
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_entries

#include "varnel/gui/action.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/orbilist.h"

#include "bench_support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

using bench::listFromEnvironment;
using namespace varnel;

namespace {

constexpr int SECTION_EVERY = 50;
constexpr int SUBMENU_SIZE = 10;

bool caseWanted(const char *name)
{
    const QByteArray value = qgetenv("VARNEL_BENCH_ENTRIES_CASES");
    if (value.isEmpty())
        return true;
    for (const QByteArray &part : value.split(';')) {
        if (part.trimmed() == name)
            return true;
    }
    return false;
}

double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] / 1e6;
}

QString textFor(int i)
{
    return QStringLiteral("Recent file number %1").arg(i);
}

QString sectionFor(int i)
{
    return QStringLiteral("section %1").arg(i / SECTION_EVERY);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The actions a host made beforehand; both menus get the library's action.
std::vector<std::unique_ptr<varnel::QAction>> makeActions(int n)
{
    std::vector<std::unique_ptr<varnel::QAction>> actions;
    actions.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        actions.push_back(std::make_unique<varnel::QAction>(textFor(i)));
    return actions;
}

double nsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed());
}

// ---------------------------------------------------------------------------------------------
// The cases: each returns the time of what it measures, in nanoseconds.

double fillQMenu(int n, bool sections)
{
    auto actions = makeActions(n);
    QMenu menu;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        if (sections && i % SECTION_EVERY == 0)
            menu.addSection(sectionFor(i));
        menu.addAction(actions[size_t(i)].get());
    }
    const double ns = nsSince(timer);
    // The menu goes first, so that it does not follow each action's deletion.
    menu.clear();
    return ns;
}

double fillOrbilist(int n, bool sections)
{
    auto actions = makeActions(n);
    QOrbilist menu;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        if (!sections) {
            menu.addAction(actions[size_t(i)].get());
            continue;
        }
        const QString section = sectionFor(i);
        if (i % SECTION_EVERY == 0)
            menu.addSection(section);
        menu.addAction(actions[size_t(i)].get(), section);
    }
    const double ns = nsSince(timer);
    menu.clear();
    return ns;
}

double sectionsFirstQMenu(int n)
{
    auto actions = makeActions(n);
    QMenu menu;
    QElapsedTimer timer;
    timer.start();
    QList<::QAction *> separators;
    for (int i = 0; i < n; i += SECTION_EVERY)
        separators.append(menu.addSection(sectionFor(i)));
    for (int i = 0; i < n; ++i) {
        const qsizetype next = i / SECTION_EVERY + 1;
        menu.insertAction(next < separators.size() ? separators.at(next) : nullptr, actions[size_t(i)].get());
    }
    const double ns = nsSince(timer);
    menu.clear();
    return ns;
}

double sectionsFirstOrbilist(int n)
{
    auto actions = makeActions(n);
    QOrbilist menu;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; i += SECTION_EVERY)
        menu.addSection(sectionFor(i));
    for (int i = 0; i < n; ++i)
        menu.addAction(actions[size_t(i)].get(), sectionFor(i));
    const double ns = nsSince(timer);
    menu.clear();
    return ns;
}

// N / 10 sub-menus of 10 actions each. With `timeBuilding`, what is timed is building
// and filling the sub-menus as well as adding them; otherwise the addMenu calls alone.
template<typename Menu> double addMenus(int n, bool timeBuilding)
{
    const int menus = n / SUBMENU_SIZE;
    auto actions = makeActions(menus * SUBMENU_SIZE);
    std::vector<std::unique_ptr<Menu>> subMenus;
    subMenus.reserve(size_t(menus));
    Menu menu;
    QElapsedTimer timer;
    const auto build = [&] {
        for (int m = 0; m < menus; ++m) {
            subMenus.push_back(std::make_unique<Menu>(QStringLiteral("Folder %1").arg(m)));
            for (int i = 0; i < SUBMENU_SIZE; ++i)
                subMenus.back()->addAction(actions[size_t(m * SUBMENU_SIZE + i)].get());
        }
    };
    if (timeBuilding)
        timer.start();
    build();
    if (!timeBuilding)
        timer.start();
    for (auto &sub : subMenus)
        menu.addMenu(sub.get());
    const double ns = nsSince(timer);
    menu.clear();
    for (auto &sub : subMenus)
        sub->clear();
    return ns;
}

std::vector<int> deletionOrder(int n, bool random)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    if (random)
        std::shuffle(order.begin(), order.end(), std::mt19937(88));
    return order;
}

template<typename Menu> double deleteActions(int n, bool random)
{
    auto actions = makeActions(n);
    Menu menu;
    for (auto &action : actions)
        menu.addAction(action.get());
    const std::vector<int> order = deletionOrder(n, random);
    QElapsedTimer timer;
    timer.start();
    for (int i : order)
        actions[size_t(i)].reset();
    return nsSince(timer);
}

// One opening of the combo box's list: showPopup until it is shown, then hidePopup.
template<typename Combo> double openComboList(Combo &combo, const std::function<QWidget *()> &popup)
{
    QElapsedTimer timer;
    timer.start();
    combo.showPopup();
    while (!popup() || !popup()->isVisible()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (timer.elapsed() > 600000) {
            qWarning("the list did not show");
            break;
        }
    }
    const double ns = nsSince(timer);
    combo.hidePopup();
    if (QWidget *shown = popup(); shown && shown->isVisible())
        shown->close(); // the rounded menu closes itself; hidePopup is Qt's
    settle();
    return ns;
}

QStringList comboItems(int n)
{
    QStringList items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items.append(QStringLiteral("Symbol_%1").arg(i));
    return items;
}

// Two openings a round: Qt's combo makes its list at the first, the rounded one
// deletes the previous menu at every later one.
void openQComboBox(int n, std::vector<double> &times)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(20, 30, 160, 26);
    combo->addItems(comboItems(n));
    window.show();
    settle();
    for (int opening = 0; opening < 2; ++opening)
        times.push_back(openComboList(*combo, [combo] { return combo->view()->window(); }));
}

void openDropchoice(int n, std::vector<double> &times)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *combo = new QDropchoiceEx(&window);
    combo->setGeometry(20, 30, 160, 26);
    combo->addItems(comboItems(n));
    window.show();
    settle();
    for (int opening = 0; opening < 2; ++opening)
        times.push_back(openComboList(*combo, [combo]() -> QWidget * { return combo->popupMenu(); }));
}

// The host changes the items of a combo box whose list was opened before.
template<typename Combo> double changeItemsAfterOpening(int n, const std::function<QWidget *(Combo *)> &popup)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *combo = new Combo(&window);
    combo->setGeometry(20, 30, 160, 26);
    combo->addItems(comboItems(n));
    window.show();
    settle();
    openComboList(*combo, [combo, &popup] { return popup(combo); });
    const QStringList added = comboItems(n / 8);
    QElapsedTimer timer;
    timer.start();
    for (const QString &item : added)
        combo->addItem(item);
    for (int i = 0; i < added.size(); ++i)
        combo->removeItem(0);
    return nsSince(timer);
}

// ---------------------------------------------------------------------------------------------

struct Case
{
    const char *name;
    const char *qtClass;
    std::function<void(int, std::vector<double> &)> qt;
    std::function<void(int, std::vector<double> &)> ours;
};

std::function<void(int, std::vector<double> &)> once(std::function<double(int)> run)
{
    return [run](int n, std::vector<double> &times) { times.push_back(run(n)); };
}

double growth(const std::map<int, double> &ms, int from, int to)
{
    const auto a = ms.find(from);
    const auto b = ms.find(to);
    if (a == ms.end() || b == ms.end() || a->second <= 0 || b->second <= 0)
        return std::nan("");
    return std::log(b->second / a->second) / std::log(double(to) / double(from));
}

} // namespace

class BenchEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { bench::silenceGrabWarnings(); }

    void entries()
    {
        const QList<int> counts = listFromEnvironment("VARNEL_BENCH_ENTRIES", {1000, 2000, 4000, 8000});
        const int rounds = listFromEnvironment("VARNEL_BENCH_ENTRIES_ROUNDS", {3}).constFirst();

        const QList<Case> cases = {
            {"fill", "QMenu", once([](int n) { return fillQMenu(n, false); }),
             once([](int n) { return fillOrbilist(n, false); })},
            {"fill, sections", "QMenu", once([](int n) { return fillQMenu(n, true); }),
             once([](int n) { return fillOrbilist(n, true); })},
            {"sections first", "QMenu", once(sectionsFirstQMenu), once(sectionsFirstOrbilist)},
            {"addMenu", "QMenu", once([](int n) { return addMenus<QMenu>(n, false); }),
             once([](int n) { return addMenus<QOrbilist>(n, false); })},
            {"build + addMenu", "QMenu", once([](int n) { return addMenus<QMenu>(n, true); }),
             once([](int n) { return addMenus<QOrbilist>(n, true); })},
            {"delete, in order", "QMenu", once([](int n) { return deleteActions<QMenu>(n, false); }),
             once([](int n) { return deleteActions<QOrbilist>(n, false); })},
            {"delete, random", "QMenu", once([](int n) { return deleteActions<QMenu>(n, true); }),
             once([](int n) { return deleteActions<QOrbilist>(n, true); })},
            {"open combo list", "QComboBox", openQComboBox, openDropchoice},
            {"items after opening", "QComboBox", once([](int n) {
                 return changeItemsAfterOpening<QComboBox>(
                     n, [](QComboBox *combo) -> QWidget * { return combo->view()->window(); });
             }),
             once([](int n) {
                 return changeItemsAfterOpening<QDropchoiceEx>(
                     n, [](QDropchoiceEx *combo) -> QWidget * { return combo->popupMenu(); });
             })},
        };

        // Fonts, style, icons and the pop-up machinery are loaded untimed first.
        for (const Case &c : cases) {
            std::vector<double> warm;
            c.qt(100, warm);
            c.ours(100, warm);
        }

        std::printf("%-19s %6s | %10s %10s %8s\n", "case", "N", "Qt ms", "varnel ms", "ratio");
        std::fflush(stdout);
        for (const Case &c : cases) {
            if (!caseWanted(c.name))
                continue;
            std::map<int, double> qtMs;
            std::map<int, double> ourMs;
            for (int n : counts) {
                std::vector<double> qt;
                std::vector<double> ours;
                for (int round = 0; round < rounds; ++round) {
                    c.qt(n, qt);
                    settle();
                    c.ours(n, ours);
                    settle();
                }
                qtMs[n] = medianMs(qt);
                ourMs[n] = medianMs(ours);
                std::printf("%-19s %6d | %10.1f %10.1f %7.1fx   (Qt: %s)\n", c.name, n, qtMs[n], ourMs[n],
                            ourMs[n] / qtMs[n], c.qtClass);
                std::fflush(stdout);
            }
            std::printf("%-19s growth 2000->8000: Qt N^%.2f, varnel N^%.2f\n", c.name,
                        growth(qtMs, 2000, 8000), growth(ourMs, 2000, 8000));
            std::fflush(stdout);
        }
    }
};

QTEST_MAIN(BenchEntries)
#include "bench_entries.moc"
