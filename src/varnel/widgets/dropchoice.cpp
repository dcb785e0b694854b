#include "varnel/widgets/dropchoice.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"

#include <QPersistentModelIndex>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace varnel {

namespace {

// Where the items listed at one opening stand now: the model announces every change
// of its rows, and each entry's item follows it here, while the menu lives. A
// persistent index per entry would do the same, but the model would then move every
// one of them at each row it gains or loses, for as long as the menu is kept.
class ListedItems final : public QObject
{
public:
    ListedItems(QAbstractItemModel *model, const QModelIndex &root, int column, int count, QObject *parent)
        : QObject(parent)
        , _model(model)
        , _root(root)
        , _rootValid(root.isValid())
        , _column(column)
        , _rows(size_t(std::max(count, 0)))
    {
        std::iota(_rows.begin(), _rows.end(), 0);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &parent, int first, int last) {
                    if (parent == _root)
                        inserted(first, last - first + 1);
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &parent, int first, int last) {
                    if (parent == _root)
                        removed(first, last);
                });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &from, int first, int last, const QModelIndex &to, int at) {
                    moved(from == _root, first, last, to == _root, at);
                });
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ListedItems::holdPlaces);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ListedItems::takePlaces);
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { std::fill(_rows.begin(), _rows.end(), -1); });
    }

    /// The row of the item listed at row `listed`, or -1 once it is gone or the combo
    /// shows another model or root.
    int rowOf(int listed, const QAbstractItemModel *model, const QModelIndex &root) const
    {
        if (!_model || _model != model || _root != root || _root.isValid() != _rootValid)
            return -1;
        return listed >= 0 && size_t(listed) < _rows.size() ? _rows[size_t(listed)] : -1;
    }

private:
    void inserted(int first, int count)
    {
        for (int &row : _rows) {
            if (row >= first)
                row += count;
        }
    }

    void removed(int first, int last)
    {
        const int count = last - first + 1;
        for (int &row : _rows) {
            if (row > last)
                row -= count;
            else if (row >= first)
                row = -1;
        }
    }

    void moved(bool fromHere, int first, int last, bool toHere, int at)
    {
        const int count = last - first + 1;
        if (fromHere && toHere) {
            // The moved rows land in front of `at`, counted before the move.
            const int target = at > last ? at - count : at;
            for (int &row : _rows) {
                if (row >= first && row <= last)
                    row = target + row - first;
                else if (at > last && row > last && row < at)
                    row -= count;
                else if (at < first && row >= at && row < first)
                    row += count;
            }
        } else if (fromHere) {
            removed(first, last);
        } else if (toHere) {
            inserted(at, count);
        }
    }

    // Sorting and the like: only the model knows where each row goes, so it is asked
    // through persistent indexes made for the change alone.
    void holdPlaces()
    {
        _held.clear();
        if (!_model)
            return;
        _held.reserve(_rows.size());
        for (const int row : _rows)
            _held.emplace_back(row >= 0 ? _model->index(row, _column, _root) : QModelIndex());
    }

    void takePlaces()
    {
        if (_held.size() != _rows.size())
            return;
        for (size_t i = 0; i < _rows.size(); ++i) {
            const QPersistentModelIndex &place = _held[i];
            _rows[i] = place.isValid() && place.parent() == _root ? place.row() : -1;
        }
        _held.clear();
    }

    QPointer<QAbstractItemModel> _model;
    QPersistentModelIndex _root;
    bool _rootValid;
    int _column;
    // The present row of each listed item, by its row at the opening; -1 once gone.
    std::vector<int> _rows;
    std::vector<QPersistentModelIndex> _held;
};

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
