#pragma once

#include "varnel/global.h"
#include "varnel/widgets/pariscope/varimodel.h"

#include <QColor>
#include <QList>

namespace varnel {

class QScrivane;

/// The background colour of every block of one side of the diff viewer, for the
/// margins that shade changed rows: a list of block ranges with the colour of their
/// difference block, built from the comparison and the editor's diff scheme, and a
/// binary-search lookup that allocates nothing.
///
/// A base class of the fold and patch margins beside QCodePanel (which comes first,
/// as moc requires); the margin tells it its editor through colorRangeEditor().
class VARNEL_EXPORT DiffHuespan
{
public:
    /// Blocks start to end of one side, end included, in colour; an end below the
    /// start covers no block.
    struct ColorRange
    {
        int start = 0;
        int end = -1;
        QColor color;

        bool operator==(const ColorRange &) const = default;
    };

    DiffHuespan();
    virtual ~DiffHuespan();
    Q_DISABLE_COPY_MOVE(DiffHuespan)

    /// Rebuilds the ranges from comparison for the base side (isLeft) or the target
    /// side, in the colours of the editor's scheme now. skipBaseAdditions leaves the
    /// base side's Addition blocks out, skipTargetDeletions the target side's
    /// Deletion blocks. A scheme without diff colours gives ranges without colour.
    void _buildColorRanges(const QList<QDiffBulk> &comparison, bool isLeft = true,
                           bool skipBaseAdditions = false, bool skipTargetDeletions = false);
    /// The colour of the range that the last range starting at or before blockNumber
    /// is, when it reaches the block; otherwise an invalid colour.
    QColor _backgroundColorForBlock(int blockNumber) const;

    /// Internal: in comparison order, which is sorted by start.
    QList<ColorRange> _colorRanges;

protected:
    /// The editor whose scheme gives the colours; read by _buildColorRanges() only.
    virtual const QScrivane *colorRangeEditor() const = 0;
};

} // namespace varnel
