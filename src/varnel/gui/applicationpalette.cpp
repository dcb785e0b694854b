/*
 * Turns the application object's palette event into a signal, on which the widgets that asked for
 * it set their own style sheet again.
 */
#include "varnel/gui/applicationpalette_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace varnel::detail {

ApplicationPaletteWatcher::ApplicationPaletteWatcher(QObject *application)
    : QObject(application)
{
    application->installEventFilter(this);
}

ApplicationPaletteWatcher *ApplicationPaletteWatcher::instance()
{
    // The application owns the watcher, so the QPointer turns null when the application is
    // destroyed, and a later application object gets a new watcher.
    static QPointer<ApplicationPaletteWatcher> watcher;
    QCoreApplication *application = QCoreApplication::instance();
    if (!watcher && application)
        watcher = new ApplicationPaletteWatcher(application);
    return watcher;
}

bool ApplicationPaletteWatcher::isDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // Text lightness 230 on window lightness 40 is dark; equal values count as light.
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

bool ApplicationPaletteWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees every event of the application: the
    // one of the application object itself is the one wanted.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

// Each call adds a connection, so call it once per widget. Without an application object it does
// nothing.
void followApplicationPalette(QWidget *widget)
{
    if (ApplicationPaletteWatcher *watcher = ApplicationPaletteWatcher::instance())
        QObject::connect(watcher, &ApplicationPaletteWatcher::changed, widget,
                         [widget] { widget->setStyleSheet(widget->styleSheet()); });
}

} // namespace varnel::detail
