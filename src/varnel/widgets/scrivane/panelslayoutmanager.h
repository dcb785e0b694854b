#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>
#include <utility>

namespace varnel {

class QScrivane;

/// Places the margin panels of one code editor around its viewport.
///
/// Keeps one list of panels per area, each sorted by A_AREA_GRAVITY (from the
/// widget edge inward, equal gravities in the order of addition); lays the side
/// panels out, sets the viewport margins to the room they take and lets the Float
/// panels place themselves; passes the editor's repaint and scroll requests on to
/// every panel. It does not own the panels. A child of its editor.
class VARNEL_EXPORT PanelsLayoutManager : public QObject
{
    Q_OBJECT

public:
    explicit PanelsLayoutManager(QScrivane *editor);
    ~PanelsLayoutManager() override;

    /// The area's panels in gravity order, hidden ones included.
    QList<QCodePanel *> topAreaPanels() const;
    QList<QCodePanel *> leftAreaPanels() const;
    QList<QCodePanel *> rightAreaPanels() const;
    QList<QCodePanel *> bottomAreaPanels() const;
    QList<QCodePanel *> floatAreaPanels() const;

    /// Lists the panel under its area; a listed panel is left alone. Does not lay out.
    void add(QCodePanel *panel);
    /// Unlists the panel; an unlisted one is left alone. Does not lay out. Reads no
    /// attribute of the panel, so that its destructor may call it.
    void remove(QCodePanel *panel);

public Q_SLOTS:
    /// One layout pass: side panels placed, viewport margins set, floaters placed.
    void layout();
    /// Every Float panel places itself (adjustPosition(), then adjustSize()).
    void adjustFloatersGeometry();
    /// Relays an editor repaint request: scrollable side panels scroll by dy, then
    /// every panel gets update(rect, dy). An invalid rect does nothing.
    void update(const std::optional<QRect> &rect = std::nullopt, int dy = 0);
    /// The editor is going: forget it and every panel. Later calls do nothing.
    void destroy(QObject *obj = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using PanelList = QList<QPointer<QCodePanel>>;

    QList<QCodePanel *> panels(QCodePanel::Area area) const;
    PanelList *list(QCodePanel::Area area);
    bool isListed(QCodePanel *panel) const;

    QScrivane *_editor;
    // Keyed by area in the order Top, Left, Right, Bottom, Float; empty after destroy().
    QList<std::pair<QCodePanel::Area, PanelList>> _panels;
};

} // namespace varnel
