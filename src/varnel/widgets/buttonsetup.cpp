/*
 * Copies an argument bundle onto a button, then connects its signals to lambdas that own copies of
 * the handlers, so the bundle need not outlive the call.
 */
#include "varnel/widgets/buttonsetup.h"

#include <QAbstractButton>

#include <exception>

namespace varnel {

namespace {

template<typename Handler, typename... Args> void callHandler(const Handler &handler, Args... args)
{
    try {
        handler(args...);
    } catch (const std::exception &error) {
        qWarning("varnel: a button handler threw: %s", error.what());
    } catch (...) {
        // Only std::exception offers what(), so other types are reported without details.
        qWarning("varnel: a button handler threw");
    }
}

} // namespace

void setUpButton(QAbstractButton *button, const ButtonArguments &arguments)
{
    if (!arguments.text.isEmpty())
        button->setText(arguments.text);
    if (!arguments.icon.isNull())
        button->setIcon(arguments.icon);
    if (!arguments.tooltip.isEmpty())
        button->setToolTip(arguments.tooltip);
    // Goes first, since setChecked() has no effect on a button that is not checkable: checked true
    // with checkable false leaves it unchecked.
    button->setCheckable(arguments.checkable);
    button->setChecked(arguments.checked);
    if (arguments.triggered) {
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [handler = arguments.triggered](bool) { callHandler(handler); });
    }
    if (arguments.toggled) {
        QObject::connect(button, &QAbstractButton::toggled, button,
                         [handler = arguments.toggled](bool checked) { callHandler(handler, checked); });
    }
}

} // namespace varnel
