#pragma once

// What a rounded menu shows, to compare a menu with a fresh one.

#include "varnel/widgets/orbilist.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QTest>

// The menu window's size, its list's icon size, its rows' sizes and places, and its
// picture.
struct MenuLook
{
    QSize window;
    QSize icon;
    QList<QSize> rowSizes;
    QList<QRect> rowRects;
    QImage image;
};

inline MenuLook lookOf(QWidget *menu)
{
    const auto *list = menu->findChild<varnel::MenuActionListWidget *>();
    MenuLook look {menu->size(), list ? list->iconSize() : QSize(), {}, {}, {}};
    for (int i = 0; list && i < list->count(); ++i) {
        look.rowSizes.append(list->item(i)->sizeHint());
        look.rowRects.append(list->visualItemRect(list->item(i)));
    }
    look.image = menu->grab().toImage();
    return look;
}

inline void compareLooks(const MenuLook &actual, const MenuLook &expected)
{
    QCOMPARE(actual.window, expected.window);
    QCOMPARE(actual.icon, expected.icon);
    QCOMPARE(actual.rowSizes, expected.rowSizes);
    QCOMPARE(actual.rowRects, expected.rowRects);
    QCOMPARE(actual.image, expected.image);
}
