#pragma once

// What the rounded menu's sources share; not part of the library's API.

#include "varnel/widgets/orbilist.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QStyleOptionViewItem>

#include <optional>

namespace varnel::detail {

// The library's action held in a row's data, or null for anything else.
inline QAction *actionFromData(const QVariant &data)
{
    return qobject_cast<QAction *>(data.value<QObject *>());
}

inline QOrbilist *menuFromData(const QVariant &data)
{
    return qobject_cast<QOrbilist *>(data.value<QObject *>());
}

inline bool rowIs(const QListWidgetItem *row, MenuItemType type)
{
    return row && isMenuItemType(row->data(MenuItemRole::Type), type);
}

inline bool isActionOrSubMenuRow(const QListWidgetItem *row)
{
    return rowIs(row, MenuItemType::Action) || rowIs(row, MenuItemType::SubMenu);
}

inline const MenuActionListWidget *menuList(const QStyleOptionViewItem &option)
{
    return qobject_cast<const MenuActionListWidget *>(option.widget);
}

// The screen that shows a menu placed at pos: the one at pos, so that a menu opened
// from the keyboard (a line edit's completions, a button's menu) opens beside its
// widget wherever the pointer rests; where pos lies on no screen, or before the menu
// has a place, the one under the cursor; then the primary screen.
inline QScreen *menuScreen(const std::optional<QPoint> &pos)
{
    QScreen *screen = pos ? QApplication::screenAt(*pos) : nullptr;
    if (!screen)
        screen = QApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen;
}

} // namespace varnel::detail
