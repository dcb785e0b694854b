#pragma once

// What the library's parts need to know of the application palette; not part of the
// library's API.

#include "varnel/global.h"

#include <QObject>

class QWidget;

namespace varnel::detail {

/// Tells when the application palette changes. Qt sends the application object an
/// ApplicationPaletteChange after every change of it, the host's setPalette() and the
/// desktop's own alike; one filter on the application object serves the library.
class ApplicationPaletteWatcher : public QObject
{
    Q_OBJECT

public:
    /// The application's watcher, made on first use and owned by the application
    /// object; null while there is no application object.
    static ApplicationPaletteWatcher *instance();

    /// Whether the application palette is a dark one: its window text lighter than
    /// its window. False without a GUI application, which has no palette.
    static bool isDark();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ApplicationPaletteWatcher(QObject *application);
};

/// Keeps a widget that carries a style sheet of its own in step with the application
/// palette. Qt hands such a widget, and every widget under it, neither the new
/// application palette nor a new polish: it would keep the colours it had. The widget
/// takes its sheet anew on every change, and so ends as a widget made after it.
void followApplicationPalette(QWidget *widget);

} // namespace varnel::detail
