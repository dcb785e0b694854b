#include "varnel/widgets/dropchoice.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"

#include <exception>

namespace varnel {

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
    if (ok && idx >= 0 && idx < count())
        setCurrentIndex(idx);
}

} // namespace varnel
