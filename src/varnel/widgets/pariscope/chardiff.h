#pragma once

#include "varnel/global.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringView>

namespace varnel {

/// What a piece of a character diff stands for.
enum class DiffOp : char16_t {
    /// Text that both texts have.
    Equal = u'=',
    /// Text that only the first text has.
    Delete = u'-',
    /// Text that only the second text has.
    Insert = u'+',
};

/// One piece of a character diff: what it stands for and its length in code points.
struct DiffPiece
{
    DiffOp op = DiffOp::Equal;
    qsizetype count = 0;

    friend bool operator==(const DiffPiece &, const DiffPiece &) = default;
};

/// The character diff of text1 and text2: pieces in text order whose Equal and
/// Delete pieces, read in order, make up text1 and whose Equal and Insert pieces
/// make up text2.
///
/// Counts are code points: a surrogate pair is one, and so is every other UTF-16
/// unit (a lone surrogate included), so no piece ever splits a pair. The script is
/// normalised: no piece is empty, no two neighbours share an operation, a change
/// shares no text at its ends with the change it replaces, and within a run of
/// changes the Delete comes first. A replacement is therefore a Delete followed by
/// an Insert. Edits are moved toward word and line boundaries where that keeps the
/// script equally long, and small equalities caught between large changes are
/// absorbed into them.
///
/// The comparison is Myers' difference algorithm. Texts longer than a hundred
/// characters on both sides are compared line by line first; the lines they share
/// stay equal, and each run of changed lines between them is compared character by
/// character on its own (line against line where the run has as many on each
/// side), so the script never marks a line changed that the line comparison keeps.
/// Its work is bounded in counted steps, never in time: a run of changed lines too
/// long for the character comparison keeps its line-level pieces, and where the
/// lines themselves differ too much for an exact comparison the search splits at a
/// line that both texts hold equally rarely (where there is none, at the furthest
/// point it has reached) and compares the two halves on their own. The same texts
/// therefore always give the same script. These bounds and the clean-up keep the
/// script valid, not always shortest.
///
/// A finite deadline adds a time limit on top: a long stretch common to both may
/// then split the work at once, and once the deadline has passed every part not yet
/// compared becomes "delete all, insert all", so the script is always complete.
/// QDeadlineTimer::Forever sets no time limit. Thread-safe: it keeps no state
/// between calls.
VARNEL_EXPORT QList<DiffPiece> diffCharacters(const QString &text1, const QString &text2,
                                              QDeadlineTimer deadline);

/// The number of code points of text, counted as diffCharacters() counts them.
VARNEL_EXPORT qsizetype codePointCount(QStringView text);

/// The UTF-16 position that lies count code points after position from of text
/// (counted as diffCharacters() counts them), or -1 when text ends first or from
/// lies before it. from must not lie inside a surrogate pair.
VARNEL_EXPORT qsizetype codePointOffset(QStringView text, qsizetype from, qsizetype count);

} // namespace varnel
