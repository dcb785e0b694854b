#pragma once

#include "varnel/global.h"

#include <QList>
#include <QMargins>

#include <initializer_list>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace varnel {

/// @{ Metrics shared by every widget of the library, in pixels.
inline constexpr int Q_MARGIN_SMALL = 4;
inline constexpr int Q_MARGIN_MEDIUM = 8;
inline constexpr int Q_MARGIN_LARGE = 12;
inline constexpr int Q_PADDING_SMALL = 8;
inline constexpr int Q_SPACING_SMALL = 4;
inline constexpr int Q_SPACING_LARGE = 8;
inline constexpr int Q_BORDER_WINDOW_RADIUS = 8;
inline constexpr int Q_SPACING_EXTREME_SMALL = 2;
inline constexpr int Q_BORDER_TIP_RADIUS = 4;
inline constexpr int Q_BORDER_LINE_WIDTH = 1;
inline constexpr int Q_PADDING_EXTREME_SMALL = 4;
inline constexpr int Q_PADDING_MEDIUM = 12;
inline constexpr int Q_PADDING_LARGE = 16;
inline constexpr int Q_BORDER_THIN_LINE_WIDTH = 1;
/// @}

/// Margins and spacing the box helpers give a layout when the caller names none.
inline constexpr int Q_BOX_DEFAULT_MARGIN = Q_MARGIN_MEDIUM;
inline constexpr int Q_BOX_DEFAULT_SPACING = Q_SPACING_SMALL;

/// Margins of a box helper, given as one value for all four sides or as four
/// (left, top, right, bottom).
class VARNEL_EXPORT QBoxMargins
{
public:
    constexpr QBoxMargins(int all = Q_BOX_DEFAULT_MARGIN) // NOLINT: one value is meant to convert
        : _margins(all, all, all, all)
    { }
    constexpr QBoxMargins(int left, int top, int right, int bottom)
        : _margins(left, top, right, bottom)
    { }
    constexpr QBoxMargins(const QMargins &margins) // NOLINT
        : _margins(margins)
    { }

    constexpr QMargins margins() const { return _margins; }

private:
    QMargins _margins;
};

/// A horizontal box laying out the widgets in order, with the given margins and
/// spacing. The layout has no parent: hand it to QWidget::setLayout or to another
/// layout.
VARNEL_EXPORT QHBoxLayout *QHBox(const QList<QWidget *> &widgets, const QBoxMargins &margins = {},
                                 int spacing = Q_BOX_DEFAULT_SPACING);
VARNEL_EXPORT QHBoxLayout *QHBox(QWidget *widget, const QBoxMargins &margins = {},
                                 int spacing = Q_BOX_DEFAULT_SPACING);

/// The vertical counterpart of QHBox.
VARNEL_EXPORT QVBoxLayout *QVBox(const QList<QWidget *> &widgets, const QBoxMargins &margins = {},
                                 int spacing = Q_BOX_DEFAULT_SPACING);
VARNEL_EXPORT QVBoxLayout *QVBox(QWidget *widget, const QBoxMargins &margins = {},
                                 int spacing = Q_BOX_DEFAULT_SPACING);

/// One item of a box helper's list: a widget, or a layout nested in the box.
class VARNEL_EXPORT QBoxItem
{
public:
    QBoxItem(QWidget *widget) // NOLINT: items are written as plain pointers in a braced list
        : _widget(widget)
    { }
    QBoxItem(QLayout *layout) // NOLINT
        : _layout(layout)
    { }

    QWidget *widget() const { return _widget; }
    QLayout *layout() const { return _layout; }

private:
    QWidget *_widget = nullptr;
    QLayout *_layout = nullptr;
};

/// The box helpers for a braced list that may mix widgets and layouts, in order:
/// QVBox({bar, stack}, 0, 0). The box takes the nested layouts over. A null item
/// throws TypeError before anything is built.
VARNEL_EXPORT QHBoxLayout *QHBox(std::initializer_list<QBoxItem> items, const QBoxMargins &margins = {},
                                 int spacing = Q_BOX_DEFAULT_SPACING);
VARNEL_EXPORT QVBoxLayout *QVBox(std::initializer_list<QBoxItem> items, const QBoxMargins &margins = {},
                                 int spacing = Q_BOX_DEFAULT_SPACING);

} // namespace varnel
