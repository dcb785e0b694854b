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
    /// Two equal texts.
    TextShift() = default;
    TextShift(QStringView before, QStringView now);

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
    bool _equal = true;
    qsizetype _changedFrom = 0;
    qsizetype _changedTo = 0;
    qsizetype _delta = 0;
    /// Rows of now less rows before.
    int _rowDelta = 0;
};

} // namespace varnel
