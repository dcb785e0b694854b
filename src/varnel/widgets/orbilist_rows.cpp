/*
 * Paints the rows of a rounded menu and turns keys and clicks on them into choices. The delegates
 * build on each other: the separator line or plain row comes first, then the shortcut, then the
 * check mark, with colours and icon size taken from the list when it is the option's widget. The
 * list keeps the row heights, works out its own fixed size from the rows' size hints and the
 * screen, and reaches the menu through its parent widget. A click is held until Qt's release
 * handling is over, while the keyboard acts at once. A sub-menu row carries its own widget, which
 * draws the chevron and opens the sub-menu.
 */
#include "varnel/widgets/orbilist.h"

#include "varnel/clamp_p.h"
#include "varnel/errors.h"
#include "varnel/gui/theme_p.h"
#include "varnel/platform.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/menucolumns_p.h"
#include "varnel/widgets/menurowindex_p.h"
#include "varnel/widgets/orbilist_p.h"
#include "varnel/widgets/orbilistaccessible_p.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>

namespace varnel {

using detail::actionFromData;
using detail::menuList;
using detail::menuScreen;
using detail::rowIs;

// These strings are what a row's data holds as its type, so writers and readers of that role must
// agree on them. A value outside the three cases gives a null string.
QString menuItemTypeValue(MenuItemType type)
{
    switch (type) {
    case MenuItemType::Separator:
        return QStringLiteral("separator");
    case MenuItemType::Action:
        return QStringLiteral("action");
    case MenuItemType::SubMenu:
        return QStringLiteral("submenu");
    }
    return QString();
}

bool isMenuItemType(const QVariant &data, MenuItemType type)
{
    // The type test is needed because toString() converts other types too: a byte array holding
    // "action" would otherwise match. An invalid variant, as a row without this role gives, fails
    // here as well.
    return data.typeId() == QMetaType::QString && data.toString() == menuItemTypeValue(type);
}

// ---------------------------------------------------------------------------------------------
// Delegates

MenuItemDelegate::MenuItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

bool MenuItemDelegate::isSeparator(const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return false;
    return isMenuItemType(index.model()->data(index, MenuItemRole::Type), MenuItemType::Separator);
}

void MenuItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base goes first because it fills the option's icon from the model, and the glyph lookup
    // below reads that icon.
    QStyledItemDelegate::initStyleOption(option, index);
    // The library's own glyph is drawn in the row's text colour, which reads on the
    // row; a host's icon stays as it is.
    const QString glyph = detail::actionGlyphName(option->icon);
    if (!glyph.isNull())
        option->icon = detail::themeIconIn(glyph, detail::rowInk(*option));
}

void MenuItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // An ordinary row is left wholly to Qt; a separator gets nothing but its line, so its text and
    // background are not painted here.
    if (!isSeparator(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    const MenuActionListWidget *view = menuList(option);
    // Outside a menu list there is no separator colour to ask for, so the palette's Mid stands in.
    QPen pen(view ? view->getSeparatorColor() : option.palette.color(QPalette::Mid), 1);
    // A cosmetic pen stays one pixel wide whatever scale the painter has.
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QRect r = option.rect;
    // The middle of the row: one that starts at 20 and is 10 high gets its line at 25.
    const int y = r.y() + int(floorDiv(r.height(), 2));
    // One pixel past the last column, so the line spans the row's full width.
    painter->drawLine(r.x(), y, r.x() + r.width(), y);
    painter->restore();
}

void ShortcutMenuItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The row is painted first, since its background would otherwise cover the shortcut.
    MenuItemDelegate::paint(painter, option, index);
    if (isSeparator(index))
        return;
    const QAction *action = actionFromData(index.data(MenuItemRole::Action));
    if (!action || action->shortcut().isEmpty())
        return;

    painter->save();
    // The width below is measured with the option's font metrics, so the painter must use the same
    // font for the text to end where it should.
    painter->setFont(option.font);
    const MenuActionListWidget *view = menuList(option);
    const bool enabled = option.state & QStyle::State_Enabled;
    if (view)
        painter->setPen(enabled ? view->getShortcutTextColorEnabled() : view->getShortcutTextColorDisabled());
    else
        painter->setPen(
            option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // The text is placed against the right edge by moving the origin: in a row 200 wide, a
    // shortcut 40 wide starts at 155 and ends at 195, five pixels short of the edge. The vertical
    // place comes from the rectangle, not from the move.
    const QString text = action->shortcut().toString(QKeySequence::NativeText);
    const int textWidth = option.fontMetrics.horizontalAdvance(text);
    const QRect r = option.rect;
    // Measured from the viewport's left edge, where the menu's rows start.
    painter->translate(r.width() - textWidth - 5, 0);
    painter->drawText(QRectF(0, r.y(), textWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

CheckIndicatorMenuItemDelegate::CheckIndicatorMenuItemDelegate(QObject *parent)
    : ShortcutMenuItemDelegate(parent)
{ }

void CheckIndicatorMenuItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The check mark goes over the finished row, shortcut included. Separators are not ruled out
    // here, so a separator's row data must not hold a checked action.
    ShortcutMenuItemDelegate::paint(painter, option, index);
    const QAction *action = actionFromData(index.data(MenuItemRole::Action));
    if (!action || !action->isChecked())
        return;
    const MenuActionListWidget *view = menuList(option);
    const QSize iconSize = view ? view->iconSize() : option.decorationSize;

    painter->save();
    const QRect r = option.rect;
    const int x = r.x() + 5;
    // Centres the icon on the row's height: a 16 pixel icon in a 30 pixel row starts 7 pixels
    // down.
    const int y = r.y() + int(floorDiv(r.height() - iconSize.height(), 2));
    painter->setRenderHint(QPainter::Antialiasing, true);
    // In the colour of the row's text, which reads on the row, selected or not.
    const QColor ink = detail::rowInk(option);
    // The pixmap is asked for at the paint device's own pixel ratio, so it stays sharp on a scaled
    // screen.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPoint(x, y), detail::themeIconPixmap(QStringLiteral("checked"), ink, iconSize, dpr));
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// MenuActionListWidget

MenuActionListWidget::MenuActionListWidget(QWidget *parent)
    : QListWidget(parent)
    , _itemHeight(0)
    , _separatorHeight(0)
    , _maxVisibleItems(std::numeric_limits<qint64>::max())
    , _separatorColor(0, 0, 0)
    , _shortcutTextColorEnabled(0, 0, 0)
    , _shortcutTextColorDisabled(0, 0, 0)
{
    // Must happen before an accessible interface is asked for this list: Qt caches one per object,
    // so a default interface made earlier would stay in use.
    MenuListAccessible::install();
    setViewportMargins(Q_MARGIN_SMALL, Q_MARGIN_SMALL, Q_MARGIN_SMALL, Q_MARGIN_SMALL);
    setTextElideMode(Qt::ElideNone);
    setDragEnabled(false);
    setMouseTracking(true);
    // Gives both row heights, zero until now, and the icon size their first values.
    followLineHeight(fontMetrics().height());
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegate(new ShortcutMenuItemDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto black = [] { return QVariant(QColor(0, 0, 0)); };
    // The names must match those the colour setters below pass to StyleSheetProperties::written().
    new StyleSheetProperties(this,
                             {{"separatorColor", black},
                              {"shortcutTextColorEnabled", black},
                              {"shortcutTextColorDisabled", black}});
}

MenuActionListWidget::~MenuActionListWidget() = default;

bool MenuActionListWidget::isSelectable(int row) const
{
    // The range test lets callers pass -1 or count(), for which item() would give null.
    if (row < 0 || row >= count())
        return false;
    const QListWidgetItem *it = item(row);
    // Hidden rows (invisible actions) are passed over too, so the keyboard never
    // selects or triggers what the menu does not show.
    const Qt::ItemFlags required = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return (it->flags() & required) == required && !it->isHidden();
}

// Walks from start in the direction of step and selects the first row that can be chosen. It does
// not wrap round, and with no such row, or a start outside the list, the selection stays as it
// was.
void MenuActionListWidget::selectFirstFrom(int start, int step)
{
    for (int row = start; row >= 0 && row < count(); row += step) {
        if (isSelectable(row)) {
            setCurrentRow(row);
            return;
        }
    }
}

void MenuActionListWidget::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Other keys keep Qt's list behaviour. That includes the keypad's Enter, which is Key_Enter
    // and not Key_Return.
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Right && key != Qt::Key_Left
        && key != Qt::Key_Return) {
        QListWidget::keyPressEvent(event);
        return;
    }
    // Qt does not support exceptions leaving an event handler, so a failure is logged and goes no
    // further.
    try {
        handleMenuKey(key);
    } catch (const std::exception &error) {
        qWarning("varnel: a menu key failed: %s", error.what());
    }
}

void MenuActionListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt reports a click from inside its release handling and goes on using the list
    // afterwards, so the row is chosen only once that handling has returned.
    _releasing = true;
    // Drops a click left from before, so that only one held during this release can be chosen. The
    // index is persistent: if the row is removed meanwhile it turns invalid, and the lookup below
    // gives null.
    _heldClick = QPersistentModelIndex();
    QListWidget::mouseReleaseEvent(event);
    _releasing = false;
    // The member is emptied before the choice is made, because the list may no longer exist
    // afterwards.
    QListWidgetItem *row = itemFromIndex(std::exchange(_heldClick, QPersistentModelIndex()));
    auto *menu = qobject_cast<QOrbilist *>(parentWidget());
    if (!row || !menu)
        return;
    // The last use of the list: a reaction to the choice may delete the menu with it.
    try {
        menu->_itemClicked(row);
    } catch (const std::exception &error) {
        qWarning("varnel: a menu choice failed: %s", error.what());
    }
}

void MenuActionListWidget::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Past QListView's version, whose only addition is an announcement of the current
    // row, selected or not: the menu's current row is announced here instead.
    QAbstractItemView::currentChanged(current, previous);
    MenuListAccessible::currentRowChanged(this);
}

void MenuActionListWidget::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Past QListView's version, which announces the selection at indexes that leave
    // hidden rows out: the rows' own indexes are announced here instead. Selecting
    // the row that is current already (Down onto the row the list made current when
    // it took the focus) makes it the menu's current row too.
    QAbstractItemView::selectionChanged(selected, deselected);
    MenuListAccessible::selectionChanged(this, selected, deselected);
}

