#include "varnel/widgets/scrivane/extension.h"

#include "varnel/errors.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QEvent>

namespace varnel {

QCodeExtension::QCodeExtension(QScrivane *editor)
    : QWidget(nullptr)
    , _editor(editor)
{
    if (!editor)
        throw TypeError(QStringLiteral("an extension needs an editor"));
}

QCodeExtension::~QCodeExtension() = default;

QScrivane *QCodeExtension::editor() const
{
    return _editor;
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

QCodePanel::~QCodePanel() = default;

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
    // The area is only known through the virtual accessor, so it is read once the
    // panel is fully built: it is polished before it first shows.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        setAttribute(Qt::WA_TransparentForMouseEvents, area() == Area::Float);
    return QCodeExtension::event(event);
}

} // namespace varnel
