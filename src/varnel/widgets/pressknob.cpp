/*
 * Builds a push button in one call, then passes later icon-name and tool-tip calls on to two
 * helpers: a binding that sets the button's icon through a callback, and an event filter.
 */
#include "varnel/widgets/pressknob.h"

#include "varnel/widgets/buttonsetup.h"

namespace varnel {

QPressknob::QPressknob(const QString &text, const QIcon &icon, const QString &tooltip, bool checkable,
                       bool checked, std::function<void()> triggered, std::function<void(bool)> toggled,
                       const QString &namedIcon)
    : QPushButton()
    , _namedIconBinding(this, [this](const QIcon &icon) { setIcon(icon); })
{
    setUpButton(this, {text, icon, tooltip, checkable, checked, std::move(triggered), std::move(toggled)});
    // An empty name never reaches the binding here, so a plain icon given to setUpButton() is left
    // alone.
    if (!namedIcon.isEmpty())
        setNamedIcon(namedIcon);
    _toolTipFilter = new QToolTipFilter(this);
    installEventFilter(_toolTipFilter);
}

QPressknob::~QPressknob() = default;

void QPressknob::setNamedIcon(const QString &name, bool themed)
{
    _namedIconBinding.setNamedIcon(name, themed);
}

QString QPressknob::namedIcon() const
{
    return _namedIconBinding.namedIcon();
}

void QPressknob::setToolTipPosition(QToolTipPosition pos)
{
    // Needs no null check, since the constructor creates the filter.
    _toolTipFilter->setPosition(pos);
}

QToolTipFilter *QPressknob::toolTipFilter() const
{
    return _toolTipFilter;
}

} // namespace varnel
