#pragma once

#include "varnel/global.h"

#include <QAction>

#include <functional>

namespace varnel {

/// A predicate on an action; an empty function stands for "no predicate".
using QActionPredicate = std::function<bool(::QAction *)>;

/// Qt's action with three optional predicates that drive its visible, enabled and
/// checked state. Nothing here evaluates them: the widgets that show the action
/// (the rounded menu) do, each time they prepare it for showing, and call the
/// action's setter only when the result differs from the current state.
class VARNEL_EXPORT QAction : public ::QAction
{
    Q_OBJECT

public:
    explicit QAction(QObject *parent = nullptr);
    explicit QAction(const QString &text, QObject *parent = nullptr);
    QAction(const QIcon &icon, const QString &text, QObject *parent = nullptr);
    ~QAction() override;

    QActionPredicate visiblePredicate;
    QActionPredicate enabledPredicate;
    QActionPredicate checkedPredicate;
};

} // namespace varnel
