#pragma once

// What a rounded menu shows, to compare a menu with a fresh one.

#include "restingpointer.h"
#include "varnel/widgets/orbilist.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QTest>

// The menu window's size, its list's icon size, its rows' sizes and places, and its
// picture; and whether the pointer rested on it, where its picture may show a row
// hovered or not depending on when Qt's events arrived.
struct MenuLook
{
    QSize window;
    QSize icon;
    QList<QSize> rowSizes;
    QList<QRect> rowRects;
    QImage image;
    bool underPointer = false;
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
    look.underPointer = restingpointer::underPointer(menu);
    return look;
}

inline void compareLooks(const MenuLook &actual, const MenuLook &expected)
{
    QVERIFY2(!actual.underPointer && !expected.underPointer,
             "the pointer rests on a menu compared: park it (restingpointer::park) first");
    QCOMPARE(actual.window, expected.window);
    QCOMPARE(actual.icon, expected.icon);
    QCOMPARE(actual.rowSizes, expected.rowSizes);
    QCOMPARE(actual.rowRects, expected.rowRects);
    QCOMPARE(actual.image, expected.image);
}
