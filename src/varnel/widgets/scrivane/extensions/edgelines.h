#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QList>

namespace varnel {

/// Vertical guides over the editor's text at given columns (80 unless set), in the
/// scheme's border colour. A Float panel over the viewport that lets the mouse
/// through; it follows horizontal scrolling and font changes.
class VARNEL_EXPORT EdgeLines : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("edge-lines");
    static constexpr Area A_AREA = Area::Float;

    explicit EdgeLines(QScrivane *editor);
    ~EdgeLines() override;

    /// The columns the guides stand after, counted in space widths.
    QList<int> columns() const;
    /// Negative columns are left out.
    void setColumns(const QList<int> &columns);

    /// The viewport's size: the panel covers it.
    QSize sizeHint() const override;
    /// Lies over the viewport.
    void adjustPosition() override;

    using QCodePanel::update;
    /// Repaints only the requested part: the panel covers the whole text area.
    void update(const std::optional<QRect> &rect, int dy) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> _columns {80};
};

} // namespace varnel
