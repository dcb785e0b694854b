#include "varnel/widgets/modernwindow.h"

#include "varnel/errors.h"
#include "varnel/widgets/clipcaption.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/modernwindow_p.h"
#include "varnel/widgets/tooltip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace varnel {

namespace {

// Width of the band along the window's edges where a press starts a resize.
constexpr int RESIZE_BORDER = 6;
constexpr int FRAME_WIDTH = 1;
constexpr int BUTTON_WIDTH = 40;
constexpr int ICON_SIZE = 16;

bool startSystemMove(QWindow *window)
{
    return window->startSystemMove();
}

detail::SystemMoveStarter systemMoveStarter = &startSystemMove;

bool isFramed(const QWidget *window)
{
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The title bar's button glyphs, drawn at any size, so that they stay sharp on every
// screen and need no icon files. They take the colour of what they stand on as they
// are drawn: the window's text, as the title beside them, while the flat button shows
// the window's background, the button's text while the style draws a panel under it
// (hovered or pressed); the palette (or style sheet) gives both, and a change of
// either repaints it.
class TitleGlyphEngine : public QIconEngine
{
public:
    enum Glyph { Minimize, Maximize, Restore, Close };

    TitleGlyphEngine(Glyph glyph, const QWidget *button)
        : _glyph(glyph)
        , _button(button)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QColor color = _button
            ? detail::groundInk(_button, detail::IconGround::Button, mode)
            : QGuiApplication::palette().color(
                mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
        // Whole pixels, and lines of an odd width on pixel centres: a line between two
        // rows of pixels would show in neither at full colour.
        const qreal side = std::round(std::min(rect.width(), rect.height()) * 0.625);
        const qreal width = std::max<qreal>(1.0, std::round(side / 10));
        const qreal offset = std::fmod(width, 2.0) / 2;
        const auto snap = [offset](qreal v) { return std::round(v - offset) + offset; };
        const QPointF centre(snap(QRectF(rect).center().x()), snap(QRectF(rect).center().y()));
        const QRectF box(snap(centre.x() - side / 2), snap(centre.y() - side / 2), side, side);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(color, width));
        painter->setBrush(Qt::NoBrush);
        switch (_glyph) {
        case Minimize:
            painter->drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
            break;
        case Maximize:
            painter->drawRect(box);
            break;
        case Restore: {
            const qreal shift = std::round(side / 4);
            painter->drawRect(box.adjusted(0, shift, -shift, 0));
            const QPointF corner[] = {{box.left() + shift, box.top() + shift},
                                      {box.left() + shift, box.top()},
                                      {box.right(), box.top()},
                                      {box.right(), box.bottom() - shift},
                                      {box.right() - shift, box.bottom() - shift}};
            painter->drawPolyline(corner, 5);
            break;
        }
        case Close:
            // A diagonal through pixel centres covers none of them whole at the
            // width of the straight lines: wider by the diagonal of a pixel, it does,
            // and looks as heavy as they do.
            painter->setPen(QPen(color, width * std::numbers::sqrt2));
            painter->drawLine(box.topLeft(), box.bottomRight());
            painter->drawLine(box.topRight(), box.bottomLeft());
            break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new TitleGlyphEngine(_glyph, _button); }

private:
    Glyph _glyph;
    QPointer<const QWidget> _button;
};

void setGlyph(QToolButton *button, TitleGlyphEngine::Glyph glyph)
{
    button->setIcon(QIcon(new TitleGlyphEngine(glyph, button)));
}

// A window title with Qt's "[*]" placeholder resolved as Qt's own title bars do.
QString displayedTitle(const QWidget *window)
{
    QString title = window->windowTitle();
    const QString marker = window->isWindowModified() ? QStringLiteral("*") : QString();
    title.replace(QLatin1String("[*][*]"), QStringLiteral("\x01"));
    title.replace(QLatin1String("[*]"), marker);
    title.replace(QLatin1Char('\x01'), QLatin1String("[*]"));
    return title;
}

// The frame line along the window's edges, above its contents. The contents reach the
// edges, in every state of the window: were they kept inside the line, maximizing and
// restoring the window would change its minimum size, which Qt hands the window manager
// anew in the window's size hints, and some window managers then keep the maximized
// size when they restore the window.
class FrameLine : public QWidget
{
public:
    explicit FrameLine(QWidget *window)
        : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow();
    }

    // Takes the window's size and shows while the window is framed.
    void follow()
    {
        QWidget *window = parentWidget();
        const QRect rect = window->rect();
        setGeometry(rect);
        // Only the line covers the contents: what lies inside it is painted and
        // scrolled as if the line were not there.
        setMask(QRegion(rect) - QRegion(rect.adjusted(FRAME_WIDTH, FRAME_WIDTH, -FRAME_WIDTH, -FRAME_WIDTH)));
        setVisible(isFramed(window));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(parentWidget()->palette().color(QPalette::Mid), FRAME_WIDTH));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

detail::SystemMoveStarter detail::setSystemMoveStarter(SystemMoveStarter starter)
{
    return std::exchange(systemMoveStarter, starter ? starter : &startSystemMove);
}

// What both frameless bases share: the window flag, the title bar, the contents
// margins that keep the layout clear of it, the frame line and resizing at the edges.
class FramelessWindowFrame : public QObject
{
public:
    explicit FramelessWindowFrame(QWidget *window)
        : QObject(window)
        , _window(window)
    {
        _window->setWindowFlag(Qt::FramelessWindowHint, true);
        // Before the title bar's: the title bar raises itself when the window shows,
        // then the frame line goes above it.
        _window->installEventFilter(this);
        _titleBar = new QModernTitleBar(_window);
        _frameLine = new FrameLine(_window);
        _window->setContentsMargins(0, _titleBar->height(), 0, 0);
    }

    QModernTitleBar *titleBar() const { return _titleBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window) {
            switch (event->type()) {
            case QEvent::WinIdChange:
                _attachHandle();
                break;
            case QEvent::Show:
                _attachHandle();
                if (_frameLine)
                    _frameLine->raise();
                break;
            case QEvent::ChildAdded:
                // Widgets added later go on top: the line stays above them.
                if (_frameLine && static_cast<QChildEvent *>(event)->child()->isWidgetType())
                    _frameLine->raise();
                break;
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                if (_frameLine)
                    _frameLine->follow();
                break;
            default:
                break;
            }
            return false;
        }
        if (watched == _handle)
            return _handleWindowEvent(event);
        return false;
    }

private:
    void _attachHandle()
    {
        QWindow *handle = _window->windowHandle();
        if (handle == _handle)
            return;
        if (_handle)
            _handle->removeEventFilter(this);
        _handle = handle;
        if (_handle)
            _handle->installEventFilter(this);
    }

    Qt::Edges _edgesAt(const QPoint &pos) const
    {
        // Whether the window is on screen, not whether Qt holds it minimized: a window
        // manager without minimizing leaves a minimized window where it is.
        if (!isFramed(_window) || !_handle || !_handle->isExposed())
            return {};
        Qt::Edges edges;
        const QRect rect = _window->rect();
        if (_window->minimumWidth() != _window->maximumWidth()) {
            if (pos.x() < RESIZE_BORDER)
                edges |= Qt::LeftEdge;
            else if (pos.x() >= rect.width() - RESIZE_BORDER)
                edges |= Qt::RightEdge;
        }
        if (_window->minimumHeight() != _window->maximumHeight()) {
            if (pos.y() < RESIZE_BORDER)
                edges |= Qt::TopEdge;
            else if (pos.y() >= rect.height() - RESIZE_BORDER)
                edges |= Qt::BottomEdge;
        }
        return edges;
    }

    void _showCursorFor(Qt::Edges edges, const QPoint &pos)
    {
        if (edges) {
            Qt::CursorShape shape = Qt::SizeAllCursor;
            if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
                shape = Qt::SizeHorCursor;
            else if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
                shape = Qt::SizeVerCursor;
            else if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                shape = Qt::SizeFDiagCursor;
            else
                shape = Qt::SizeBDiagCursor;
            _handle->setCursor(shape);
            _edgeCursor = true;
            return;
        }
        if (!_edgeCursor)
            return;
        // Back to the cursor of the widget under the pointer, as Qt would show it.
        QWidget *widget = _window->childAt(pos);
        while (widget && !widget->testAttribute(Qt::WA_SetCursor))
            widget = widget->parentWidget();
        _handle->setCursor(widget ? widget->cursor() : _window->cursor());
        _edgeCursor = false;
    }

    void _resizeTo(const QPoint &globalPos)
    {
        const QPoint delta = globalPos - _pressGlobal;
        const QRect start = _pressGeometry;
        const QSize minimum = _window->minimumSize();
        const QSize maximum = _window->maximumSize();
        QRect target = start;
        if (_resizeEdges & Qt::LeftEdge) {
            const int width = std::clamp(start.width() - delta.x(), minimum.width(), maximum.width());
            target.setLeft(start.right() + 1 - width);
        } else if (_resizeEdges & Qt::RightEdge) {
            target.setWidth(std::clamp(start.width() + delta.x(), minimum.width(), maximum.width()));
        }
        if (_resizeEdges & Qt::TopEdge) {
            const int height = std::clamp(start.height() - delta.y(), minimum.height(), maximum.height());
            target.setTop(start.bottom() + 1 - height);
        } else if (_resizeEdges & Qt::BottomEdge) {
            target.setHeight(std::clamp(start.height() + delta.y(), minimum.height(), maximum.height()));
        }
        _window->setGeometry(target);
    }

    bool _handleWindowEvent(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (_resizing) {
                if (mouse->buttons() & Qt::LeftButton) {
                    _resizeTo(mouse->globalPosition().toPoint());
                    return true;
                }
                _resizing = false;
            }
            if (mouse->buttons() == Qt::NoButton) {
                const QPoint pos = mouse->position().toPoint();
                _showCursorFor(_edgesAt(pos), pos);
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const Qt::Edges edges = _edgesAt(mouse->position().toPoint());
            if (!edges)
                return false;
            if (_handle->startSystemResize(edges))
                return true;
            // No help from the window system: follow the pointer ourselves.
            _resizing = true;
            _resizeEdges = edges;
            _pressGlobal = mouse->globalPosition().toPoint();
            _pressGeometry = _window->geometry();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (_resizing) {
                _resizing = false;
                return true;
            }
            return false;
        case QEvent::Leave:
            if (_edgeCursor) {
                _handle->unsetCursor();
                _edgeCursor = false;
            }
            return false;
        default:
            return false;
        }
    }

    QWidget *_window;
    QModernTitleBar *_titleBar = nullptr;
    FrameLine *_frameLine = nullptr;
    QPointer<QWindow> _handle;
    bool _edgeCursor = false;
    bool _resizing = false;
    Qt::Edges _resizeEdges;
    QPoint _pressGlobal;
    QRect _pressGeometry;
};

// --- QModernTitleBar ---------------------------------------------------------------

QModernTitleBar::QModernTitleBar(QWidget *window)
    : QWidget(window)
    , _window(window)
{
    if (!window)
        throw TypeError(QStringLiteral("window must not be null"));
    setObjectName(QStringLiteral("title-bar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(HEIGHT);

    _iconLabel = new QLabel;
    _iconLabel->setObjectName(QStringLiteral("title-bar-icon"));
    _iconLabel->setFixedSize(ICON_SIZE, ICON_SIZE);
    _titleLabel = new QClipcaption;
    _titleLabel->setObjectName(QStringLiteral("title-bar-title"));
    _titleLabel->setLength(3);
    _minimizeButton = _makeButton(QStringLiteral("title-bar-minimize"));
    _maximizeButton = _makeButton(QStringLiteral("title-bar-maximize"));
    _closeButton = _makeButton(QStringLiteral("title-bar-close"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(_iconLabel);
    layout->addWidget(_titleLabel, 1);
    layout->addWidget(_minimizeButton);
    layout->addWidget(_maximizeButton);
    layout->addWidget(_closeButton);

    connect(_minimizeButton, &QToolButton::clicked, this, [this] {
        if (_window)
            _window->showMinimized();
    });
    connect(_maximizeButton, &QToolButton::clicked, this, [this] { _toggleMaximized(); });
    // Queued: a host may delete the window, and this button with it, when it
    // closes, while the button still handles its release.
    connect(_closeButton, &QToolButton::clicked, _window, &QWidget::close, Qt::QueuedConnection);

    _window->installEventFilter(this);
    _place();
    _updateTitle();
    _updateButtons();
}

QModernTitleBar::~QModernTitleBar() = default;

QToolButton *QModernTitleBar::_makeButton(const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(BUTTON_WIDTH, HEIGHT);
    button->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    // Named by _updateButtons: a screen reader says what the glyph shows, and a pointer
    // resting on it gets the same words. Below the bar: above it there is no room in a
    // window maximized or at the screen's top, and a tip held on the screen would cover
    // the button, under the pointer.
    button->installEventFilter(new QToolTipFilter(button, QToolTipPosition::Bottom));
    return button;
}

QAbstractButton *QModernTitleBar::windowButton(WindowButton button) const
{
    switch (button) {
    case WindowButton::Minimize:
        return _minimizeButton;
    case WindowButton::Maximize:
        return _maximizeButton;
    case WindowButton::Close:
        return _closeButton;
    }
    throw ValueError(QStringLiteral("unknown window button"));
}

void QModernTitleBar::setWindowButtonVisible(WindowButton button, bool visible)
{
    windowButton(button)->setVisible(visible);
}

bool QModernTitleBar::isWindowButtonVisible(WindowButton button) const
{
    return !windowButton(button)->isHidden();
}

void QModernTitleBar::_place()
{
    setGeometry(0, 0, _window->width(), HEIGHT);
}

void QModernTitleBar::_updateTitle()
{
    _titleLabel->setText(displayedTitle(_window));
    const QIcon icon = _window->windowIcon();
    _iconLabel->setVisible(!icon.isNull());
    _iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(ICON_SIZE, ICON_SIZE));
}

void QModernTitleBar::_updateButtons()
{
    const auto name = [](QToolButton *button, const char *text) {
        const QString translated = QCoreApplication::translate("QModernTitleBar", text);
        button->setAccessibleName(translated);
        button->setToolTip(translated);
    };
    const bool maximized = _window && _window->isMaximized();
    setGlyph(_minimizeButton, TitleGlyphEngine::Minimize);
    name(_minimizeButton, QT_TRANSLATE_NOOP("QModernTitleBar", "Minimize"));
    setGlyph(_maximizeButton, maximized ? TitleGlyphEngine::Restore : TitleGlyphEngine::Maximize);
    name(_maximizeButton,
         maximized ? QT_TRANSLATE_NOOP("QModernTitleBar", "Restore")
                   : QT_TRANSLATE_NOOP("QModernTitleBar", "Maximize"));
    setGlyph(_closeButton, TitleGlyphEngine::Close);
    name(_closeButton, QT_TRANSLATE_NOOP("QModernTitleBar", "Close"));
}

void QModernTitleBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        _updateButtons();
    QWidget::changeEvent(event);
}

void QModernTitleBar::_toggleMaximized()
{
    if (!_window)
        return;
    if (_window->isMaximized())
        _window->showNormal();
    else
        _window->showMaximized();
}

bool QModernTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Resize:
            _place();
            break;
        case QEvent::Show:
            raise();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ModifiedChange:
            _updateTitle();
            break;
        case QEvent::WindowStateChange:
            _updateButtons();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QModernTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_window) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Moving waits for the drag distance: the press may be the first of a double
    // click, whose second click would never reach us once the window system has
    // taken the pointer for a system move.
    _pressed = true;
    _dragging = false;
    _pressPos = event->globalPosition().toPoint();
    _dragOffset = _pressPos - _window->pos();
}

void QModernTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressed || !_window || !(event->buttons() & Qt::LeftButton)) {
        _pressed = _dragging = false;
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint globalPos = event->globalPosition().toPoint();
    if (!_dragging) {
        if ((globalPos - _pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        if (!isFramed(_window)) {
            _pressed = false;
            if (QWindow *handle = _window->windowHandle())
                systemMoveStarter(handle);
            return;
        }
        // The window first catches up with the pointer: the window system moves it on
        // from where it stands, and the point the user grabbed would lag behind the
        // pointer by the drag distance.
        _window->move(globalPos - _dragOffset);
        QWindow *handle = _window->windowHandle();
        if (handle && systemMoveStarter(handle)) {
            _pressed = false;
            return;
        }
        _dragging = true;
        return;
    }
    _window->move(globalPos - _dragOffset);
}

void QModernTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    _pressed = _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void QModernTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isWindowButtonVisible(WindowButton::Maximize)) {
        _pressed = _dragging = false;
        _toggleMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// --- ModernWindowBase ---------------------------------------------------------------

ModernWindowBase::ModernWindowBase(QWidget *window)
    : _frame(new FramelessWindowFrame(window))
{ }

ModernWindowBase::~ModernWindowBase() = default;

QModernTitleBar *ModernWindowBase::titleBar() const
{
    return _frame->titleBar();
}

void ModernWindowBase::setWindowButtonVisible(WindowButton button, bool visible)
{
    titleBar()->setWindowButtonVisible(button, visible);
}

bool ModernWindowBase::isWindowButtonVisible(WindowButton button) const
{
    return titleBar()->isWindowButtonVisible(button);
}

// --- QModernMainWindow -------------------------------------------------------------

QModernMainWindow::QModernMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ModernWindowBase(this)
{ }

QModernMainWindow::~QModernMainWindow() = default;

// --- QModernDialog -----------------------------------------------------------------

QModernDialog::QModernDialog(QWidget *parent)
    : QDialog(parent)
    , ModernWindowBase(this)
{ }

QModernDialog::~QModernDialog() = default;

} // namespace varnel
