#pragma once

#include "testlimits.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace modalstep {

// Looks at the active modal widget every 10 ms (the first time after `interval`)
// until `take` takes it, for as long as the tests' wait lasts and the test that
// started the look, `function` at `tag`, runs: one that ended early must not drive
// the dialogs of the next.
inline void lookForModal(std::function<bool(QWidget *)> take, QDeadlineTimer hang, const QByteArray &function,
                         const QByteArray &tag, int interval)
{
    QTimer::singleShot(interval, qApp, [take, hang, function, tag] {
        if (function != QTest::currentTestFunction() || tag != QTest::currentDataTag())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if ((!modal || !take(modal)) && !hang.hasExpired())
            lookForModal(take, hang, function, tag, 10);
    });
}

// Runs `take` on the active modal widget from inside its own loop as soon as one
// shows that it takes (the first look at once), waiting up to the tests' wait.
inline void whenModalWidget(std::function<bool(QWidget *)> take)
{
    lookForModal(std::move(take), QDeadlineTimer(testlimits::waitMs), QTest::currentTestFunction(),
                 QTest::currentDataTag(), 0);
}

} // namespace modalstep

// Runs `step` on the active modal dialog of type Dialog as soon as one shows (from
// inside the dialog's own loop), waiting up to the tests' wait for it. A dialog
// that `step` leaves open is rejected afterwards, so that a failed check inside
// `step` cannot leave the test hanging in the loop.
template<typename Dialog> void whenModal(std::function<void(Dialog *)> step)
{
    modalstep::whenModalWidget([step](QWidget *modal) {
        QPointer<Dialog> dialog = qobject_cast<Dialog *>(modal);
        if (!dialog)
            return false;
        step(dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
        return true;
    });
}
