#pragma once

#include <QStringView>
#include <QTextBlock>

#include <optional>
#include <utility>

class QTextDocument;

namespace varnel {

/// Where a former text stands in the text of now, which differs from it in one
/// stretch at most: the part before the first differing character and the part
/// after the last. Positions and rows outside that stretch map exactly; those it
/// reaches do not map. Internal: the diff viewer's way from the texts it compared
/// to the texts edited since.
class TextShift
{
public:
    /// Two equal empty texts.
    TextShift() = default;
    /// Two equal texts of length units and rows rows.
    TextShift(qsizetype length, int rows);
    TextShift(QStringView before, QStringView now);

    /// Follows a change of the text of now, which now holds after it: at position,
    /// removed units replaced by added, as the document announced it (block breaks
    /// count as one unit). before is the former text. The work is that of the
    /// change's stretch, not of the text. False, and nothing changed, when the
    /// counts do not fit the text as followed so far (Qt's own for a change that
    /// replaced the whole text): the shift must then be found anew from both texts.
    bool follow(QStringView before, const QTextDocument *now, int position, int removed, int added);

    /// Whether the two texts are equal.
    bool isEqual() const;

    /// Where the range from start to end (exclusive) of the former text now starts,
    /// or nothing when the change reaches it or its edge.
    std::optional<qsizetype> map(qsizetype start, qsizetype end) const;

    /// The blocks of document, which holds the text of now, that rows first to last
    /// of the former text are (rows past the end end at its last block), or nothing
    /// when the change reaches them or the first does not exist.
    std::optional<std::pair<QTextBlock, QTextBlock>> mapRows(const QTextDocument *document, int first,
                                                             int last) const;

    /// The row of the former text that row of document (the text of now) was, or
    /// for a row the change reaches, the row where the change starts.
    int formerRow(const QTextDocument *document, int row) const;

private:
    /// Widens the common prefix and suffix over the stretch where they agree.
    void trim(QStringView before, const QTextDocument *now);

    bool _equal = true;
    qsizetype _changedFrom = 0;
    qsizetype _changedTo = 0;
    qsizetype _delta = 0;
    /// Rows of now less rows before.
    int _rowDelta = 0;
    qsizetype _beforeLength = 0;
    int _beforeRows = 1;
};

} // namespace varnel
