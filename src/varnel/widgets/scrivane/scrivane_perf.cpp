#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

void QScrivane::setPerfTracing(bool enable)
{
    if (enable == _perfTracing)
        return;
    // Placeholder until performance tracing lands; switching off is then never
    // needed, since it cannot be switched on.
    throw NotImplementedError(QStringLiteral("performance tracing is not built yet"));
}

bool QScrivane::isPerfTracing() const
{
    return _perfTracing;
}

void QScrivane::_onPerfTextEditChanged(const QTextEditChange &change)
{
    if (_perfTracing)
        _pacemeter->end(QStringLiteral("editor.edit"), QVariant::fromValue(change));
}

void QScrivane::_adjustPerHudsGeometry()
{
    if (!_perfTracing)
        return;
    const QPoint corner = viewport()->geometry().topRight();
    _perfHudsPane->adjustSize();
    _perfHudsPane->move(corner.x() - _highlightPerfHud->width() - 10, corner.y() + 10);
}

} // namespace varnel
