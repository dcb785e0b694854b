/*
 * Arranges panels around an editor's viewport and relays the editor's repaints and scrolls to
 * them. add() files a panel under its area, sorted by gravity, and from then on the panel's size
 * hint changes, shows and hides lead back to layout(). That pass places the visible side panels
 * from the edge inward, turns panel sizes into viewport margins and ends with the floaters. The
 * lists hold guarded pointers, so a panel deleted elsewhere reads as null and is skipped.
 * destroy() empties the lists and drops the editor, after which the other entry points return
 * early or find nothing.
 */
#include "varnel/widgets/scrivane/panelslayoutmanager.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QEvent>

#include <algorithm>

namespace varnel {

PanelsLayoutManager::PanelsLayoutManager(QScrivane *editor)
    : QObject(editor)
    , _editor(editor)
{
    using Area = QCodePanel::Area;
    // Each area gets an empty list up front; list() finds none only after destroy(), and add()
    // then returns without filing the panel.
    for (Area area : {Area::Top, Area::Left, Area::Right, Area::Bottom, Area::Float})
        _panels.append({area, PanelList()});
    connect(editor, &QPlainTextEdit::updateRequest, this,
            [this](const QRect &rect, int dy) { update(rect, dy); });
    connect(editor, &QScrivane::contentScrolled, this, [this](int, int) { adjustFloatersGeometry(); });
    connect(editor, &QObject::destroyed, this, &PanelsLayoutManager::destroy);
}

PanelsLayoutManager::~PanelsLayoutManager() = default;

// Returns plain pointers in a new list, so a caller can walk it while _panels changes; entries
// whose panel is gone are left out.
QList<QCodePanel *> PanelsLayoutManager::panels(QCodePanel::Area area) const
{
    QList<QCodePanel *> result;
    for (const auto &[key, panels] : _panels) {
        if (key != area)
            continue;
        for (const QPointer<QCodePanel> &panel : panels) {
            if (panel)
                result.append(panel);
        }
    }
    return result;
}

QList<QCodePanel *> PanelsLayoutManager::topAreaPanels() const
{
    return panels(QCodePanel::Area::Top);
}

QList<QCodePanel *> PanelsLayoutManager::leftAreaPanels() const
{
    return panels(QCodePanel::Area::Left);
}

QList<QCodePanel *> PanelsLayoutManager::rightAreaPanels() const
{
    return panels(QCodePanel::Area::Right);
}

QList<QCodePanel *> PanelsLayoutManager::bottomAreaPanels() const
{
    return panels(QCodePanel::Area::Bottom);
}

QList<QCodePanel *> PanelsLayoutManager::floatAreaPanels() const
{
    return panels(QCodePanel::Area::Float);
}

PanelsLayoutManager::PanelList *PanelsLayoutManager::list(QCodePanel::Area area)
{
    for (auto &[key, panels] : _panels) {
        if (key == area)
            return &panels;
    }
    return nullptr;
}

// Looks only in the list of the panel's current area, so a panel has to keep its area for as long
// as it is listed.
bool PanelsLayoutManager::isListed(QCodePanel *panel) const
{
    return panel && panels(panel->area()).contains(panel);
}

void PanelsLayoutManager::add(QCodePanel *panel)
{
    if (!panel)
        return;
    PanelList *panels = list(panel->area());
    if (!panels || panels->contains(panel))
        return;
    panels->append(panel);
    // Gravity is read here and not tracked afterwards. Adding gravity 1 to a list of 1 and 2 puts
    // the new panel between them, as the stable sort keeps equals in order of addition.
    std::stable_sort(panels->begin(), panels->end(),
                     [](const QPointer<QCodePanel> &a, const QPointer<QCodePanel> &b) {
                         // A panel deleted behind the manager's back sorts last and is skipped.
                         if (!a || !b)
                             return bool(a) && !b;
                         return a->areaGravity() < b->areaGravity();
                     });
    panel->installEventFilter(this);
    connect(panel, &QCodePanel::sizeHintChanged, this, &PanelsLayoutManager::layout, Qt::UniqueConnection);
}

void PanelsLayoutManager::remove(QCodePanel *panel)
{
    if (!panel)
        return;
    // Sought in every list, not by its area: a panel is also removed from its own
    // destructor, where its attributes are its base's.
    qsizetype removed = 0;
    for (auto &[area, panels] : _panels)
        removed += panels.removeAll(panel);
    if (!removed)
        return;
    panel->removeEventFilter(this);
    disconnect(panel, &QCodePanel::sizeHintChanged, this, &PanelsLayoutManager::layout);
}

void PanelsLayoutManager::layout()
{
    if (!_editor)
        return;
    using Area = QCodePanel::Area;
    const QRect rect = _editor->contentsRect();
    const QRect crect = _editor->viewport()->contentsRect();
    const QMargins margins = _editor->viewportMargins();
    // What the contents have left beyond viewport and margins, such as a scroll bar: width 200
    // with a viewport of 150 and margins of 30 and 5 gives 15.
    const int xAdjust = rect.width() - (crect.width() + margins.left() + margins.right());
    const int yAdjust = rect.height() - (crect.height() + margins.top() + margins.bottom());

    auto visible = [this](Area area) {
        QList<QCodePanel *> result = panels(area);
        // isVisible() also needs the editor itself to be shown, so before that no side panel is
        // placed.
        result.removeIf([](QCodePanel *panel) { return !panel->isVisible(); });
        return result;
    };
    const QList<QCodePanel *> leftVizPanels = visible(Area::Left);
    const QList<QCodePanel *> rightVizPanels = visible(Area::Right);
    const QList<QCodePanel *> topVizPanels = visible(Area::Top);
    const QList<QCodePanel *> bottomVizPanels = visible(Area::Bottom);

    int xAdvance = 0;
    // Widths of 30 and 12 put the panels at offsets 0 and 30. setGeometry() has the last word over
    // adjustSize() and gives the panel the viewport's height.
    for (QCodePanel *panel : leftVizPanels) {
        panel->adjustSize();
        const int panelWidth = panel->sizeHint().width();
        panel->setGeometry(rect.left() + xAdvance, rect.top() + margins.top(), panelWidth, crect.height());
        xAdvance += panelWidth;
    }
    xAdvance = 0;
    for (QCodePanel *panel : rightVizPanels) {
        panel->adjustSize();
        const int panelWidth = panel->sizeHint().width();
        // QRect::right() is the last column inside, hence the + 1: with right() at 199, xAdjust 15
        // and width 20, the panel covers 165 to 184 and leaves 185 to 199 free.
        panel->setGeometry(rect.right() - xAdvance - panelWidth - xAdjust + 1, rect.top() + margins.top(),
                           panelWidth, crect.height());
        xAdvance += panelWidth;
    }
    int yAdvance = 0;
    for (QCodePanel *panel : topVizPanels) {
        panel->adjustSize();
        const int panelHeight = panel->sizeHint().height();
        panel->setGeometry(rect.left(), rect.top() + yAdvance, rect.width() - xAdjust, panelHeight);
        yAdvance += panelHeight;
    }
    yAdvance = 0;
    for (QCodePanel *panel : bottomVizPanels) {
        panel->adjustSize();
        const int panelHeight = panel->sizeHint().height();
        // Stacks upward from the bottom edge: with bottom() at 299, yAdjust 0 and heights 20 and
        // 10, the tops are 280 and 270.
        panel->setGeometry(rect.left(), rect.bottom() - yAdvance - panelHeight - yAdjust + 1,
                           rect.width() - xAdjust, panelHeight);
        yAdvance += panelHeight;
    }

    // The margins count every panel that is not hidden itself, shown editor or not,
    // so they are right before the editor first shows.
    auto room = [this](Area area, bool widths) {
        int sum = 0;
        for (QCodePanel *panel : panels(area)) {
            if (panel->isVisibleTo(_editor))
                sum += widths ? panel->sizeHint().width() : panel->sizeHint().height();
        }
        return sum;
    };
    // The arguments go left, top, right, bottom. The floaters come after this call because new
    // margins move and resize the viewport.
    _editor->setViewportMargins(room(Area::Left, true), room(Area::Top, false), room(Area::Right, true),
                                room(Area::Bottom, false));
    adjustFloatersGeometry();
}

void PanelsLayoutManager::adjustFloatersGeometry()
{
    for (QCodePanel *panel : floatAreaPanels()) {
        panel->adjustPosition();
        panel->adjustSize();
    }
}

void PanelsLayoutManager::update(const std::optional<QRect> &rect, int dy)
{
    if (!_editor)
        return;
    if (rect && !rect->isValid())
        return;
    // Only side panels follow the text vertically; top, bottom and floating ones get just the
    // update() below.
    if (dy != 0) {
        for (const QList<QCodePanel *> &side : {leftAreaPanels(), rightAreaPanels()}) {
            for (QCodePanel *panel : side) {
                if (panel->isScrollable())
                    panel->scroll(0, dy);
            }
        }
    }
    // Copied first: a panel's update may not change the lists under the walk.
    QList<QCodePanel *> all;
    for (const auto &[area, panels] : _panels) {
        for (const QPointer<QCodePanel> &panel : panels) {
            if (panel)
                all.append(panel);
        }
    }
    for (QCodePanel *panel : all)
        panel->update(rect, dy);
}

void PanelsLayoutManager::destroy(QObject *)
{
    // Set to null first, so layout(), update() and eventFilter() return early from here on.
    _editor = nullptr;
    for (const auto &[area, panels] : _panels) {
        for (const QPointer<QCodePanel> &panel : panels) {
            if (!panel)
                continue;
            panel->removeEventFilter(this);
            disconnect(panel, &QCodePanel::sizeHintChanged, this, &PanelsLayoutManager::layout);
        }
    }
    _panels.clear();
}

bool PanelsLayoutManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!_editor)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        auto *panel = qobject_cast<QCodePanel *>(watched);
        if (panel && isListed(panel)) {
            // The set of visible panels changed, so positions and margins are redone before the
            // repaint request goes out.
            layout();
            update();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace varnel