void MenuActionListWidget::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    // After the base, which takes the new style's frame.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (auto *menu = qobject_cast<QOrbilist *>(parentWidget()))
            menu->_fontOrStyleChanged();
    }
}

// Derives the sizes from the font's line height; a row height of 27 gives separators of 13. Size
// hints already set on rows are not touched.
void MenuActionListWidget::followLineHeight(int lineHeight)
{
    _itemHeight = lineHeight + Q_PADDING_SMALL;
    _separatorHeight = int(floorDiv(_itemHeight, 2));
    setIconSize(QSize(lineHeight, lineHeight));
}

// Undoes the minimum that setFixedSize() left behind. adjustSize() treats the minimum as a floor,
// so without this a list fixed at 300 high whose rows now need 200 would stay at 300. The maximum
// is left alone, as the next setFixedSize() replaces it.
void MenuActionListWidget::releaseFixedSize()
{
    if (!_fixedSize.isValid())
        return;
    // A minimum set since the last sizing is someone else's, and stays.
    if (minimumWidth() == _fixedSize.width())
        QWidget::setMinimumWidth(_askedMinimumWidth);
    if (minimumHeight() == _fixedSize.height())
        QWidget::setMinimumHeight(0);
    // An invalid size marks the list as released, which makes a second call do nothing.
    _fixedSize = QSize();
}

// Takes over a click reported while a mouse release is being handled, for mouseReleaseEvent() to
// act on later. False means that no release is under way and nothing was kept, so the caller has
// to deal with the row itself.
bool MenuActionListWidget::holdClick(QListWidgetItem *row)
{
    if (!_releasing)
        return false;
    _heldClick = indexFromItem(row);
    return true;
}

