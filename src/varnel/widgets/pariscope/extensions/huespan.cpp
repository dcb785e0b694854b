/*
 * Turns a comparison into row ranges with a colour, then answers which colour a given row has. A
 * margin builds the ranges with _buildColorRanges() when the comparison changes and asks
 * _backgroundColorForBlock() for each row it paints. The lookup sees the ranges as last built, so
 * a later scheme change shows only after another build.
 */
#include "varnel/widgets/pariscope/extensions/huespan.h"

#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <algorithm>

namespace varnel {

DiffHuespan::DiffHuespan() = default;

DiffHuespan::~DiffHuespan() = default;

void DiffHuespan::_buildColorRanges(const QList<QDiffBulk> &comparison, bool isLeft, bool skipBaseAdditions,
                                    bool skipTargetDeletions)
{
    // Cleared before the editor is looked for, so a build without one leaves no row coloured
    // instead of keeping old ranges.
    _colorRanges.clear();
    const QScrivane *editor = colorRangeEditor();
    if (!editor)
        return;
    // Once per build, not per paint.
    const QCodeScheme &scheme = editor->scheme();
    const QColor added = diffBackgroundColor(scheme, QDiffType::Addition);
    const QColor deleted = diffBackgroundColor(scheme, QDiffType::Deletion);
    const QColor modified = diffBackgroundColor(scheme, QDiffType::Modification);
    _colorRanges.reserve(comparison.size());
    for (const QDiffBulk &bulk : comparison) {
        if (isLeft && skipBaseAdditions && bulk.type == QDiffType::Addition)
            continue;
        if (!isLeft && skipTargetDeletions && bulk.type == QDiffType::Deletion)
            continue;
        const QColor &color = bulk.type == QDiffType::Addition ? added
            : bulk.type == QDiffType::Deletion                 ? deleted
                                                               : modified;
        if (isLeft)
            _colorRanges.append({bulk.baseStartBlockNumber, bulk.baseEndBlockNumber, color});
        else
            _colorRanges.append({bulk.targetStartBlockNumber, bulk.targetEndBlockNumber, color});
    }
}

QColor DiffHuespan::_backgroundColorForBlock(int blockNumber) const
{
    // The last range starting at or before the block decides alone.
    const auto after
        = std::upper_bound(_colorRanges.cbegin(), _colorRanges.cend(), blockNumber,
                           [](int number, const ColorRange &range) { return number < range.start; });
    if (after == _colorRanges.cbegin())
        return {};
    // With ranges 2 to 4 and 10 to 12, block 11 picks the second and gets its colour; block 7
    // picks the first, whose end 4 lies before it, and gets an invalid colour.
    const ColorRange &range = *std::prev(after);
    return blockNumber <= range.end ? range.color : QColor();
}

} // namespace varnel
