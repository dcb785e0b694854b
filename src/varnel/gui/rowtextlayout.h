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

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool refitRows(QTextBlock block, int from, int charsRemoved, int charsAdded, bool sameBlockCount);
    void relayoutRow(const QTextBlock &block, int from, int charsRemoved, int charsAdded);
    void layOutRow(const QTextBlock &block);

    // The text change the document announced before its listeners ran.
    bool _announced = false;
    int _announcedFrom = 0;
    int _announcedRemoved = 0;
    int _announcedAdded = 0;
    int _blockCount = 1;
    int _viewFirst = 0;
    int _viewEnd = 0;
    bool _viewKnown = false;
};

} // namespace varnel