void MenuActionListWidget::handleMenuKey(int key)
{
    const QListWidgetItem *current = currentItem();
    // A row can be current without being selected, and then the keyboard counts it as no row: here
    // is -1, Down starts from the top, Up from the bottom, and Right and Return do nothing.
    const int here = current && current->isSelected() ? currentRow() : -1;
    const int rows = count();
    auto *menu = qobject_cast<QOrbilist *>(parentWidget());

    // The row widget of an enabled sub-menu row, or null.
    auto subMenuWidget = [this](int row) -> SubMenuItemWidget * {
        QListWidgetItem *it = item(row);
        if (!rowIs(it, MenuItemType::SubMenu))
            return nullptr;
        const QAction *action = actionFromData(it->data(MenuItemRole::Action));
        if (!action || !action->isEnabled())
            return nullptr;
        return qobject_cast<SubMenuItemWidget *>(itemWidget(it));
    };
    // The end is exclusive, so Up passes -1 and Down passes the row count to cover everything up
    // to the edge.
    auto anySelectable = [this](int from, int to, int step) {
        for (int row = from; row != to; row += step) {
            if (isSelectable(row))
                return true;
        }
        return false;
    };

    switch (key) {
    // Wraps round when nothing above can be chosen: in five rows with row 0 disabled, Up on row 1
    // searches from row 4 upwards. An empty list starts at -1 and selects nothing.
    case Qt::Key_Up:
        if (here >= 0 && anySelectable(here - 1, -1, -1))
            selectFirstFrom(here - 1, -1);
        else
            selectFirstFrom(rows - 1, -1);
        break;
    case Qt::Key_Down:
        if (here >= 0 && anySelectable(here + 1, rows, 1))
            selectFirstFrom(here + 1, 1);
        else
            selectFirstFrom(0, 1);
        break;
    case Qt::Key_Right:
        if (here >= 0 && isSelectable(here)) {
            if (SubMenuItemWidget *widget = subMenuWidget(here))
                widget->showSubMenu();
        }
        break;
    // Closes a sub-menu while its parent menu is showing; in a top-level menu the key does
    // nothing.
    case Qt::Key_Left:
        if (menu && menu->_isSubMenu && menu->_parentMenu && !menu->_parentMenu->isHidden())
            menu->_hide(false);
        break;
    case Qt::Key_Return:
        if (here >= 0 && isSelectable(here)) {
            QListWidgetItem *it = item(here);
            if (rowIs(it, MenuItemType::SubMenu)) {
                if (SubMenuItemWidget *widget = subMenuWidget(here))
                    widget->showSubMenu();
            } else if (rowIs(it, MenuItemType::Action)) {
                // Hiding the menu can run code that deletes the action, so it is held by a guarded
                // pointer and tested again before it is triggered.
                QPointer<QAction> action = actionFromData(it->data(MenuItemRole::Action));
                // A row with a widget of its own is not triggered from here, even if its action is
                // enabled.
                if (!action || !action->isEnabled() || itemWidget(it))
                    break;
                // The menu is hidden before the action runs. The action may delete the menu and
                // this list, so nothing here may use them after the trigger.
                if (menu)
                    menu->_hide(true);
                if (action)
                    action->trigger();
            }
        }
        break;
    default:
        break;
    }
}

void MenuActionListWidget::adjustSize()
{
    // Summed in 64 bits so that many tall rows cannot overflow; the result is narrowed after the
    // limits are applied.
    qint64 width = 0;
    qint64 height = 0;
    const int rows = count();
    for (int i = 0; i < rows; ++i) {
        const QListWidgetItem *row = item(i);
        // A row not sized yet has an invalid hint; it adds nothing.
        const QSize size = row->isHidden() ? QSize(0, 0) : row->sizeHint().expandedTo(QSize(0, 0));
        // Every row that is not hidden counts towards the width, even past the visible limit, so
        // scrolling to a wider row does not cut it off. The height below takes just the rows
        // within the limit.
        width = std::max<qint64>({width, size.width(), 1});
        if (i < _maxVisibleItems)
            height = std::max<qint64>(height + size.height(), 1);
    }
    height += qint64(spacing()) * (rows - 1);

    // The screen the menu is placed on limits the size; with no screen at all nothing
    // does.
    const QScreen *screen = menuScreen(_placedAt);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Leaves 100 pixels of the screen free: 1080 available pixels allow a height of 980.
    const qint64 maxWidth = available.isValid() ? available.width() - 100 : std::numeric_limits<int>::max();
    const qint64 maxHeight = available.isValid() ? available.height() - 100 : std::numeric_limits<int>::max();

    const QMargins vm = viewportMargins();
    const QMargins cm = contentsMargins();
    width += vm.left() + vm.right() + cm.left() + cm.right();
    height += vm.top() + vm.bottom() + cm.top() + cm.bottom();

    // The minimum is applied last and so wins over both the content and the screen: with a minimum
    // width of 400, content 250 wide still gives 400.
    height = std::max<qint64>(minimumHeight(), std::min(height, maxHeight));
    width = std::max<qint64>(minimumWidth(), std::min(width, maxWidth));
    // Kept so that releaseFixedSize() can tell the minimum set here from one set by someone else.
    // QWIDGETSIZE_MAX is the largest size a widget accepts.
    _fixedSize = QSize(int(std::min<qint64>(width, QWIDGETSIZE_MAX)),
                       int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
    setFixedSize(_fixedSize);
}

// Rewrites the heights of existing rows but does not resize the list; adjustSize() has to follow
// for that.
void MenuActionListWidget::setItemHeight(int itemHeight, int separatorHeight)
{
    if (itemHeight == _itemHeight && separatorHeight == _separatorHeight)
        return;
    _itemHeight = itemHeight;
    _separatorHeight = separatorHeight;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *row = item(i);
        // Rows with their own widget, as sub-menu rows have, keep the size hint they were given.
        if (itemWidget(row))
            continue;
        // The width is carried over as it is. A row not sized yet has -1 here, which adjustSize()
        // later raises to 0 while still counting the new height.
        const int width = row->sizeHint().width();
        row->setSizeHint(QSize(width, rowIs(row, MenuItemType::Separator) ? separatorHeight : itemHeight));
    }
}

