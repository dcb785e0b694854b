#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

// Runs `step` on the active modal dialog of type Dialog as soon as one shows (from
// inside the dialog's own loop), waiting up to about two seconds for it. A dialog
// that `step` leaves open is rejected afterwards, so that a failed check inside
// `step` cannot leave the test hanging in the loop.
template<typename Dialog> void whenModal(std::function<void(Dialog *)> step, int attempts = 200)
{
    QTimer::singleShot(attempts == 200 ? 0 : 10, qApp, [step, attempts] {
        QPointer<Dialog> dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                whenModal<Dialog>(step, attempts - 1);
            return;
        }
        step(dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}
