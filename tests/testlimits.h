// How long the tests wait for what they expect. The limits are set in
// tests/CMakeLists.txt, beside Qt Test's limit for a test function and CTest's for
// a test, which lie outside it.
#pragma once

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QThread>

namespace testlimits {

/// How long, in milliseconds, a test waits for a condition before it takes it for
/// a hang: in QTRY_*_WITH_TIMEOUT, QTest::qWaitFor*() and runUntil(). Long enough
/// for a slow, busy machine running the sanitized build, so that no wait ends
/// before what it waits for on such a machine.
inline constexpr int waitMs = VARNEL_TEST_WAIT_MS;

/// Runs the thread's events until done() holds; false if it still does not after
/// waitMs.
template<typename Done> [[nodiscard]] bool runUntil(Done done)
{
    const QDeadlineTimer hang(waitMs);
    QAbstractEventDispatcher *events = QThread::currentThread()->eventDispatcher();
    while (!done()) {
        if (hang.hasExpired())
            return false;
        // With nothing due, it sleeps: the threads being waited for get the processor.
        if (!events->processEvents(QEventLoop::AllEvents))
            QThread::msleep(1);
    }
    return true;
}

} // namespace testlimits
