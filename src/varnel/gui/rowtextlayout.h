#pragma once

#include <QPlainTextDocumentLayout>
#include <QTextBlock>

namespace varnel {

/// The plain-text layout of the library's documents. It relays out and repaints
/// only the one row a change stays in, where Qt's own layout would repaint the
/// whole view: Qt counts a row whose formats a listener refit during the edit
/// (a highlighter does so) as reaching past the row. Once a view tells its rows,
/// a refit outside an edit repaints only the rows in view that it touches.
/// Internal.
class RowTextLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit RowTextLayout(QTextDocument *document);
    ~RowTextLayout() override;

    /// The rows a view shows, [first, end): a highlighter's refit of one of them
    /// repaints that row alone, and of any other row nothing. A view sets it as it
    /// paints and scrolls.
    void setRowsInView(int first, int end);

    /// A row without lines is laid out first, as Qt's own layout does, except under
    /// an Unmeasured window of its document.
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    /// While one lives, a row of document that has no lines yet, outside the rows
    /// [first, end), is not laid out to tell its rect: it is told as one line of the
    /// default font, as the layout counts such a row in the document's size (empty
    /// while hidden). Rows with lines keep their real rect. For callers that need
    /// no real geometry of a row out of view: a cursor set to a position (which
    /// wants the row's lines only for the column it keeps to move up and down, and
    /// finds it later when it has none) and the repaint region of a selection out
    /// of view. Documents with another layout are not affected.
    class [[nodiscard]] Unmeasured
    {
    public:
        explicit Unmeasured(const QTextDocument *document, int first = 0, int end = 0);
        ~Unmeasured();
        Q_DISABLE_COPY_MOVE(Unmeasured)

    private:
        friend class RowTextLayout;
        const QTextDocument *_document;
        int _first;
        int _end;
        mutable qreal _lineHeight = -1;
        Unmeasured *_outer;
    };

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool refitRows(QTextBlock block, int from, int charsRemoved, int charsAdded, bool sameBlockCount);
    void relayoutRow(const QTextBlock &block, int from, int charsRemoved, int charsAdded);
    void layOutRow(const QTextBlock &block);
    void tellHeight();

    // The text change the document announced before its listeners ran.
    bool _announced = false;
    int _announcedFrom = 0;
    int _announcedRemoved = 0;
    int _announcedAdded = 0;
    int _blockCount = 1;
    // The height the last documentSizeChanged() told.
    qreal _toldHeight = 0;
    int _viewFirst = 0;
    int _viewEnd = 0;
    bool _viewKnown = false;
};

} // namespace varnel