void MenuActionListWidget::setMaxVisibleItems(qint64 num)
{
    // Takes effect at the next adjustSize(). The constructor's starting value is so large that it
    // sets no limit.
    _maxVisibleItems = num;
}

qint64 MenuActionListWidget::maxVisibleItems() const
{
    return _maxVisibleItems;
}

QColor MenuActionListWidget::getSeparatorColor() const
{
    return _separatorColor;
}

void MenuActionListWidget::setSeparatorColor(const QColor &color)
{
    _separatorColor = color;
    // The name has to be the one registered in the constructor.
    StyleSheetProperties::written(this, "separatorColor");
}

QColor MenuActionListWidget::getShortcutTextColorEnabled() const
{
    return _shortcutTextColorEnabled;
}

void MenuActionListWidget::setShortcutTextColorEnabled(const QColor &color)
{
    _shortcutTextColorEnabled = color;
    StyleSheetProperties::written(this, "shortcutTextColorEnabled");
}

QColor MenuActionListWidget::getShortcutTextColorDisabled() const
{
    return _shortcutTextColorDisabled;
}

void MenuActionListWidget::setShortcutTextColorDisabled(const QColor &color)
{
    _shortcutTextColorDisabled = color;
    StyleSheetProperties::written(this, "shortcutTextColorDisabled");
}

// ---------------------------------------------------------------------------------------------
// SubMenuItemWidget

SubMenuItemWidget::SubMenuItemWidget(QOrbilist *menu, QListWidgetItem *item, QWidget *parent)
    : QWidget(parent)
    , _menu(menu)
    , _item(item)
{ }

SubMenuItemWidget::~SubMenuItemWidget() = default;

QOrbilist *SubMenuItemWidget::menu() const
{
    return _menu;
}

QListWidgetItem *SubMenuItemWidget::item() const
{
    return _item;
}

void SubMenuItemWidget::showSubMenu()
{
    // A sub-menu opens only beside a parent menu that is showing, so a call that comes after the
    // parent was hidden does nothing.
    if (!_menu || !_menu->_parentMenu || _menu->_parentMenu->isHidden())
        return;
    // The point is just past the row's top right corner: for a widget 200 wide it is (200, 0),
    // turned into screen coordinates.
    _menu->exec(mapToGlobal(QPoint(width(), 0)));
}

void SubMenuItemWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // A disabled sub-menu is not announced on hover, which matches the keyboard's handling of
    // Right and Return.
    const QAction *action = _item ? actionFromData(_item->data(MenuItemRole::Action)) : nullptr;
    if (action && action->isEnabled())
        Q_EMIT showMenuRequested(_item);
}

void SubMenuItemWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The widget stands on its row: the chevron takes the colour of the row's text.
    QColor ink = palette().color(QPalette::Text);
    // No delegate hands this widget a style option, so one is built from the list to let rowInk()
    // choose the colour as it does for the row itself.
    if (const auto *list = _item ? _item->listWidget() : nullptr) {
        QStyleOptionViewItem row;
        row.initFrom(list);
        row.widget = list;
        row.font = list->font();
        row.fontMetrics = list->fontMetrics();
        // initFrom() reports the pointer being over the list as a whole, so that flag is cleared
        // and set again from this widget alone.
        row.state &= ~QStyle::State_MouseOver;
        if (underMouse())
            row.state |= QStyle::State_MouseOver;
        if (_item->isSelected())
            row.state |= QStyle::State_Selected;
        ink = detail::rowInk(row);
    }
    // Of the font the row has now, as the list's icons are.
    const int side = fontMetrics().height();
    const QSize iconSize(side, side);
    const int x = width() - iconSize.width() - Q_MARGIN_MEDIUM;
    // Centres the chevron on the row's height: 16 pixels in a row of 30 leave 7 above.
    const int y = int(floorDiv(height() - iconSize.height(), 2));
    painter.drawPixmap(
        QPoint(x, y),
        detail::themeIconPixmap(QStringLiteral("chevronRight"), ink, iconSize, devicePixelRatioF()));
}

} // namespace varnel
