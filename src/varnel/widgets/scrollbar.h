#pragma once

#include "varnel/global.h"

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QScrollBar;
class QTimer;

namespace varnel {

/// Replaces a scroll area's scroll bars with thin bars laid over the edges of its
/// viewport, optionally shown only while the user scrolls or points at the area.
///
/// The area's own scroll bars stay in charge of ranges, page steps and values (the
/// area and its owner go on setting and reading them); they are only never shown.
/// The overlay bars follow their ranges and values at once, and read their page and
/// single steps, which Qt changes without a signal, before they paint or take the
/// pointer, a wheel turn or a key.
/// The delegate is a child of the area; deleting it gives the area its own scroll
/// bars back.
class VARNEL_EXPORT QScrollDelegate : public QObject
{
    Q_OBJECT

public:
    /// vScroll is Qt::RightEdge or Qt::LeftEdge, hScroll Qt::BottomEdge or
    /// Qt::TopEdge; other values throw ValueError. A null area throws TypeError.
    explicit QScrollDelegate(QAbstractScrollArea *area, Qt::Edge vScroll = Qt::RightEdge,
                             Qt::Edge hScroll = Qt::BottomEdge, bool autoHide = true);
    ~QScrollDelegate() override;

    Qt::Edge verticalEdge() const;
    Qt::Edge horizontalEdge() const;
    bool isAutoHide() const;

    /// The bars shown in place of the area's own.
    QScrollBar *verticalScrollBar() const;
    QScrollBar *horizontalScrollBar() const;

    /// Thickness of the overlay bars in pixels.
    static constexpr int BAR_THICKNESS = 8;
    /// How long an auto-hiding bar stays after the last scroll or pointer move.
    static constexpr int HIDE_DELAY_MS = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _place();
    void _reveal();
    void _hideIdle();
    void _updateVisibility();
    bool _wanted(const QScrollBar *overlay, const QScrollBar *source) const;

    // Cleared on the area's destroyed(), which Qt emits before it deletes its
    // children: a QPointer would still be set while the area is half gone.
    QAbstractScrollArea *_area;
    Qt::Edge _vEdge;
    Qt::Edge _hEdge;
    bool _autoHide;
    bool _revealed = false;
    QPointer<QScrollBar> _vBar;
    QPointer<QScrollBar> _hBar;
    Qt::ScrollBarPolicy _oldVPolicy;
    Qt::ScrollBarPolicy _oldHPolicy;
    QTimer *_hideTimer;
};

} // namespace varnel
