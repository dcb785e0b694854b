#include "varnel/widgets/overridecursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace varnel {

namespace {

bool haveApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

OverrideCursorHolder::~OverrideCursorHolder()
{
    restore();
}

bool OverrideCursorHolder::isSet() const
{
    return _set;
}

void OverrideCursorHolder::set(Qt::CursorShape shape)
{
    if (_set || !haveApplication())
        return;
    QGuiApplication::setOverrideCursor(QCursor(shape));
    _set = true;
    _shape = shape;
}

void OverrideCursorHolder::restore()
{
    if (!_set)
        return;
    if (!haveApplication()) {
        _set = false;
        return;
    }
    const QCursor *top = QGuiApplication::overrideCursor();
    if (!top) {
        // Someone popped it already.
        _set = false;
        return;
    }
    if (top->shape() == _shape) {
        QGuiApplication::restoreOverrideCursor();
        _set = false;
        return;
    }
    // Another owner pushed over ours: lift theirs, drop ours, put theirs back. Deeper
    // than one we cannot see; ours then stays until a later call finds it on top.
    const QCursor above = *top;
    QGuiApplication::restoreOverrideCursor();
    const QCursor *below = QGuiApplication::overrideCursor();
    if (!below || below->shape() == _shape) {
        if (below)
            QGuiApplication::restoreOverrideCursor();
        _set = false;
    }
    QGuiApplication::setOverrideCursor(above);
}

bool overrideCursorHasShape(Qt::CursorShape shape)
{
    if (!haveApplication())
        return false;
    const QCursor *current = QGuiApplication::overrideCursor();
    return current && current->shape() == shape;
}

} // namespace varnel
