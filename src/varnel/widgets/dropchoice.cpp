#include "varnel/widgets/dropchoice.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/listeditems_p.h"
#include "varnel/widgets/orbilist.h"

#include <QEvent>
#include <QPointer>

#include <exception>

namespace varnel {

namespace {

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

void QDropchoiceEx::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // Qt forgets the size measured in the former font, but keeps the minimum size
    // until the style changes: a combo box whose font shrank would stay as wide and
    // high as before.
    if (event->type() == QEvent::FontChange) {
        QEvent restyled(QEvent::StyleChange);
        QComboBox::changeEvent(&restyled);
    }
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
        // The entries belong to what follows their items, which the menu owns.
        auto *listed = new ListedItems(model(), rootModelIndex(), modelColumn(), count(), menu);
        for (int i = 0; i < count(); ++i) {
            auto *action = new QAction(itemText(i), listed);
            action->setCheckable(false);
            action->setProperty(COMBO_INDEX_PROPERTY, i);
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
    bool ok = false;
    const int idx = entry->property(COMBO_INDEX_PROPERTY).toInt(&ok);
    if (!ok)
        return;
    // An entry of this combo's list takes its item wherever it went, and nothing once
    // it is gone (or the model was reset or replaced); any other, its row.
    const auto *listed = dynamic_cast<const ListedItems *>(entry->parent());
    const int row = listed ? listed->rowOf(idx, model(), rootModelIndex()) : idx;
    if (row >= 0 && row < count())
        choose(this, row);
}

} // namespace varnel
