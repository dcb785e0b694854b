/*
 * Checks where a code editor's layout manager places its panels, how the viewport margins follow
 * them and what triggers a new layout pass. Panels with fixed size hints are attached to a bare
 * editor, so the expected rectangles can be worked out by hand, and a log shared by the panels
 * shows which were asked to reposition or repaint. Adding a panel makes the manager react to its
 * show, hide and size hint changes; removing it or destroying the manager ends that. Checks of
 * placed rectangles come after the editor is shown, because an earlier pass sets only the margins.
 */
#include "testlimits.h"
#include "varnel/widgets/scrivane/panelslayoutmanager.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrollbar.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

// A panel of a fixed size that logs what the manager asks of it. A child widget at
// y = 50 shows whether the panel was scrolled: scroll() moves children.
class TestPanel : public QCodePanel
{
public:
    TestPanel(QScrivane *editor, QString name, QSize hint, QStringList *log)
        : QCodePanel(editor)
        , name(std::move(name))
        , hint(hint)
        , log(log)
    {
        marker = new QWidget(this);
        marker->setGeometry(0, 50, 1, 1);
    }

    QSize sizeHint() const override { return hint; }
    void adjustPosition() override { log->append(name + QStringLiteral(".adjustPosition")); }
    using QCodePanel::update;
    void update(const std::optional<QRect> &rect, int dy) override
    {
        // The call is noted and the hook run before the base class acts, so a hook sees the other
        // panels as they are at the moment the manager reaches this one.
        updates.append({rect, dy});
        log->append(name + QStringLiteral(".update"));
        if (onUpdate)
            onUpdate();
        QCodePanel::update(rect, dy);
    }
    // Distance the marker has moved from its starting point; negative means the content went up,
    // so a scroll by -15 reads as -15.
    int scrolled() const { return marker->y() - 50; }

    QString name;
    QSize hint;
    QStringList *log;
    QWidget *marker;
    // An empty optional stands for an update without a rectangle, which is kept distinct from an
    // empty rectangle.
    QList<std::pair<std::optional<QRect>, int>> updates;
    std::function<void()> onUpdate;
};

// Area, gravity and scrollability are constants of the class, so each combination is a type of its
// own. A lower gravity lies nearer the editor's edge: on the left, 99 is placed at x = 0 and 100
// after it.
template<QCodePanel::Area Where, int Gravity = 0, bool Scrollable = false> class Panel : public TestPanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("test-panel");
    static constexpr Area A_AREA = Where;
    static constexpr int A_AREA_GRAVITY = Gravity;
    static constexpr bool A_SCROLLABLE = Scrollable;
    using TestPanel::TestPanel;
};

using Area = QCodePanel::Area;

// An editor without extensions, frame or overlay scroll bars, so its geometry is
// plain numbers.
std::unique_ptr<QScrivane> makeEditor()
{
    auto editor = std::make_unique<QScrivane>(nullptr, PLAIN_TEXT_FEATURES, QList<QCodeExtensionProvider> {});
    editor->setFrameShape(QFrame::NoFrame);
    delete editor->_scrollDelegate.data();
    // With both bars off they take no room, so the viewport is the editor's size less the margins.
    // A test that wants bars switches them back on.
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return editor;
}

QList<QRect> geometries(const QList<TestPanel *> &panels)
{
    QList<QRect> result;
    for (TestPanel *panel : panels)
        result.append(panel->geometry());
    return result;
}

} // namespace

class TestPanelsLayoutManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_workedExample()
    {
        auto editor = makeEditor();
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        editor->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar { width: 12px; }"));
        editor->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar { height: 10px; }"));
        editor->resize(800, 600);
        QStringList log;
        auto *a = new Panel<Area::Left, 99>(editor.get(), "A", {16, 0}, &log);
        auto *b = new Panel<Area::Left, 100>(editor.get(), "B", {24, 0}, &log);
        auto *c = new Panel<Area::Right>(editor.get(), "C", {20, 0}, &log);
        auto *d = new Panel<Area::Top>(editor.get(), "D", {0, 30}, &log);
        auto *e = new Panel<Area::Bottom>(editor.get(), "E", {0, 25}, &log);
        PanelsLayoutManager *manager = editor->_panelsLayoutManager;
        // Added out of gravity order: the list is sorted.
        for (QCodePanel *panel : std::initializer_list<QCodePanel *> {b, a, c, d, e})
            manager->add(panel);
        // Sets in advance the margins that the pass should arrive at: left 16 + 24, top 30, right
        // 20, bottom 25. The viewport is then 800 - 12 - 40 - 20 = 728 wide and 600 - 10 - 30 - 25
        // = 535 high.
        editor->setViewportMargins(40, 30, 20, 25);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QCOMPARE(editor->viewport()->size(), QSize(728, 535));

        manager->layout();
        QCOMPARE(manager->leftAreaPanels(), (QList<QCodePanel *> {a, b}));
        // Side panels share the viewport's height, and the right one starts where the viewport
        // ends, at 40 + 728 = 768. Top and bottom panels span 788, the full width less the 12 of
        // the scroll bar, and the bottom one starts at 30 + 535 = 565.
        QCOMPARE(geometries({a, b, c, d, e}),
                 (QList<QRect> {{0, 30, 16, 535},
                                {16, 30, 24, 535},
                                {768, 30, 20, 535},
                                {0, 0, 788, 30},
                                {0, 565, 788, 25}}));
        QCOMPARE(editor->viewportMargins(), QMargins(40, 30, 20, 25));

        // A second right panel, farther from the edge: the pass that shows it places
        // it by the old margins, the nested pass of the margin change by the new.
        auto *f = new Panel<Area::Right, 5>(editor.get(), "F", {10, 0}, &log);
        f->hide();
        manager->add(f);
        f->show();
        // The right margin grows from 20 to 30 and narrows the viewport to 718, so the right area
        // now starts at 40 + 718 = 758.
        QCOMPARE(f->geometry(), QRect(758, 30, 10, 535));
        QCOMPARE(editor->viewportMargins(), QMargins(40, 30, 30, 25));

        // Hidden: neither placed nor counted; the panels behind it move to the edge.
        a->hide();
        // Only B is left on that side, so the margin shrinks from 40 to B's own 24.
        QCOMPARE(b->geometry().x(), 0);
        QCOMPARE(editor->viewportMargins().left(), 24);
    }

    void layout_topPanelShownLater()
    {
        auto editor = makeEditor();
        editor->resize(400, 300);
        QStringList log;
        auto *left = new Panel<Area::Left>(editor.get(), "L", {20, 0}, &log);
        auto *top = new Panel<Area::Top>(editor.get(), "T", {0, 40}, &log);
        top->hide();
        editor->_panelsLayoutManager->add(left);
        editor->_panelsLayoutManager->add(top);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QCOMPARE(left->geometry(), QRect(0, 0, 20, 300));
        top->show();
        QCOMPARE(top->geometry(), QRect(0, 0, 400, 40));
        // The top panel takes its 40 from the side panel as well: the left one moves down to y =
        // 40 and loses that much height, 300 - 40 = 260.
        QCOMPARE(left->geometry(), QRect(0, 40, 20, 260));
    }

    void layout_beforeShowingSetsMarginsOnly()
    {
        auto editor = makeEditor();
        editor->resize(400, 300);
        QStringList log;
        auto *left = new Panel<Area::Left>(editor.get(), "L", {20, 0}, &log);
        auto *right = new Panel<Area::Right>(editor.get(), "R", {15, 0}, &log);
        auto *hidden = new Panel<Area::Left, 3>(editor.get(), "H", {50, 0}, &log);
        // None of the three panels is on screen yet, but only this one was hidden explicitly. It
        // must not count, or the left margin would be 70 instead of 20.
        hidden->hide();
        const QRect before = left->geometry();
        for (QCodePanel *panel : std::initializer_list<QCodePanel *> {left, right, hidden})
            editor->_panelsLayoutManager->add(panel);
        editor->_panelsLayoutManager->layout();
        QCOMPARE(left->geometry(), before);
        QCOMPARE(editor->viewportMargins(), QMargins(20, 0, 15, 0));
    }

    void add_twiceListsOnceAndOnePassPerHintChange()
    {
        auto editor = makeEditor();
        QStringList log;
        auto *panel = new Panel<Area::Left>(editor.get(), "P", {20, 0}, &log);
        auto *same = new Panel<Area::Left>(editor.get(), "Q", {20, 0}, &log);
        auto *floating = new Panel<Area::Float>(editor.get(), "F", {0, 0}, &log);
        PanelsLayoutManager *manager = editor->_panelsLayoutManager;
        manager->add(panel);
        // The second add must neither list the panel twice nor connect to it twice; a double
        // connection would show below as two passes for one signal.
        manager->add(panel);
        manager->add(same);
        manager->add(floating);
        QCOMPARE(manager->leftAreaPanels(),
                 (QList<QCodePanel *> {panel, same})); // equal gravity: order of adding
        log.clear();
        Q_EMIT panel->sizeHintChanged();
        // A floating panel is told to adjust its position once in a pass, so its log entries count
        // the passes.
        QCOMPARE(log.count(QStringLiteral("F.adjustPosition")), 1);

        // Removing keeps the others' order and ends the panel's passes.
        manager->remove(new Panel<Area::Left>(editor.get(), "never", {1, 1}, &log));
        manager->remove(panel);
        QCOMPARE(manager->leftAreaPanels(), (QList<QCodePanel *> {same}));
        log.clear();
        Q_EMIT panel->sizeHintChanged();
        // Showing and hiding a removed panel must not start a pass either, so the manager has to
        // stop watching its events as well as its signal.
        panel->show();
        panel->hide();
        QVERIFY(log.isEmpty());
    }

    void showAndHide_runPassesForListedPanelsOnly()
    {
        auto editor = makeEditor();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QStringList log;
        auto *listed = new Panel<Area::Left>(editor.get(), "P", {20, 0}, &log);
        auto *other = new Panel<Area::Left>(editor.get(), "O", {20, 0}, &log);
        auto *floating = new Panel<Area::Float>(editor.get(), "F", {0, 0}, &log);
        floating->hide();
        editor->_panelsLayoutManager->add(listed);
        editor->_panelsLayoutManager->add(floating);
        log.clear();
        // This panel belongs to the same editor but was never added, so its show event is none of
        // the manager's business.
        other->show();
        QVERIFY(log.isEmpty());
        listed->show();
        // One pass (floaters placed, hidden ones too), then a repaint request.
        QVERIFY(log.contains(QStringLiteral("F.adjustPosition")));
        QCOMPARE(log.last(), QStringLiteral("F.update"));
        QVERIFY(listed->isVisible()); // the panel still received its Show

        log.clear();
        // Scrolled content only makes the floating panel reposition itself: the log must hold that
        // one entry, with no repaint request.
        Q_EMIT editor->contentScrolled(0, 5);
        QCOMPARE(log, QStringList {QStringLiteral("F.adjustPosition")});
    }

    void update_relaysToEveryPanelAfterScrolling()
    {
        auto editor = makeEditor();
        QStringList log;
        auto *top = new Panel<Area::Top, 0, true>(editor.get(), "T", {0, 10}, &log);
        auto *left = new Panel<Area::Left, 0, true>(editor.get(), "L", {10, 0}, &log);
        auto *still = new Panel<Area::Left, 1, false>(editor.get(), "S", {10, 0}, &log);
        auto *right = new Panel<Area::Right, 0, true>(editor.get(), "R", {10, 0}, &log);
        auto *floating = new Panel<Area::Float, 0, true>(editor.get(), "F", {0, 0}, &log);
        right->hide();
        const QList<TestPanel *> all {top, left, still, right, floating};
        for (TestPanel *panel : all)
            editor->_panelsLayoutManager->add(panel);
        PanelsLayoutManager *manager = editor->_panelsLayoutManager;
        editor->show(); // Qt scrolls the pixels of shown widgets only
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        for (TestPanel *panel : all)
            panel->updates.clear();

        // A rectangle of zero width is empty, so the whole request is dropped: no panel is told
        // and none is scrolled, despite the offset of -15.
        manager->update(QRect(0, 0, 0, 10), -15);
        for (TestPanel *panel : all)
            QVERIFY(panel->updates.isEmpty() && panel->scrolled() == 0);

        // Scrolled before any panel is told; only scrollable side panels.
        log.clear();
        // The top panel is told first, so checking the left one from inside this call proves that
        // the scrolling was finished before any panel heard of the update.
        top->onUpdate = [&] { QCOMPARE(left->scrolled(), -15); };
        manager->update(QRect(0, 0, 50, 10), -15);
        top->onUpdate = nullptr;
        // The hidden right panel is in the list too: updates are passed on whether or not a panel
        // is visible.
        QCOMPARE(log, (QStringList {"T.update", "L.update", "S.update", "R.update", "F.update"}));
        QCOMPARE(left->scrolled(), -15);
        QCOMPARE(still->scrolled(), 0);
        // The top and floating panels are marked scrollable yet stay put, because only panels at
        // the sides move with the text.
        QCOMPARE(top->scrolled(), 0);
        QCOMPARE(floating->scrolled(), 0);
        QCOMPARE(top->updates.last(), (std::pair {std::optional<QRect>(QRect(0, 0, 50, 10)), -15}));

        // Without arguments the panels receive no rectangle and an offset of 0, so nothing scrolls
        // and the left panel keeps its earlier -15.
        manager->update();
        for (TestPanel *panel : all)
            QCOMPARE(panel->updates.last(), (std::pair {std::optional<QRect>(), 0}));
        QCOMPARE(left->scrolled(), -15);
    }

    void destroy_endsEverything()
    {
        auto editor = makeEditor();
        QStringList log;
        auto *panel = new Panel<Area::Left>(editor.get(), "P", {20, 0}, &log);
        PanelsLayoutManager *manager = editor->_panelsLayoutManager;
        manager->add(panel);
        manager->destroy();
        log.clear();
        // After destroy the manager object still exists, and calls to it must do nothing, as must
        // the signal and the hide event that follow.
        manager->layout();
        manager->update();
        Q_EMIT panel->sizeHintChanged();
        panel->hide();
        QVERIFY(log.isEmpty());
        QEvent show(QEvent::Show);
        // The event is handed over directly, through QObject, where eventFilter is public.
        // Returning false lets the event go on to the panel, so a late call cannot swallow it.
        QObject *filter = manager;
        QVERIFY(!filter->eventFilter(panel, &show));
        QVERIFY(manager->leftAreaPanels().isEmpty());
    }

    // There is nothing to compare here; the test passes if tearing down the editor with a panel
    // still listed does not crash.
    void destroy_onTheEditorsEndLeavesPanelsAlone()
    {
        auto editor = makeEditor();
        QStringList log;
        editor->_panelsLayoutManager->add(new Panel<Area::Left>(editor.get(), "P", {20, 0}, &log));
        editor.reset(); // must not touch the panels or the manager after they go
    }
};

QTEST_MAIN(TestPanelsLayoutManager)
#include "tst_panelslayoutmanager.moc"
