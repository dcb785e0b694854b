#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QAbstractButton;

namespace varnel {

// Internal to the library's buttons: nothing here is exported.

/// The arguments that the library's buttons share, in their constructors' order.
struct ButtonArguments
{
    QString text;
    QIcon icon;
    QString tooltip;
    bool checkable = false;
    bool checked = false;
    std::function<void()> triggered;
    std::function<void(bool)> toggled;
};

/// Applies the shared arguments to a new button: texts only when not empty, the
/// check state before any handler is connected (so construction runs none), then
/// `triggered` on every click and `toggled` on every change of the check state. A
/// handler that throws is reported with a warning; the exception never reaches Qt.
void setUpButton(QAbstractButton *button, const ButtonArguments &arguments);

} // namespace varnel
