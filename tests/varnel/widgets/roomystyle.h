#pragma once

// Fusion with the room of another desktop style: larger line edits, frames, button
// margins and layout margins. CI has only Qt's built-in styles, all of them tighter.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyle>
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
        case PM_ButtonMargin:
            return base + 6;
        case PM_LayoutLeftMargin:
        case PM_LayoutTopMargin:
        case PM_LayoutRightMargin:
        case PM_LayoutBottomMargin:
            return base + 5;
        default:
            return base;
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_LineEdit)
            result += QSize(8, option ? option->fontMetrics.height() / 2 + 6 : 12);
        return result;
    }
};

// The application's font, style and sheet as they are, put back when it goes.
inline auto restoreApplicationLook()
{
    return qScopeGuard(
        [font = QApplication::font(), sheet = qApp->styleSheet(), style = QApplication::style()->name()] {
            qApp->setStyleSheet(sheet);
            QApplication::setStyle(style);
            QApplication::setFont(font);
            QCoreApplication::sendPostedEvents();
        });
}
