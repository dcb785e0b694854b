#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QMetaObject>

namespace varnel {

/// The editor's line-number margin: the 1-based number of every block in view, the
/// caret's in bold, right-aligned beside the text. Folded blocks get no number.
///
/// It keeps nothing of its own: every size request and every paint reads the
/// editor's block count, font, scheme, caret and blocks in view afresh.
class VARNEL_EXPORT LineNumbersPanel : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("line-numbers");
    static constexpr Area A_AREA = Area::Left;
    static constexpr int A_AREA_GRAVITY = 100;
    static constexpr bool A_SCROLLABLE = true;

    explicit LineNumbersPanel(QScrivane *editor);
    ~LineNumbersPanel() override;

    /// Follows the editor's caret (an immediate repaint) and block count (a new size
    /// hint) until deactivate().
    void activate() override;
    void deactivate() override;

    /// As wide as the block count's digits plus a margin on both sides (0 while the
    /// panel is disabled), as tall as the editor's viewport.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

public:
    // Internal: shared with tests.

    int _widthHint() const;
    /// Announces a new size hint on every change of the block count.
    void _blockCountChanged(int count);

private:
    QMetaObject::Connection _caretConnection;
    QMetaObject::Connection _blockCountConnection;
};

} // namespace varnel
