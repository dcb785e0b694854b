#include "varnel/widgets/hallframe.h"

#include "varnel/errors.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/toolbar.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDockWidget>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>

#include <algorithm>

namespace varnel {

namespace {

// The panel as a KeyError names it.
QString panelKey(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("None");
    return QStringLiteral("<%1 \"%2\" at 0x%3>")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
             QString::number(quintptr(widget), 16));
}

// The docks' empty title bar. Its size hint is empty rather than a plain widget's
// invalid one, which Qt would add to a dock's minimum height as -1: a shown dock
// whose page stack has no page left would then get a negative minimum size.
class NoTitleBar : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(0, 0); }
};

// A group's list holds null for a panel whose button was deleted.
bool anyChecked(const QList<QGadgetkey *> &buttons)
{
    return std::any_of(buttons.cbegin(), buttons.cend(),
                       [](const QGadgetkey *b) { return b && b->isChecked(); });
}

bool anyButton(const QList<QGadgetkey *> &buttons)
{
    return std::any_of(buttons.cbegin(), buttons.cend(), [](const QGadgetkey *b) { return b != nullptr; });
}

} // namespace

QHallframe::QHallframe()
    : QModernMainWindow()
{
    _leftStacked = new QStackedWidget;
    _leftDock = _makeDock(QStringLiteral("left-dock"), Qt::LeftDockWidgetArea, _leftStacked);

    _rightStacked = new QStackedWidget;
    _rightDock = _makeDock(QStringLiteral("right-dock"), Qt::RightDockWidgetArea, _rightStacked);

    _bottomSplitter = new QSplitter(Qt::Horizontal);
    _bottomDock = _makeDock(QStringLiteral("bottom-dock"), Qt::BottomDockWidgetArea, _bottomSplitter);
    _leftBottomStacked = new QStackedWidget;
    _rightBottomStacked = new QStackedWidget;
    _bottomSplitter->addWidget(_leftBottomStacked);
    _bottomSplitter->addWidget(_rightBottomStacked);
    _bottomSplitter->setStretchFactor(0, 1);
    _bottomSplitter->setStretchFactor(1, 1);
    _bottomSplitterHandleWidth = _bottomSplitter->handleWidth();

    _leftToolBar = _makeSideToolBar(QStringLiteral("left-tool-bar"), Qt::LeftToolBarArea, &_leftSpacer,
                                    &_leftSpacerAction);
    _rightToolBar = _makeSideToolBar(QStringLiteral("right-tool-bar"), Qt::RightToolBarArea, &_rightSpacer,
                                     &_rightSpacerAction);

    _topToolBar = new QToolBar(QString(), QStringLiteral("top-tool-bar"));
    _topToolBar->setMovable(false);
    _topToolBar->setOrientation(Qt::Horizontal);
    addToolBar(Qt::TopToolBarArea, _topToolBar);
}

QHallframe::~QHallframe()
{
    // The panels die with the window's children, after this object has stopped
    // being a QHallframe.
    for (const QMetaObject::Connection &watch : std::as_const(_panelWatches))
        disconnect(watch);
    for (const QMetaObject::Connection &watch : std::as_const(_buttonWatches))
        disconnect(watch);
}

QDockWidget *QHallframe::_makeDock(const QString &objectName, Qt::DockWidgetArea area, QWidget *content)
{
    auto *dock = new QDockWidget(this);
    // saveState() and restoreState() know a dock by its name.
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new NoTitleBar);
    QMainWindow::addDockWidget(area, dock);
    dock->setWidget(content);
    dock->hide();
    dock->installEventFilter(this);
    return dock;
}

QToolBar *QHallframe::_makeSideToolBar(const QString &objectName, Qt::ToolBarArea area, QWidget **spacer,
                                       ::QAction **spacerAction)
{
    auto *bar = new QToolBar(QString(), objectName);
    bar->setMovable(false);
    bar->setOrientation(Qt::Vertical);
    addToolBar(area, bar);
    bar->hide();
    bar->installEventFilter(this);
    *spacer = new QWidget;
    (*spacer)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    *spacerAction = bar->addWidget(*spacer);
    return bar;
}

QToolBar *QHallframe::toolBar() const
{
    return _topToolBar;
}

::QAction *QHallframe::actionForName(::QToolBar *toolbar, const QString &objectName)
{
    const QList<::QAction *> entries = toolbar->actions();
    for (::QAction *entry : entries) {
        const QWidget *widget = toolbar->widgetForAction(entry);
        if (widget && widget->objectName() == objectName)
            return entry;
    }
    return nullptr;
}

