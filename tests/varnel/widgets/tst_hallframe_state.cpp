// A host keeps its layout across sessions as it does with Qt's main window:
// saveState() when the window closes, restoreState() in a new window built the
// same way. The docks come back shown or hidden and at the sizes they were left
// at, as a QMainWindow's do, and the panel buttons follow what is shown.

#include "testlimits.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/hallframe.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>

using namespace varnel;
using Area = QHallframe::Area;

namespace {

enum DockIndex { LeftDock, RightDock, BottomDock };

struct PanelSpec
{
    Area area;
    const char *name;
};

// The first panel of each group is the group's current page in a new window.
constexpr PanelSpec panelSpecs[] = {
    {Area::Left, "files"},     {Area::Left, "search"},          {Area::Right, "outline"},
    {Area::BottomLeft, "log"}, {Area::BottomRight, "terminal"},
};

int dockOf(const QString &panel)
{
    for (const PanelSpec &spec : panelSpecs) {
        if (panel == QLatin1String(spec.name)) {
            switch (spec.area) {
            case Area::Left:
                return LeftDock;
            case Area::Right:
                return RightDock;
            default:
                return BottomDock;
            }
        }
    }
    return -1;
}

// The sizes a user drags the docks to, across the window.
constexpr int userSizes[] = {320, 260, 180};

Qt::Orientation axisOf(int dock)
{
    return dock == BottomDock ? Qt::Vertical : Qt::Horizontal;
}

int extent(const QDockWidget *dock, int index)
{
    return index == BottomDock ? dock->height() : dock->width();
}

// A host's window with a panel or two in every group.
struct Host
{
    QHallframe window;
    QHash<QString, QWidget *> panels;

    Host()
    {
        window.setCentralWidget(new QLabel(QStringLiteral("editor")));
        for (const PanelSpec &spec : panelSpecs) {
            auto *panel = new QLabel(QLatin1String(spec.name));
            panel->setObjectName(QLatin1String(spec.name));
            panels.insert(panel->objectName(), panel);
            window.addDockWidget(spec.area, panel);
        }
        window.resize(900, 700);
    }

    QDockWidget *dock(int index) const
    {
        return std::array {window._leftDock, window._rightDock, window._bottomDock}[index];
    }

    // "name" shows the panel, "-name" hides it.
    void apply(const QStringList &ops)
    {
        for (const QString &op : ops) {
            if (op.startsWith(QLatin1Char('-')))
                window.hideDockWidget(panels.value(op.mid(1)));
            else
                window.showDockWidget(panels.value(op));
        }
    }

    QStringList checked() const
    {
        QStringList names;
        for (const PanelSpec &spec : panelSpecs) {
            const QString name = QLatin1String(spec.name);
            if (window._widgetButtons.value(panels.value(name))->isChecked())
                names << name;
        }
        return names;
    }

    // The panels that show while the window does.
    QStringList shown() const
    {
        QStringList names;
        for (const PanelSpec &spec : panelSpecs) {
            const QString name = QLatin1String(spec.name);
            if (panels.value(name)->isVisibleTo(&window))
                names << name;
        }
        return names;
    }
};

// The same docks in Qt's own main window.
struct Reference
{
    QMainWindow window;
    std::array<QDockWidget *, 3> docks {};

    Reference()
    {
        window.setCentralWidget(new QLabel(QStringLiteral("editor")));
        const std::pair<const char *, Qt::DockWidgetArea> specs[] = {
            {"left", Qt::LeftDockWidgetArea},
            {"right", Qt::RightDockWidgetArea},
            {"bottom", Qt::BottomDockWidgetArea},
        };
        for (int i = 0; i < 3; ++i) {
            docks[i] = new QDockWidget(&window);
            docks[i]->setObjectName(QLatin1String(specs[i].first));
            docks[i]->setWidget(new QLabel(QLatin1String(specs[i].first)));
            window.addDockWidget(specs[i].second, docks[i]);
            docks[i]->hide();
        }
        window.resize(900, 700);
    }

    QDockWidget *dock(int index) const { return docks[index]; }

    void apply(const QStringList &ops)
    {
        for (const QString &op : ops) {
            const bool hide = op.startsWith(QLatin1Char('-'));
            docks[dockOf(hide ? op.mid(1) : op)]->setVisible(!hide);
        }
    }
};

QList<int> docksOf(const QStringList &panels)
{
    QList<int> docks;
    for (const QString &panel : panels) {
        const int dock = dockOf(panel);
        if (!docks.contains(dock))
            docks << dock;
    }
    return docks;
}

bool showAndWait(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window, testlimits::waitMs);
}

