#pragma once

#include "varnel/global.h"
#include "varnel/widgets/rollglance.h"
#include "varnel/widgets/scrivane/extensions/completionfilterproxymodel.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"
#include "varnel/widgets/scrivane/extensions/popoverframe.h"

#include <QFont>

#include <memory>
#include <optional>

class QAbstractItemModel;

namespace varnel {

/// The floating list of completion proposals below the word being typed.
///
/// It shows the rows of its own CompletionFilterProxyModel, which filters and ranks
/// the source model lent to it by the typed word and bolds the matched characters.
/// The completer extension places, shows and hides it and moves its current row;
/// the keyboard stays in the editor. The user picks a row by double-clicking it,
/// moves the window by its margin and resizes it by its edges and corners.
class VARNEL_EXPORT CompleterPopover : public PopoverFrame
{
    Q_OBJECT

public:
    explicit CompleterPopover(QWidget *parent = nullptr);
    ~CompleterPopover() override;

    /// Whether the list has a current row.
    bool hasSelection() const;
    /// The item of the current row, or null without one.
    QCodeCompletionItemPtr selectedItem() const;
    QString filterWord() const;
    /// Whether anything is worth showing: some row, and not just one whose label is
    /// the filter word itself (compared exactly).
    bool hasCandidates() const;

    /// @{ Make a row current, only while hasCandidates(): the first; the next or the
    /// previous one, wrapping around at either end (without a current row, the first
    /// or the last).
    void selectFirst();
    void selectNext();
    void selectPrev();
    /// @}

    /// Re-filters and re-ranks the rows by word.
    void setFilterWord(const QString &word);
    /// The list's font; the frame's own is never set. The list keeps it through a
    /// style sheet applied anew.
    QFont font() const;
    void setFont(const QFont &font);
    /// Lends the proposals; the pop-over does not own sourceModel.
    void setSourceModel(QAbstractItemModel *sourceModel);

Q_SIGNALS:
    /// The host's own item of the row the user double-clicked.
    void itemDoubleClicked(const varnel::QCodeCompletionItemPtr &item);

public:
    // Internal: shared with the completer extension and tests.
    QRollglance *_listView = nullptr;
    std::unique_ptr<CompletionFilterProxyModel> _model;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _selectRow(int row);

    // The font given to the list, null until one is.
    std::optional<QFont> _font;
};

} // namespace varnel
