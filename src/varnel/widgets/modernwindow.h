#pragma once

#include "varnel/global.h"

#include <QDialog>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace varnel {

class FramelessWindowFrame;
class QClipcaption;

/// The title bar of the library's frameless windows: the window's icon and title,
/// then its Minimize, Maximize (Restore while maximized) and Close buttons. Dragging
/// the bar moves the window, a double click on it maximizes or restores the window
/// while its Maximize button is shown.
///
/// Its height is HEIGHT from construction on. The window it serves makes it; it
/// follows that window's title, icon and state by itself. Style sheets reach it and
/// its parts by object name: "title-bar", "title-bar-icon", "title-bar-title",
/// "title-bar-minimize", "title-bar-maximize" and "title-bar-close".
class VARNEL_EXPORT QModernTitleBar : public QWidget
{
    Q_OBJECT

public:
    enum class WindowButton { Minimize, Maximize, Close };
    Q_ENUM(WindowButton)

    /// The bar's fixed height, in pixels.
    static constexpr int HEIGHT = 32;

    /// A bar at the top of `window` (its parent). Throws TypeError for null.
    explicit QModernTitleBar(QWidget *window);
    ~QModernTitleBar() override;

    /// Shows or hides one of the bar's buttons; a hidden button stays hidden,
    /// whatever becomes of the window, until it is shown here again.
    void setWindowButtonVisible(WindowButton button, bool visible);
    /// Whether the button is to be shown (it shows while the window does).
    bool isWindowButtonVisible(WindowButton button) const;
    QAbstractButton *windowButton(WindowButton button) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QToolButton *_makeButton(const QString &objectName);
    void _place();
    void _updateTitle();
    void _updateButtons();
    void _toggleMaximized();

    QPointer<QWidget> _window;
    QLabel *_iconLabel = nullptr;
    QClipcaption *_titleLabel = nullptr;
    QToolButton *_minimizeButton = nullptr;
    QToolButton *_maximizeButton = nullptr;
    QToolButton *_closeButton = nullptr;
    // A left press on the bar that may still become a move of the window: once the
    // pointer has gone the drag distance from _pressPos, the window system moves the
    // window, or the window follows the pointer itself (_dragging), keeping
    // _dragOffset between the pointer and the window's origin.
    bool _pressed = false;
    bool _dragging = false;
    QPoint _pressPos;
    QPoint _dragOffset;
};

/// What the frameless bases offer of their title bar, and what they share inside.
class VARNEL_EXPORT ModernWindowBase
{
public:
    using WindowButton = QModernTitleBar::WindowButton;

    QModernTitleBar *titleBar() const;
    void setWindowButtonVisible(WindowButton button, bool visible);
    bool isWindowButtonVisible(WindowButton button) const;

protected:
    /// Makes `window` frameless and gives it its title bar.
    explicit ModernWindowBase(QWidget *window);
    ~ModernWindowBase();
    ModernWindowBase(const ModernWindowBase &) = delete;
    ModernWindowBase &operator=(const ModernWindowBase &) = delete;

private:
    FramelessWindowFrame *_frame = nullptr;
};

/// A frameless main window with a title bar of its own (titleBar()), resizable at
/// its edges. Its layout (tool bars, docks, central widget) lies below the title bar,
/// whose place contents margins keep (a subclass may replace them), and reaches the
/// window's other edges in every state; a one-pixel frame line runs along the edges,
/// above the contents, while the window is neither maximized nor full screen. So a
/// change of state leaves the window's size limits, and the size hints that the window
/// system reads from them, as they are.
///
/// Moving and resizing are handed to the window system where it supports that
/// (QWindow::startSystemMove(), startSystemResize()) and done by the window itself
/// elsewhere.
class VARNEL_EXPORT QModernMainWindow : public QMainWindow, public ModernWindowBase
{
    Q_OBJECT

public:
    explicit QModernMainWindow(QWidget *parent = nullptr);
    ~QModernMainWindow() override;
};

/// A frameless dialog with a title bar of its own (titleBar()), resizable at its
/// edges. A subclass that sets no contents margins gets its layout below the title
/// bar; contents margins that it sets are measured from the dialog's top edge, so they
/// must leave the title bar's height free at the top themselves. A one-pixel frame
/// line runs along the edges, above the contents, as in QModernMainWindow.
class VARNEL_EXPORT QModernDialog : public QDialog, public ModernWindowBase
{
    Q_OBJECT

public:
    explicit QModernDialog(QWidget *parent = nullptr);
    ~QModernDialog() override;
};

} // namespace varnel
