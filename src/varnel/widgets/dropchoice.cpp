#include "varnel/widgets/dropchoice.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"

#include <QPersistentModelIndex>
#include <QPointer>

#include <exception>

namespace varnel {

namespace {

// Each entry's item, which the model keeps following while the list is open: rows
// may come and go in the meantime, and the row recorded at opening would then name
// another item.
const char *const COMBO_ITEM_PROPERTY = "_comboItem";

// A user's choice of row, told as QComboBox tells one made in its own list: the change
// of the current row if any, then activated() and textActivated() for the row now
// current, also when it already was.
void choose(QDropchoiceEx *combo, int row)
{
    const QPointer<QDropchoiceEx> alive(combo);
    combo->setCurrentIndex(row);
    // A handler of the change may have deleted the combo or moved its current row.
    if (!alive || combo->currentIndex() < 0)
        return;
    const int current = combo->currentIndex();
    const QString text = combo->itemText(current);
    Q_EMIT combo->activated(current);
    if (alive)
        Q_EMIT combo->textActivated(text);
}

} // namespace

QDropchoiceEx::QDropchoiceEx(QWidget *parent)
    : QComboBox(parent)
{ }

QDropchoiceEx::~QDropchoiceEx()
{
    delete _popupMenu.data();
}

QOrbilist *QDropchoiceEx::popupMenu() const
{
    return _popupMenu;
}

void QDropchoiceEx::showPopup()
{
    // Qt reaches this from its mouse and key handlers: nothing may escape.
    try {
        if (_popupMenu) {
            _popupMenu->close();
            _popupMenu->deleteLater();
            _popupMenu = nullptr;
        }
        auto *menu = new QOrbilist;
        _popupMenu = menu;
        for (int i = 0; i < count(); ++i) {
            auto *action = new QAction(itemText(i), menu);
            action->setCheckable(false);
            action->setProperty(COMBO_INDEX_PROPERTY, i);
            action->setProperty(COMBO_ITEM_PROPERTY,
                                QVariant::fromValue(QPersistentModelIndex(
                                    model()->index(i, modelColumn(), rootModelIndex()))));
            connect(action, &::QAction::triggered, this, &QDropchoiceEx::_onMenuItemSelected);
            menu->addAction(action);
        }
        menu->popup(mapToGlobal(QPoint(0, height())));
    } catch (const std::exception &error) {
        qWarning("varnel: opening a combo box's list failed: %s", error.what());
    }
}

void QDropchoiceEx::_onMenuItemSelected()
{
    const QObject *entry = sender();
    if (!entry)
        return;
    const QVariant item = entry->property(COMBO_ITEM_PROPERTY);
    if (item.metaType() == QMetaType::fromType<QPersistentModelIndex>()) {
        // Invalid once its row is gone, the model reset or replaced.
        const auto index = item.value<QPersistentModelIndex>();
        if (index.isValid() && index.model() == model() && index.parent() == rootModelIndex())
            choose(this, index.row());
        return;
    }
    bool ok = false;
    const int idx = entry->property(COMBO_INDEX_PROPERTY).toInt(&ok);
    if (ok && idx >= 0 && idx < count())
        choose(this, idx);
}

} // namespace varnel
