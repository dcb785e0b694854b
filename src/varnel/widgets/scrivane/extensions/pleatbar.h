#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QTextBlock>

namespace varnel {

/// The editor's fold margin: a marker beside each block that starts a fold record,
/// pointing right while the region is folded and down while it is open. A click on
/// a marker folds or unfolds the region through the document.
class VARNEL_EXPORT Pleatbar : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("fold-panel");
    static constexpr Area A_AREA = Area::Left;
    /// Inside the line numbers, next to the text.
    static constexpr int A_AREA_GRAVITY = 100;

    explicit Pleatbar(QScrivane *editor);
    ~Pleatbar() override;

    /// As wide as a line is high.
    QSize sizeHint() const override;

    /// The block in view whose line holds the panel's y, or an invalid block.
    QTextBlock blockAt(int y) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace varnel
