#include "varnel/widgets/pariscope/varimodel.h"

#include "varnel/errors.h"

#include <QStringView>

#include <algorithm>
#include <utility>

namespace varnel {

QDiff::QDiff(QDiffType diffType, QString baseText, int baseStartPos, int baseEndPos, int baseStartBlockNumber,
             int baseEndBlockNumber, QString targetText, int targetStartPos, int targetEndPos,
             int targetStartBlockNumber, int targetEndBlockNumber)
    : type(diffType)
    , baseText(std::move(baseText))
    , baseStartPos(baseStartPos)
    , baseEndPos(baseEndPos)
    , baseStartBlockNumber(baseStartBlockNumber)
    , baseEndBlockNumber(baseEndBlockNumber)
    , targetText(std::move(targetText))
    , targetStartPos(targetStartPos)
    , targetEndPos(targetEndPos)
    , targetStartBlockNumber(targetStartBlockNumber)
    , targetEndBlockNumber(targetEndBlockNumber)
{ }

QDiffBulk::QDiffBulk(const QDiff &firstDiff)
    : type(firstDiff.type)
    , baseStartBlockNumber(firstDiff.baseStartBlockNumber)
    , baseEndBlockNumber(firstDiff.baseEndBlockNumber)
    , targetStartBlockNumber(firstDiff.targetStartBlockNumber)
    , targetEndBlockNumber(firstDiff.targetEndBlockNumber)
    , diffs {firstDiff}
{ }

void QDiffBulk::addDifference(const QDiff &difference)
{
    diffs.append(difference);
    baseEndBlockNumber = std::max(difference.baseEndBlockNumber, baseEndBlockNumber);
    targetEndBlockNumber = std::max(difference.targetEndBlockNumber, targetEndBlockNumber);
}

QDiffFoldRegion::QDiffFoldRegion(int blockCount, int partnerBlockNumber)
    : QFoldRegion(blockCount)
    , partnerBlockNumber(partnerBlockNumber)
{ }

QDiffFoldRegion::~QDiffFoldRegion() = default;

namespace {

// (op code, text): 0 for text both have, -1 for text only the first text (the
// target) has, 1 for text only the second (the base) has. The texts are views
// into the two texts, so the script copies nothing.
using ScriptPiece = std::pair<int, QStringView>;

QList<ScriptPiece> _fdmp_to_dmp(const QString &target_text, const QString &base_text,
                                const QList<DiffPiece> &pairs)
{
    QList<ScriptPiece> script;
    script.reserve(pairs.size());
    qsizetype target = 0;
    qsizetype base = 0;
    const auto take = [](const QString &text, qsizetype &cursor, qsizetype count) {
        const qsizetype end = count < 0 ? -1 : codePointOffset(text, cursor, count);
        if (end < 0)
            throw ValueError(QStringLiteral("The diff script does not fit the texts"));
        const QStringView piece = QStringView(text).sliced(cursor, end - cursor);
        cursor = end;
        return piece;
    };
    for (const DiffPiece &pair : pairs) {
        switch (pair.op) {
        case DiffOp::Equal: {
            const QStringView piece = take(target_text, target, pair.count);
            if (take(base_text, base, pair.count) != piece)
                throw ValueError(QStringLiteral("The diff script does not fit the texts"));
            script.append({0, piece});
            break;
        }
        case DiffOp::Delete:
            script.append({-1, take(target_text, target, pair.count)});
            break;
        case DiffOp::Insert:
            script.append({1, take(base_text, base, pair.count)});
            break;
        default:
            throw ValueError(QStringLiteral("Unknown diff operation: %1").arg(QChar(char16_t(pair.op))));
        }
    }
    if (target != target_text.size() || base != base_text.size())
        throw ValueError(QStringLiteral("The diff script does not fit the texts"));
    return script;
}

int lineFeeds(QStringView text)
{
    return int(text.count(u'\n'));
}

bool endsWithLineFeed(QStringView text)
{
    return text.endsWith(u'\n');
}

} // namespace

QList<QDiffBulk> parse_diffs_to_difference_blocks(const QString &baseText, const QString &targetText)
{
    // No time limit: the comparison bounds its own work, so the same texts give the
    // same blocks on every machine and in every build.
    return parse_diffs_to_difference_blocks(baseText, targetText,
                                            diffCharacters(targetText, baseText, QDeadlineTimer::Forever));
}

QList<QDiffBulk> parse_diffs_to_difference_blocks(const QString &baseText, const QString &targetText,
                                                  const QList<DiffPiece> &script)
{
    const QList<ScriptPiece> pieces = _fdmp_to_dmp(targetText, baseText, script);

    // Places are UTF-16 positions, rows are counted in line feeds.
    int base_line = 0;
    int base_pos_qc = 0;
    int target_line = 0;
    int target_pos_qc = 0;
    QList<QDiffBulk> blocks;

    const auto rowStart = [](const QString &text, int at) { return at == 0 || text.at(at - 1) == u'\n'; };
    // Whole rows put in between two rows, on both sides: the other side keeps its rows
    // unchanged. Any other added or deleted text changes the row it starts in on both
    // sides, and on its own side every row down to the one its last line feed opens,
    // so that the rows outside the blocks pair up one to one with equal text.
    const auto betweenRows = [&](QStringView text) {
        return endsWithLineFeed(text) && rowStart(baseText, base_pos_qc)
            && rowStart(targetText, target_pos_qc);
    };
    // Differences of one kind join on neighbouring lines of either side; of
    // different kinds only where they overlap, which makes the block mixed.
    const auto can_merge = [](QDiffBulk &block, const QDiff &diff) {
        if (diff.type == block.type) {
            return block.baseEndBlockNumber + 1 >= diff.baseStartBlockNumber
                || block.targetEndBlockNumber + 1 >= diff.targetStartBlockNumber;
        }
        const bool baseOverlap = block.baseStartBlockNumber <= diff.baseEndBlockNumber
            && diff.baseStartBlockNumber <= block.baseEndBlockNumber;
        const bool targetOverlap = block.targetStartBlockNumber <= diff.targetEndBlockNumber
            && diff.targetStartBlockNumber <= block.targetEndBlockNumber;
        if (baseOverlap || targetOverlap) {
            block.type = QDiffType::Modification;
            return true;
        }
        return false;
    };

    for (qsizetype i = 0; i < pieces.size();) {
        const auto [op, text] = pieces.at(i);
        QDiff diff;
        if (op == 0) {
            base_line += lineFeeds(text);
            base_pos_qc += int(text.size());
            target_line += lineFeeds(text);
            target_pos_qc += int(text.size());
            ++i;
            continue;
        }
        if (op == -1 && i + 1 < pieces.size() && pieces.at(i + 1).first == 1) {
            const QString target_part = text.toString();
            const QString base_part = pieces.at(i + 1).second.toString();
            const int old_end_line = base_line + lineFeeds(base_part);
            const int new_end_line = target_line + lineFeeds(target_part);
            diff = QDiff(QDiffType::Modification, base_part, base_pos_qc, base_pos_qc + qcharCount(base_part),
                         base_line, old_end_line, target_part, target_pos_qc,
                         target_pos_qc + qcharCount(target_part), target_line, new_end_line);
            base_line = old_end_line;
            base_pos_qc += qcharCount(base_part);
            target_line = new_end_line;
            target_pos_qc += qcharCount(target_part);
            i += 2;
        } else if (op == -1) {
            const QString added = text.toString();
            const int new_end_line = target_line + lineFeeds(added);
            const bool wholeRows = betweenRows(added);
            diff = QDiff(QDiffType::Addition, QString(), base_pos_qc, base_pos_qc, base_line,
                         wholeRows || baseText.isEmpty() ? base_line - 1 : base_line, added, target_pos_qc,
                         target_pos_qc + qcharCount(added), target_line,
                         wholeRows ? new_end_line - 1 : new_end_line);
            target_line = new_end_line;
            target_pos_qc += qcharCount(added);
            ++i;
        } else {
            const QString deleted = text.toString();
            const int old_end_line = base_line + lineFeeds(deleted);
            const bool wholeRows = betweenRows(deleted);
            diff = QDiff(QDiffType::Deletion, deleted, base_pos_qc, base_pos_qc + qcharCount(deleted),
                         base_line, wholeRows ? old_end_line - 1 : old_end_line, QString(), target_pos_qc,
                         target_pos_qc, target_line,
                         wholeRows || targetText.isEmpty() ? target_line - 1 : target_line);
            base_line = old_end_line;
            base_pos_qc += qcharCount(deleted);
            ++i;
        }

        if (!blocks.isEmpty() && can_merge(blocks.last(), diff))
            blocks.last().addDifference(diff);
        else
            blocks.append(QDiffBulk(diff));
    }
    return blocks;
}

} // namespace varnel