// The user's session: the panels of `shown` opened, their docks dragged to the
// users' sizes, the state saved at the end. The sizes as saved go to `sizes`.
template<typename Window> QByteArray session(const QStringList &shown, std::array<int, 3> &sizes)
{
    Window w;
    if (!showAndWait(&w.window))
        return {};
    w.apply(shown);
    const QList<int> docks = docksOf(shown);
    for (int dock : docks)
        w.window.resizeDocks({w.dock(dock)}, {userSizes[dock]}, axisOf(dock));
    // Laid out as it would be by the time the user closes it.
    const bool laidOut = testlimits::runUntil([&] {
        return std::all_of(docks.cbegin(), docks.cend(),
                           [&](int dock) { return extent(w.dock(dock), dock) == userSizes[dock]; });
    });
    if (!laidOut)
        qWarning("the docks never took the users' sizes");
    for (int dock : docks)
        sizes[dock] = extent(w.dock(dock), dock);
    return w.window.saveState();
}

} // namespace

class TestHallframeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The offscreen platform's notes on itself aside, Qt has nothing to report.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support)")));
    }

    void restoreState_bringsBackTheDocks_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("restoreShown");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        const struct
        {
            const char *name;
            QStringList saved;
            QStringList before;
            QStringList expected;
        } rows[] = {
            {"left", {"files"}, none, {"files"}},
            {"right", {"outline"}, none, {"outline"}},
            {"bottom, both halves", {"log", "terminal"}, none, {"log", "terminal"}},
            {"left, right and bottom",
             {"files", "outline", "log", "terminal"},
             none,
             {"files", "outline", "log", "terminal"}},
            // Which halves of the bottom dock were open is not part of Qt's state: the
            // dock comes back as it shows, both halves open in a new window.
            {"bottom, left half", {"log"}, none, {"log", "terminal"}},
            {"all hidden over shown ones", none, {"search", "outline", "terminal"}, none},
            {"left over right", {"files"}, {"outline"}, {"files"}},
            {"all over the same",
             {"files", "outline", "log", "terminal"},
             {"files", "outline", "log", "terminal"},
             {"files", "outline", "log", "terminal"}},
            // The page that the stack shows is the window's, not the state's.
            {"left over another current page", {"files"}, {"search", "-search"}, {"search"}},
            {"bottom over its right half closed",
             {"log", "terminal"},
             {"log", "terminal", "-terminal", "-log"},
             {"log"}},
        };
        for (const auto &row : rows) {
            QTest::addRow("%s, restored before show", row.name)
                << row.saved << row.before << false << row.expected;
            QTest::addRow("%s, restored when shown", row.name)
                << row.saved << row.before << true << row.expected;
        }
    }

    void restoreState_bringsBackTheDocks()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, before);
        QFETCH(bool, restoreShown);
        QFETCH(QStringList, expected);

        std::array<int, 3> savedSizes {};
        const QByteArray state = session<Host>(saved, savedSizes);
        std::array<int, 3> referenceSizes {};
        const QByteArray referenceState = session<Reference>(saved, referenceSizes);
        QVERIFY(!state.isEmpty());
        QVERIFY(!referenceState.isEmpty());

        Host host;
        Reference reference;
        if (restoreShown) {
            QVERIFY(showAndWait(&host.window));
            QVERIFY(showAndWait(&reference.window));
        }
        host.apply(before);
        reference.apply(before);
        QVERIFY(host.window.restoreState(state));
        QVERIFY(reference.window.restoreState(referenceState));

        // The buttons follow at once, whether or not the window shows yet.
        QCOMPARE(host.checked(), expected);
        QCOMPARE(host.shown(), expected);
        for (int dock : {LeftDock, RightDock, BottomDock})
            QCOMPARE(host.dock(dock)->isHidden(), reference.dock(dock)->isHidden());

        if (!restoreShown) {
            QVERIFY(showAndWait(&host.window));
            QVERIFY(showAndWait(&reference.window));
        }
        for (int dock : docksOf(expected)) {
            // The size Qt gives a restored dock here, in its own main window.
            QTRY_COMPARE_WITH_TIMEOUT(extent(reference.dock(dock), dock), referenceSizes[dock],
                                      testlimits::waitMs);
            QCOMPARE(savedSizes[dock], referenceSizes[dock]);
            QTRY_COMPARE_WITH_TIMEOUT(extent(host.dock(dock), dock), savedSizes[dock], testlimits::waitMs);
        }
        QCOMPARE(host.checked(), expected);
        QCOMPARE(host.shown(), expected);
    }

    void restoreState_docksAreNamed()
    {
        QHallframe window;
        QStringList names;
        for (const QDockWidget *dock : {window._leftDock, window._rightDock, window._bottomDock})
            names << dock->objectName();
        QCOMPARE(names, QStringList({"left-dock", "right-dock", "bottom-dock"}));
    }
};

QTEST_MAIN(TestHallframeState)
#include "tst_hallframe_state.moc"
