#pragma once

// Fusion with the room of another desktop style: larger line edits, buttons, frames,
// menu and layout margins, tab spaces and small icons. CI has only Qt's built-in
// styles, all of them tighter.

#include <QAbstractScrollArea>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

// The frames of scroll areas stay as they are, as between many styles: a change of
// theirs resizes a view, which would lay out anew what a style change alone must.
class RoomyStyle : public QProxyStyle
{
public:
    RoomyStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_DefaultFrameWidth:
            return qobject_cast<const QAbstractScrollArea *>(widget) ? base : base + 2;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuPanelWidth:
            return 2 * base + 1;
        case PM_ButtonMargin:
        case PM_TabBarTabHSpace:
        case PM_TabBarTabVSpace:
            return base + 6;
        case PM_LayoutLeftMargin:
        case PM_LayoutTopMargin:
        case PM_LayoutRightMargin:
        case PM_LayoutBottomMargin:
            return base + 5;
        case PM_SmallIconSize:
        case PM_ToolBarIconSize:
        case PM_ScrollBarExtent:
            return base + 8;
        default:
            return base;
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        switch (type) {
        case CT_LineEdit:
            return base + QSize(8, option ? option->fontMetrics.height() / 2 + 6 : 12);
        case CT_ToolButton:
        case CT_PushButton:
            return base + QSize(8, 8);
        default:
            return base;
        }
    }
};
