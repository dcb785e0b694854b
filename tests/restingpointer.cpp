// Every test starts with the pointer off every window (restingpointer.h): the offscreen
// platform starts it inside the first windows that show at the origin, and a window
// system where it last was. Compiled once, linked into every test.
#include "restingpointer.h"

namespace {

// Runs in the application's constructor, once its platform and screens are there, so
// that the first window a test shows finds the pointer parked. A test without a
// window system has no pointer.
void parkAtStart()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        QCursor::setPos(restingpointer::parking());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(parkAtStart)
