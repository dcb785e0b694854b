#include "varnel/widgets/scrivane/extension.h"

#include "varnel/errors.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QEvent>

namespace varnel {

namespace {

// The events whose handlers paint a panel or act on the pointer or keys over it, and
// so read its editor.
bool readsEditor(QEvent::Type type)
{
    switch (type) {
    case QEvent::Paint:
    case QEvent::Enter:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

QCodeExtension::QCodeExtension(QScrivane *editor)
    : QWidget(nullptr)
    , _editor(editor)
{
    if (!editor)
        throw TypeError(QStringLiteral("an extension needs an editor"));
}

QCodeExtension::~QCodeExtension()
{
    // Deleted directly, it is forgotten as if it were uninstalled.
    if (QScrivane *editor = _editor)
        editor->_forgetExtension(this);
}

QScrivane *QCodeExtension::editor() const
{
    return _editor;
}

void QCodeExtension::_forgetEditor()
{
    _editor.clear();
}

QString QCodeExtension::extensionName() const
{
    return A_NAME;
}

int QCodeExtension::zOrder() const
{
    return A_Z_ORDER;
}

void QCodeExtension::activate()
{ }

void QCodeExtension::deactivate()
{ }

void QCodeExtension::setFont(const QFont &font)
{
    QWidget::setFont(font);
}

bool QCodeExtension::editorEvent(QEvent *)
{
    return false;
}

bool QCodeExtension::editorMouseMoveEvent(QMouseEvent *)
{
    return false;
}

bool QCodeExtension::editorMousePressEvent(QMouseEvent *)
{
    return false;
}

bool QCodeExtension::beforeEditorKeyPressEvent(QKeyEvent *)
{
    return false;
}

void QCodeExtension::afterEditorKeyPressEvent(QKeyEvent *)
{ }

QCodePanel::QCodePanel(QScrivane *editor)
    : QCodeExtension(editor)
{
    setParent(editor);
}

QCodePanel::~QCodePanel()
{
    // Here, before Qt takes the widget apart, it is still a panel: the layout can let
    // it go and give its room back.
    if (QScrivane *editor = this->editor())
        editor->_forgetExtension(this, this);
}

QCodePanel::Area QCodePanel::area() const
{
    return A_AREA;
}

int QCodePanel::areaGravity() const
{
    return A_AREA_GRAVITY;
}

bool QCodePanel::isScrollable() const
{
    return A_SCROLLABLE;
}

void QCodePanel::adjustPosition()
{ }

void QCodePanel::update(const std::optional<QRect> &rect, int)
{
    // Side panels run beside the viewport, so they repaint the stripe level with the
    // rows the editor repaints; other panels lie elsewhere and repaint whole.
    const bool beside = area() == Area::Left || area() == Area::Right;
    if (beside && rect && rect->isValid())
        QWidget::update(0, rect->y(), width(), rect->height());
    else
        QWidget::update();
}

bool QCodePanel::event(QEvent *event)
{
    // While the editor is torn down Qt may still paint the panel or tell it that the
    // pointer entered (a repaint at once elsewhere in the window paints it too); the
    // editor is no longer one by then, so the handlers must not run.
    if (!editor() && readsEditor(event->type())) {
        event->accept();
        return true;
    }
    // The area is only known through the virtual accessor, so it is read once the
    // panel is fully built: it is polished before it first shows.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        setAttribute(Qt::WA_TransparentForMouseEvents, area() == Area::Float);
    return QCodeExtension::event(event);
}

} // namespace varnel
