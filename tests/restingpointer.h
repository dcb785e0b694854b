// Where the pointer rests while the tests run. A window that shows under a resting
// pointer gets the window system's enter event, and from it hover events: the row, tab
// or button under the pointer draws hovered once they arrive, which a busy machine may
// put off past a picture or a check. So every
// test starts with the pointer parked off every window (restingpointer.cpp), and a test
// binary that moves the pointer parks it again in init(): no picture or hover state
// depends on where an earlier test left the pointer, or on when those events arrive.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace restingpointer {

/// Where the pointer is parked: well past the far corner of the screens, where no test
/// puts a window. A window system that holds the pointer on its screens (X11) puts it
/// at their far corner instead.
inline QPoint parking()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    return desktop.bottomRight() + QPoint(1000, 1000);
}

/// Moves the pointer to parking(), and delivers the leave events that the offscreen
/// platform posts for the window it leaves.
inline void park()
{
    QCursor::setPos(parking());
    QCoreApplication::processEvents();
}

/// Whether the pointer rests on `widget`, or Qt takes it to be under the pointer (as it
/// does for every widget that holds the one the pointer entered): its picture may show
/// a hover, now or once Qt's events arrive.
inline bool underPointer(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(QCursor::pos())
        || widget->underMouse();
}

} // namespace restingpointer