QGadgetkey *QHallframe::addDockWidget(Area area, QWidget *widget, const QIcon &icon, QWidget *before,
                                      const QString &namedIcon)
{
    if (!widget)
        throw TypeError(QStringLiteral("addDockWidget(): widget must not be null"));
    Group group;
    bool top = false;
    switch (area) {
    case Area::Left:
        group = {&_leftTopButtons, _leftStacked, _leftToolBar, _leftDock};
        top = true;
        break;
    case Area::Right:
        group = {&_rightTopButtons, _rightStacked, _rightToolBar, _rightDock};
        top = true;
        break;
    case Area::BottomLeft:
        group = {&_leftBottomButtons, _leftBottomStacked, _leftToolBar, _bottomDock};
        break;
    case Area::BottomRight:
        group = {&_rightBottomButtons, _rightBottomStacked, _rightToolBar, _bottomDock};
        break;
    default:
        throw ValueError(QStringLiteral("addDockWidget(): unknown area %1").arg(int(area)));
    }
    // A second button for the same panel would break the pairing of buttons and pages.
    const auto existing = _widgetButtons.constFind(widget);
    if (existing != _widgetButtons.cend()) {
        if (*existing)
            return *existing;
        // Its button was deleted: the panel comes back as a new one.
        removeDockWidget(widget);
    }

    auto *button
        = new QGadgetkey(QString(), icon, QString(), true, false, {}, {}, widget->objectName(), namedIcon);
    _widgetButtons.insert(widget, button);
    _buttonWatches.insert(
        button, connect(button, &QObject::destroyed, this, [this, button] { _buttonDestroyed(button); }));

    group.stacked->addWidget(widget);
    connect(button, &QAbstractButton::toggled, this, [this, panel = QPointer<QWidget>(widget)](bool checked) {
        if (!panel)
            return;
        try {
            setDockWidgetVisible(panel, checked);
        } catch (const Error &) {
            // The button of a panel that was removed: nothing to show or hide.
        }
    });
    if (top) {
        ::QAction *anchor = group.toolBar == _leftToolBar ? _leftSpacerAction : _rightSpacerAction;
        if (before && !group.buttons->isEmpty()) {
            anchor = actionForName(group.toolBar, before->objectName());
            if (!anchor)
                anchor = group.toolBar->actions().value(0);
        }
        group.toolBar->insertWidget(anchor, button);
    } else {
        ::QAction *anchor = before ? actionForName(group.toolBar, before->objectName()) : nullptr;
        if (anchor)
            group.toolBar->insertWidget(anchor, button);
        else
            group.toolBar->addWidget(button);
    }
    group.buttons->append(button);
    _panelWatches.insert(
        widget, connect(widget, &QObject::destroyed, this, [this, widget] { _panelDestroyed(widget); }));

    _showSideToolBars(false);
    return button;
}

void QHallframe::_showSideToolBars(bool mayHide)
{
    const bool left = anyButton(_leftTopButtons) || anyButton(_leftBottomButtons);
    if (left || mayHide)
        _leftToolBar->setVisible(left);
    const bool right = anyButton(_rightTopButtons) || anyButton(_rightBottomButtons);
    if (right || mayHide)
        _rightToolBar->setVisible(right);
}

std::array<QHallframe::Group, 4> QHallframe::_groups()
{
    return {{
        {&_leftTopButtons, _leftStacked, _leftToolBar, _leftDock},
        {&_rightTopButtons, _rightStacked, _rightToolBar, _rightDock},
        {&_leftBottomButtons, _leftBottomStacked, _leftToolBar, _bottomDock},
        {&_rightBottomButtons, _rightBottomStacked, _rightToolBar, _bottomDock},
    }};
}

QHallframe::Group QHallframe::_topGroupOf(QGadgetkey *button)
{
    if (_leftTopButtons.contains(button))
        return {&_leftTopButtons, _leftStacked, _leftToolBar, _leftDock};
    if (_rightTopButtons.contains(button))
        return {&_rightTopButtons, _rightStacked, _rightToolBar, _rightDock};
    return {};
}

QHallframe::Group QHallframe::_bottomGroupOf(QGadgetkey *button)
{
    if (_leftBottomButtons.contains(button))
        return {&_leftBottomButtons, _leftBottomStacked, _leftToolBar, _bottomDock};
    if (_rightBottomButtons.contains(button))
        return {&_rightBottomButtons, _rightBottomStacked, _rightToolBar, _bottomDock};
    return {};
}

