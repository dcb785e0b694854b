/*
 * Forwards each constructor to Qt's action and leaves the three predicates empty until a host
 * assigns them.
 */
#include "varnel/gui/action.h"

namespace varnel {

QAction::QAction(QObject *parent)
    : ::QAction(parent)
{ }

QAction::QAction(const QString &text, QObject *parent)
    : ::QAction(text, parent)
{ }

QAction::QAction(const QIcon &icon, const QString &text, QObject *parent)
    : ::QAction(icon, text, parent)
{ }

QAction::~QAction() = default;

} // namespace varnel
