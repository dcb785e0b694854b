// Where a window stood at the moment it was shown. A window system that places a
// pop-up once, when it maps it (Wayland), keeps it there: a window moved or sized
// only after its showing stays where it stood then, while the widget reports the
// later geometry.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QRect>
#include <QWidget>
#include <QWindow>

/// Records, for every window of the application, its geometry when it was last shown:
/// the widget's at the widget's Show event, and its platform window's at the platform
/// window's own, right before the window system maps it.
class ShownPlaces : public QObject
{
public:
    struct Place
    {
        QRect widget;
        QRect window;
    };

    ShownPlaces() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownPlaces() override { QCoreApplication::instance()->removeEventFilter(this); }

    /// Where `window` stood when it was last shown; both empty if it never was.
    Place at(const QWidget *window) const
    {
        return {_widgets.value(window), _windows.value(window->windowHandle())};
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                _widgets.insert(widget, widget->geometry());
        } else if (watched->isWindowType()) {
            const auto *window = static_cast<QWindow *>(watched);
            _windows.insert(window, window->geometry());
        }
        return false;
    }

private:
    QHash<const QWidget *, QRect> _widgets;
    QHash<const QWindow *, QRect> _windows;
};