void QHallframe::setDockWidgetVisible(QWidget *widget, bool visible)
{
    const auto entry = _widgetButtons.constFind(widget);
    if (entry == _widgetButtons.cend())
        throw KeyError(panelKey(widget));
    QGadgetkey *button = *entry;
    if (!button)
        return;
    const Group top = _topGroupOf(button);
    if (top.buttons) {
        _updateTopDock(button, visible, top);
        return;
    }
    const Group bottom = _bottomGroupOf(button);
    if (bottom.buttons)
        _updateBottomDock(button, visible, bottom);
}

void QHallframe::showDockWidget(QWidget *widget)
{
    setDockWidgetVisible(widget, true);
}

void QHallframe::hideDockWidget(QWidget *widget)
{
    setDockWidgetVisible(widget, false);
}

// Every setChecked() that changes a button re-enters setDockWidgetVisible() through
// the button's toggled(); the nesting ends at a button that already has its state,
// and each level leaves the group as the outermost call wants it. A host's slot on
// toggled() may delete buttons meanwhile: the live list is read at every step.
void QHallframe::_updateButtonGroup(const QList<QGadgetkey *> &buttons, QGadgetkey *current,
                                    QStackedWidget *stacked, bool visible)
{
    if (!visible) {
        current->setChecked(false);
        return;
    }
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QGadgetkey *button = buttons.at(i);
        if (!button)
            continue;
        if (button == current) {
            button->setChecked(true);
            stacked->setCurrentIndex(int(i));
        } else {
            button->setChecked(false);
        }
    }
}

void QHallframe::_updateTopDock(QGadgetkey *button, bool visible, const Group &group)
{
    _updateButtonGroup(*group.buttons, button, group.stacked, visible);
    if (anyChecked(*group.buttons))
        group.dock->show();
    else
        group.dock->hide();
}

void QHallframe::_updateBottomDock(QGadgetkey *button, bool visible, const Group &group)
{
    _updateButtonGroup(*group.buttons, button, group.stacked, visible);
    // Qt hid the dock and its buttons go off one by one: the dock stays hidden, and
    // its halves stay as they are, as when both go off at once.
    if (_followedDock == _bottomDock)
        return;
    const bool leftVisible = anyChecked(_leftBottomButtons);
    const bool rightVisible = anyChecked(_rightBottomButtons);
    if (leftVisible && rightVisible) {
        _enableBottomSplitter(true);
        _leftBottomStacked->show();
        _rightBottomStacked->show();
        _bottomDock->show();
    } else if (leftVisible || rightVisible) {
        _enableBottomSplitter(false);
        _leftBottomStacked->setVisible(leftVisible);
        _rightBottomStacked->setVisible(rightVisible);
        _bottomDock->show();
    } else {
        _bottomDock->hide();
    }
}

// restoreState() shows and hides the docks itself: the buttons follow, as the
// user's clicks would have. What the window did itself needs nothing, its buttons
// already match.
void QHallframe::_followDock(QDockWidget *dock)
{
    std::array<Group, 2> groups;
    if (dock == _leftDock)
        groups = {{{&_leftTopButtons, _leftStacked, _leftToolBar, _leftDock}, {}}};
    else if (dock == _rightDock)
        groups = {{{&_rightTopButtons, _rightStacked, _rightToolBar, _rightDock}, {}}};
    else
        groups = {{{&_leftBottomButtons, _leftBottomStacked, _leftToolBar, _bottomDock},
                   {&_rightBottomButtons, _rightBottomStacked, _rightToolBar, _bottomDock}}};
    auto groupChecked = [](const Group &group) { return group.buttons && anyChecked(*group.buttons); };
    const bool checked = groupChecked(groups[0]) || groupChecked(groups[1]);

    if (dock->isHidden()) {
        if (!checked)
            return;
        const QScopedValueRollback<QDockWidget *> following(_followedDock, dock);
        for (const Group &group : groups) {
            // A host's slot on toggled() may change the list: it is read anew each time.
            for (qsizetype i = 0; group.buttons && i < group.buttons->size(); ++i) {
                if (QGadgetkey *button = group.buttons->at(i))
                    button->setChecked(false);
            }
        }
        return;
    }
    if (checked)
        return;
    // The pages the dock shows: its current page, or those of the bottom dock's
    // halves that are not closed.
    QList<QPointer<QGadgetkey>> toCheck;
    for (const Group &group : groups) {
        if (group.buttons && !group.stacked->isHidden())
            toCheck << group.buttons->value(group.stacked->currentIndex());
    }
    for (const QPointer<QGadgetkey> &button : std::as_const(toCheck)) {
        if (button)
            button->setChecked(true);
    }
}

