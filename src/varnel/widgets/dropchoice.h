#pragma once

#include "varnel/global.h"

#include <QComboBox>
#include <QPointer>

namespace varnel {

class QOrbilist;

/// A combo box whose drop-down list is the rounded menu: every opening builds a new
/// menu with one entry per item (its text only) and pops it up under the combo's
/// bottom-left corner. Choosing an entry is told as QComboBox tells a choice in its
/// own list: the item becomes current through setCurrentIndex(), so Qt emits
/// currentIndexChanged() when the row changes, then activated() and textActivated()
/// follow, also when the row was current already. The entry stands for its item, not
/// for a row number: rows that the model gains or loses while the list is open do not
/// change which item a choice takes, and the entry of an item that is gone (or of a
/// model that was reset or replaced) does nothing. Everything else is Qt's QComboBox.
class VARNEL_EXPORT QDropchoiceEx : public QComboBox
{
    Q_OBJECT

public:
    /// The dynamic property under which each entry's action keeps its item's row as
    /// it was when the list opened.
    static inline const char *const COMBO_INDEX_PROPERTY = "_comboIndex";

    explicit QDropchoiceEx(QWidget *parent = nullptr);
    ~QDropchoiceEx() override;

    /// Closes and deletes the previous menu, then builds and pops up a new one;
    /// returns at once.
    void showPopup() override;

    /// The menu of the latest opening, kept until the next; null before the first.
    QOrbilist *popupMenu() const;

protected:
    /// A font change measures the minimum size again too, as a style change does.
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    /// Reached only through an entry's triggered(): makes the entry's item current and
    /// emits activated() and textActivated() if it still exists. Called directly,
    /// without a sender, it does nothing.
    void _onMenuItemSelected();

private:
    QPointer<QOrbilist> _popupMenu;
};

} // namespace varnel
