#pragma once

#include "varnel/global.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/tooltip.h"

#include <QIcon>
#include <QPushButton>

#include <functional>

namespace varnel {

/// The library's push button: Qt's QPushButton with the tool button's one-call
/// constructor, theme-named icons and tool-tip filter (see QGadgetkey), without an
/// object-name argument and without rounded-menu support: setMenu() is Qt's.
class VARNEL_EXPORT QPressknob : public QPushButton
{
    Q_OBJECT

public:
    /// As QGadgetkey's constructor, less `objectName`.
    explicit QPressknob(const QString &text = QString(), const QIcon &icon = QIcon(),
                        const QString &tooltip = QString(), bool checkable = false, bool checked = false,
                        std::function<void()> triggered = {}, std::function<void(bool)> toggled = {},
                        const QString &namedIcon = QString());
    ~QPressknob() override;

    /// As QGadgetkey::setNamedIcon().
    void setNamedIcon(const QString &name, bool themed = true);
    QString namedIcon() const;

    void setToolTipPosition(QToolTipPosition pos);
    QToolTipFilter *toolTipFilter() const;

private:
    NamedIconBinding _namedIconBinding;
    QToolTipFilter *_toolTipFilter = nullptr;
};

} // namespace varnel
