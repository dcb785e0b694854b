#include "varnel/gui/rowtextlayout.h"

#include <QFontMetricsF>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace varnel {

namespace {

// The innermost window of this thread; documents belong to one thread.
thread_local RowTextLayout::Unmeasured *innermostUnmeasured = nullptr;

} // namespace

RowTextLayout::Unmeasured::Unmeasured(const QTextDocument *document, int first, int end)
    : _document(document)
    , _first(first)
    , _end(end)
    , _outer(std::exchange(innermostUnmeasured, this))
{ }

RowTextLayout::Unmeasured::~Unmeasured()
{
    innermostUnmeasured = _outer;
}

RowTextLayout::RowTextLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
    , _blockCount(document->blockCount())
{
    // Qt reports the text change here before the listeners run; what they add to it
    // (format refits, repaint marks) reaches documentChanged merged with it.
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        _announced = true;
        _announcedFrom = from;
        _announcedRemoved = removed;
        _announcedAdded = added;
    });
    _toldHeight = documentSize().height();
    connect(this, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) { _toldHeight = size.height(); });
}

RowTextLayout::~RowTextLayout() = default;

void RowTextLayout::setRowsInView(int first, int end)
{
    _viewFirst = first;
    _viewEnd = end;
    _viewKnown = true;
}

QRectF RowTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    const Unmeasured *window = innermostUnmeasured;
    if (!window || window->_document != document() || !block.isValid() || block.layout()->lineCount() > 0)
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    if (const int number = block.blockNumber(); number >= window->_first && number < window->_end)
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible())
        return {};
    // Never zero: a view's walk over rows by their heights ends at its bottom.
    if (window->_lineHeight < 0)
        window->_lineHeight = std::max<qreal>(1, QFontMetricsF(document()->defaultFont()).lineSpacing());
    const qreal margin = document()->documentMargin();
    return QRectF(0, 0, margin, window->_lineHeight + (block.next().isValid() ? 0 : margin));
}

void RowTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const auto told = qScopeGuard([this] { tellHeight(); });
    const bool announced = std::exchange(_announced, false);
    const QTextDocument *document = this->document();
    const int blocks = document->blockCount();
    const int formerBlocks = std::exchange(_blockCount, blocks);
    const QTextBlock block = document->findBlock(from);
    if (!announced && refitRows(block, from, charsRemoved, charsAdded, blocks == formerBlocks))
        return;
    const int rowStart = block.position();
    const int rowEnd = rowStart + block.length();
    // Within one row, its break included: an edit of its text that leaves its
    // break alone, with whatever its listeners refit of the row. Anything else, a row that
    // shows or hides, or a change Qt never saw laid out, takes Qt's own path.
    bool oneRow = blocks == formerBlocks && block.isValid() && block.isVisible() && block.lineCount() > 0
        && from + std::max(charsRemoved, charsAdded) <= rowEnd;
    if (oneRow && announced) {
        oneRow = _announcedFrom >= rowStart
            && _announcedFrom + std::max(_announcedRemoved, _announcedAdded) < rowEnd
            && _announcedAdded - _announcedRemoved == charsAdded - charsRemoved;
    } else {
        oneRow = false;
    }
    if (!oneRow) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    relayoutRow(block, from, charsRemoved, charsAdded);
}

// A refit outside an edit (a highlighting pass, which Qt merges over the rows it
// recoloured since the last mark): a row out of view only loses its lines, to be
// laid out when it shows, and repaints nothing; a row in view is laid out again at
// once and repaints alone. Qt's own path would repaint the whole view for each.
// Only while a view tells its rows, and only when no row shows or hides.
bool RowTextLayout::refitRows(QTextBlock block, int from, int charsRemoved, int charsAdded,
                              bool sameBlockCount)
{
    if (!_viewKnown || !sameBlockCount || charsRemoved != charsAdded || !block.isValid()
        || from != block.position())
        return false;
    const int end = from + charsAdded;
    QTextBlock last = block;
    for (QTextBlock row = block; row.isValid() && row.position() < end; row = row.next()) {
        if (row.isVisible() != (row.lineCount() > 0))
            return false;
        last = row;
    }
    for (int number = block.blockNumber();; block = block.next(), ++number) {
        if (number >= _viewFirst && number < _viewEnd) {
            if (block.isVisible())
                relayoutRow(block, block.position(), block.length(), block.length());
        } else {
            block.clearLayout();
        }
        if (block == last)
            return true;
    }
}

void RowTextLayout::relayoutRow(const QTextBlock &block, int from, int charsRemoved, int charsAdded)
{
    const int lines = block.lineCount();
    layOutRow(block);
    // The row's lines were cleared by the refit, so Qt could not see it grow or
    // shrink: a row that wraps differently moves the rows below it.
    if (block.lineCount() != lines)
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    else
        Q_EMIT updateBlock(block);
}

// Qt tells a new height only when the number of rows changes or it sees a row show
// or hide. Rows that replace hidden ones, as many as they were, show from the
// start: the height changes unseen, and a view's scroll range would leave the last
// rows out of reach.
void RowTextLayout::tellHeight()
{
    const QSizeF size = documentSize();
    if (size.height() != _toldHeight)
        Q_EMIT documentSizeChanged(size);
}

// Qt's own path for one row measures the row before laying it out, which lays out
// a row whose lines a refit cleared a second time: a long row with many ranges
// takes seconds each time.
void RowTextLayout::layOutRow(const QTextBlock &block)
{
    QTextBlock row = block;
    row.clearLayout();
    ensureBlockLayout(row);
}

} // namespace varnel
