#pragma once

#include "varnel/global.h"

#include <QToolBar>

namespace varnel {

class QAction;
class QToolTipFilter;

/// The library's tool bar: Qt's QToolBar (style sheets still select it as
/// "QToolBar") that gives its tool buttons a 4-pixel margin through a style sheet of
/// its own, adds and inserts entries that are actions or widgets through one
/// operation each, identifies entries by the object name of their action, gives the
/// tool button of every action it adds the library's tool-tip filter, and removes
/// an entry given its widget. Made without a parent.
///
/// Only the library's own QAction takes the action path; Qt's own operations
/// (addAction, addWidget, insertWidget, removeAction) stay available unchanged.
class VARNEL_EXPORT QToolBar : public ::QToolBar
{
    Q_OBJECT

public:
    /// The name of the dynamic property under which an added action keeps the
    /// tool-tip filter of its tool button.
    static inline const char *const TOOL_TIP_FILTER_PROPERTY = "__toolTipFilter__";

    /// A null `title` or `objectName` is not set.
    explicit QToolBar(const QString &title = QString(), const QString &objectName = QString());
    ~QToolBar() override;

    /// @{ Appends the item unless an entry with the item's non-empty object name is
    /// already on the bar, in which case that entry's action (the first in the bar's
    /// order) is returned and nothing changes. A widget's entry gets a widget action
    /// named like the widget; an action gets its tool button's tool-tip filter.
    /// Returns the entry's action. Throws TypeError for a null item.
    ::QAction *addItem(QAction *item);
    ::QAction *addItem(QWidget *item);
    /// @}

    /// @{ Inserts the item before the first entry whose action's object name equals
    /// `before`'s (empty names match too), or appends it when none does; there is no
    /// duplicate rule. A widget's entry keeps an unnamed widget action. Returns the
    /// new entry's action. Throws TypeError for a null item or a null `before`.
    ::QAction *insertItem(QAction *item, const QObject *before);
    ::QAction *insertItem(QWidget *item, const QObject *before);
    /// @}

    /// Removes the first entry whose widget (an added widget, or the tool button of
    /// an action) is `widget`; does nothing when there is none. A removed widget is
    /// left alive, hidden and without a parent; the widget action that Qt made for it
    /// is deleted once the widget is.
    void removeWidget(QWidget *widget);

    /// The tool-tip filter that the bar made for the action's tool button; null when
    /// the bar made none or that button is gone.
    static QToolTipFilter *toolTipFilter(const ::QAction *action);

protected:
    /// A widget entry whose widget is deleted on the bar leaves the bar with it: Qt
    /// would keep its widget action, with nothing left to show.
    void childEvent(QChildEvent *event) override;

private:
    ::QAction *_findByName(const QString &name) const;
    void _attachToolTipFilter(::QAction *action);
};

/// A tool bar of its own type for views (the diff viewer's), so that style sheets
/// can style it apart from every other tool bar: they select it as
/// "varnel--QViewToolBar", and the rules for "QToolBar" reach it too.
class VARNEL_EXPORT QViewToolBar : public QToolBar
{
    Q_OBJECT

public:
    using QToolBar::QToolBar;
    ~QViewToolBar() override;
};

} // namespace varnel
