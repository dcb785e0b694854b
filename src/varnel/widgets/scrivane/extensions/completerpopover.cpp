#include "varnel/widgets/scrivane/extensions/completerpopover.h"

#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/sheetfont_p.h"

#include <QEvent>
#include <QStyle>

namespace varnel {

namespace {

// Gives `widget`, which no sheet marks, its parent's font as a widget takes it that no
// font was set on. Qt takes the parent's font only where neither is marked: the
// parent unmarked for the moment.
void takeParentFont(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    const bool parentMarked = parent->testAttribute(Qt::WA_StyleSheet);
    parent->setAttribute(Qt::WA_StyleSheet, false);
    widget->setFont(QFont());
    parent->setAttribute(Qt::WA_StyleSheet, parentMarked);
}

} // namespace

CompleterPopover::CompleterPopover(QWidget *parent)
    : PopoverFrame(parent)
    , _model(std::make_unique<CompletionFilterProxyModel>())
{
    _listView = new QRollglance;
    _listView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font: measuring the first row stands for all,
    // so a list of thousands lays out without measuring (rendering HTML for) rows it
    // does not show.
    _listView->setUniformItemSizes(true);
    connect(_listView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const auto item = index.data(Qt::UserRole).value<QCodeCompletionItemPtr>())
            Q_EMIT itemDoubleClicked(item);
    });
    new QScrollDelegate(_listView);
    _listView->installEventFilter(this);
    _listView->viewport()->installEventFilter(this);
    _listView->setModel(_model.get());
    _setContent(_listView);
}

CompleterPopover::~CompleterPopover()
{
    // The list goes before the model it shows.
    delete _listView;
}

bool CompleterPopover::hasSelection() const
{
    return _listView->currentIndex().isValid();
}

QCodeCompletionItemPtr CompleterPopover::selectedItem() const
{
    const QModelIndex current = _listView->currentIndex();
    if (!current.isValid())
        return {};
    return current.data(Qt::UserRole).value<QCodeCompletionItemPtr>();
}

QString CompleterPopover::filterWord() const
{
    return _model->filterWord();
}

bool CompleterPopover::hasCandidates() const
{
    const int rows = _model->rowCount();
    if (rows == 0)
        return false;
    if (rows > 1)
        return true;
    const auto item = _model->index(0, 0).data(Qt::UserRole).value<QCodeCompletionItemPtr>();
    return !item || item->label != _model->filterWord();
}

void CompleterPopover::_selectRow(int row)
{
    _listView->setCurrentIndex(_model->index(row, 0));
}

void CompleterPopover::selectFirst()
{
    if (hasCandidates())
        _selectRow(0);
}

void CompleterPopover::selectNext()
{
    if (!hasCandidates())
        return;
    const QModelIndex current = _listView->currentIndex();
    _selectRow(current.isValid() ? (current.row() + 1) % _model->rowCount() : 0);
}

void CompleterPopover::selectPrev()
{
    if (!hasCandidates())
        return;
    const int rows = _model->rowCount();
    const QModelIndex current = _listView->currentIndex();
    _selectRow(current.isValid() ? (current.row() - 1 + rows) % rows : rows - 1);
}

void CompleterPopover::setFilterWord(const QString &word)
{
    _model->setFilterWord(word);
}

QFont CompleterPopover::font() const
{
    return _listView->font();
}

void CompleterPopover::setFont(const QFont &font)
{
    _font = font;
    _listView->setFont(font);
}

bool CompleterPopover::eventFilter(QObject *watched, QEvent *event)
{
    // Only here: the list and its viewport are watched into their destruction, when the
    // list is a scroll area no more.
    if (event->type() != QEvent::FontChange)
        return PopoverFrame::eventFilter(watched, event);
    QWidget *viewport = _listView->viewport();
    // Newer Qt versions (6.11) put the font that a sheet first found on the list on its
    // viewport too, as a font set on it, whenever the sheet polishes the list again:
    // set, it would stay there through every later change of the list's font. The
    // viewport shows the list's font, as a scroll area's viewport does; no sheet
    // styles it.
    if (watched == viewport) {
        if (!viewport->testAttribute(Qt::WA_StyleSheet) && viewport->font() != _listView->font())
            takeParentFont(viewport);
    }
    if (watched == _listView) {
        // An application sheet applied anew may put back the font the list had when the
        // sheet first polished it.
        if (_font && _listView->font() != *_font)
            _listView->setFont(*_font);
        // Under a sheet, Qt hands a font set on a widget on to none of the widgets in
        // it, and a repolish may have given them the list's former font before it took
        // this one. Qt 6.8 leaves the viewport unmarked, keeping that font as one of its
        // own, and polishing gives the marked ones the font again; Qt 6.4 polishes none
        // of it, and resolving them as unmarked ones does. Widgets with a sheet of their
        // own follow it.
        if (_listView->testAttribute(Qt::WA_StyleSheet)) {
            for (QWidget *inner : _listView->findChildren<QWidget *>()) { // parents first
                if (!inner->testAttribute(Qt::WA_StyleSheet)) {
                    if (inner == viewport || !inner->testAttribute(Qt::WA_SetFont))
                        takeParentFont(inner);
                } else if (inner->styleSheet().isEmpty()) {
                    inner->style()->polish(inner);
                    detail::resolveFontAsUnstyled(inner);
                }
            }
        }
    }
    return PopoverFrame::eventFilter(watched, event);
}

void CompleterPopover::setSourceModel(QAbstractItemModel *sourceModel)
{
    _model->setSourceModel(sourceModel);
}

} // namespace varnel
