#pragma once

#include "varnel/global.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/pariscope/chardiff.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

namespace varnel {

/// The kind of a difference, or of a difference block.
enum class QDiffType {
    /// Text that only the target has.
    Addition = 0,
    /// Text that only the base has.
    Deletion = 1,
    /// Base text replaced by target text; also a block whose differences are not
    /// all of one kind.
    Modification = 2,
};

/// How the diff viewer highlights differences.
enum class QDiffHighlightMode {
    LineOnly = 1,
    /// Painted exactly as LineOnly.
    CharAndLine = 2,
    NONE = 3,
};

/// One difference between the base (old) and the target (new) text.
///
/// Positions are document positions in UTF-16 units (start inclusive, end
/// exclusive); block numbers count the line feeds before a place. Block ranges are
/// inclusive, and an end one below its start means no line on that side.
class VARNEL_EXPORT QDiff
{
public:
    QDiff() = default;
    QDiff(QDiffType diffType, QString baseText, int baseStartPos, int baseEndPos, int baseStartBlockNumber,
          int baseEndBlockNumber, QString targetText, int targetStartPos, int targetEndPos,
          int targetStartBlockNumber, int targetEndBlockNumber);

    QDiffType type = QDiffType::Addition;
    /// The deleted or replaced text; empty for an Addition.
    QString baseText;
    /// For an Addition, where the added text would go in the base text.
    int baseStartPos = 0;
    int baseEndPos = 0;
    int baseStartBlockNumber = 0;
    int baseEndBlockNumber = 0;
    /// The added or replacing text; empty for a Deletion.
    QString targetText;
    /// For a Deletion, where the deleted text was in the target text.
    int targetStartPos = 0;
    int targetEndPos = 0;
    int targetStartBlockNumber = 0;
    int targetEndBlockNumber = 0;

    /// Compares the kind, both texts and both start positions only.
    friend bool operator==(const QDiff &a, const QDiff &b)
    {
        return a.type == b.type && a.baseText == b.baseText && a.baseStartPos == b.baseStartPos
            && a.targetText == b.targetText && a.targetStartPos == b.targetStartPos;
    }
};

/// A difference block: differences on the same or neighbouring lines, which the
/// viewer colours, connects and patches as one.
class VARNEL_EXPORT QDiffBulk
{
public:
    QDiffBulk() = default;
    explicit QDiffBulk(const QDiff &firstDiff);

    /// Appends difference and widens the end block numbers to cover it; neither
    /// the start block numbers nor the type change.
    void addDifference(const QDiff &difference);

    /// The first difference's kind while all are of that kind, else Modification.
    QDiffType type = QDiffType::Addition;
    int baseStartBlockNumber = 0;
    int baseEndBlockNumber = 0;
    int targetStartBlockNumber = 0;
    int targetEndBlockNumber = 0;
    /// In text order.
    QList<QDiff> diffs;

    /// Compares the differences only.
    friend bool operator==(const QDiffBulk &a, const QDiffBulk &b) { return a.diffs == b.diffs; }
};

/// A fold region that remembers the corresponding block in the partner editor.
class VARNEL_EXPORT QDiffFoldRegion : public QFoldRegion
{
public:
    QDiffFoldRegion(int blockCount, int partnerBlockNumber);
    ~QDiffFoldRegion() override;

    /// The first block of the matching unchanged stretch in the other editor.
    int partnerBlockNumber = 0;
};

using QDiffFoldRegionPtr = QSharedPointer<QDiffFoldRegion>;

/// The difference blocks of baseText and targetText in text order; empty when the
/// texts are equal.
///
/// The rows outside the blocks pair up one to one, in order, with equal text on
/// both sides. An Addition or a Deletion holds no row on the side without its text
/// only when that text is whole rows put in between two rows (it starts at a row
/// start and ends with a line feed), or when that side's whole text is empty.
/// Otherwise the row it starts in belongs to it on both sides, and on its own side
/// it runs to the row that its last line feed opens. A Modification covers the rows
/// from its start to its end on both sides.
///
/// The character diff is bounded by counted work rather than by time, so the same
/// texts give the same blocks on every machine; a run of changed rows too large to
/// compare character by character keeps its line-level rows. A pure function of its
/// arguments that keeps no state: it may run on any thread, on several at once.
VARNEL_EXPORT QList<QDiffBulk> parse_diffs_to_difference_blocks(const QString &baseText,
                                                                const QString &targetText);

/// The difference blocks for a given character diff of (targetText, baseText): its
/// Delete pieces are the target's text, its Insert pieces the base's. ValueError
/// when the script does not make up both texts. Thread-safe as the overload above.
VARNEL_EXPORT QList<QDiffBulk> parse_diffs_to_difference_blocks(const QString &baseText,
                                                                const QString &targetText,
                                                                const QList<DiffPiece> &script);

} // namespace varnel

Q_DECLARE_METATYPE(varnel::QDiffType)
Q_DECLARE_METATYPE(varnel::QDiffHighlightMode)
Q_DECLARE_METATYPE(varnel::QDiff)
Q_DECLARE_METATYPE(varnel::QDiffBulk)