void QHallframe::_enableBottomSplitter(bool enabled)
{
    _bottomSplitter->setChildrenCollapsible(!enabled);
    if (enabled) {
        _bottomSplitter->setHandleWidth(_bottomSplitterHandleWidth);
        _bottomSplitterDisabled = false;
    } else {
        // Disabled twice in a row (switching panels on one side), the width to come
        // back to is still the one read before the first time.
        if (!_bottomSplitterDisabled)
            _bottomSplitterHandleWidth = _bottomSplitter->handleWidth();
        _bottomSplitter->setHandleWidth(0);
        _bottomSplitterDisabled = true;
    }
    for (int i = 0; i < _bottomSplitter->count(); ++i)
        _bottomSplitter->handle(i)->setEnabled(enabled);
}

bool QHallframe::_detachButton(QGadgetkey *button)
{
    for (const Group &group : _groups()) {
        if (group.buttons->removeOne(button)) {
            _releaseButton(group.toolBar, button);
            return true;
        }
    }
    return false;
}

void QHallframe::_releaseButton(QToolBar *bar, QGadgetkey *button)
{
    bar->removeWidget(button);
    _keepButton(button);
    // The window no longer keeps track of it.
    disconnect(_buttonWatches.take(button));
}

void QHallframe::_keepButton(QGadgetkey *button)
{
    // Taken off its bar, a button has no parent left; the window keeps it, hidden,
    // since the host may still hold it.
    if (!button->parent()) {
        button->setParent(this);
        button->hide();
    }
}

void QHallframe::removeDockWidget(QWidget *widget)
{
    bool found = false;
    for (const Group &group : _groups()) {
        for (int i = 0; widget && i < group.stacked->count() && !found; ++i) {
            if (group.stacked->widget(i) != widget)
                continue;
            found = true;
            group.stacked->removeWidget(widget);
            if (i < group.buttons->size()) {
                if (QGadgetkey *button = group.buttons->takeAt(i))
                    _releaseButton(group.toolBar, button);
            }
        }
        if (found)
            break;
    }
    _showSideToolBars(true);
    if (!_widgetButtons.remove(widget))
        throw KeyError(panelKey(widget));
    disconnect(_panelWatches.take(widget));
}

void QHallframe::_panelDestroyed(QWidget *widget)
{
    _panelWatches.remove(widget);
    const auto entry = _widgetButtons.constFind(widget);
    if (entry == _widgetButtons.cend())
        return;
    QGadgetkey *button = *entry;
    _widgetButtons.erase(entry);
    // Qt takes the page out of its stack itself, after this; its list entry (a
    // button, or none) goes now, so that the i-th entry stays the i-th page's.
    bool found = false;
    for (const Group &group : _groups()) {
        const int i = group.stacked->indexOf(widget);
        if (i < 0 || i >= group.buttons->size())
            continue;
        found = true;
        if (QGadgetkey *taken = group.buttons->takeAt(i))
            _releaseButton(group.toolBar, taken);
        break;
    }
    if (!found && button)
        _detachButton(button);
    _showSideToolBars(true);
}

// Runs while the button is being destroyed: of it, only its QObject part is read.
void QHallframe::_buttonDestroyed(QGadgetkey *button)
{
    _buttonWatches.remove(button);
    bool listed = false;
    for (const Group &group : _groups()) {
        const qsizetype i = group.buttons->indexOf(button);
        if (i >= 0) {
            (*group.buttons)[i] = nullptr;
            listed = true;
        }
    }
    for (auto it = _widgetButtons.begin(); it != _widgetButtons.end(); ++it) {
        if (it.value() == button)
            it.value() = nullptr;
    }
    if (!listed)
        return;
    // Hiding a bar that still holds the button would send the dying button events:
    // its bar is hidden, when it must be, once it has lost the button.
    if (button->parent() == _leftToolBar || button->parent() == _rightToolBar)
        _dyingButtons.insert(button);
    else
        _showSideToolBars(true);
}

bool QHallframe::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        && (watched == _leftDock || watched == _rightDock || watched == _bottomDock))
        _followDock(static_cast<QDockWidget *>(watched));
    if (event->type() == QEvent::ChildRemoved && (watched == _leftToolBar || watched == _rightToolBar)
        && _dyingButtons.remove(static_cast<QChildEvent *>(event)->child()))
        _showSideToolBars(true);
    return QModernMainWindow::eventFilter(watched, event);
}

void QHallframe::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    event->accept();
}

} // namespace varnel
