// The diff colours of the viewer's editors as the tests compare them.
#pragma once

#include "varnel/widgets/pariscope/extensions/decorator.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/pariscope/scheme.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBlock>

#include <memory>
#include <utility>

namespace pariscopetesting {

struct Decoration
{
    int start = 0;
    int end = 0;
    QColor color;
    bool fullWidth = false;

    bool operator==(const Decoration &) const = default;
};

inline char *toString(const Decoration &d)
{
    return qstrdup(QStringLiteral("{%1-%2 %3%4}")
                       .arg(d.start)
                       .arg(d.end)
                       .arg(d.color.name(QColor::HexArgb), d.fullWidth ? QStringLiteral(" full") : QString())
                       .toUtf8()
                       .constData());
}

inline QString describe(const QList<Decoration> &decorations)
{
    QStringList parts;
    for (const Decoration &decoration : decorations) {
        const std::unique_ptr<char[]> text(toString(decoration));
        parts << QString::fromUtf8(text.get());
    }
    return parts.join(u' ');
}

inline QList<Decoration> diffDecorations(const varnel::QScrivane *editor)
{
    QList<Decoration> result;
    for (const varnel::QTextDecoration &decoration :
         editor->decorations(varnel::DiffDecorator::DECORATION_TYPE)) {
        result.append({decoration.cursor.selectionStart(), decoration.cursor.selectionEnd(),
                       decoration.format.background().color(),
                       decoration.format.boolProperty(QTextFormat::FullWidthSelection)});
    }
    return result;
}

// Whether a decoration from start to end colours some of the text from `from` to
// `to`: a selection colours the rows it covers, a cursor without one its own row.
inline bool colours(int start, int end, int from, int to)
{
    return start == end ? start >= from && start < to : start < to && end > from;
}

inline QColor color(const QString &text)
{
    return QColor::fromString(text);
}

// The decorations that colour every block of viewer's comparison in editor (the
// base side or the target's), those of the rows first to last of its document
// only, in order: the colours of the whole comparison at once.
inline QList<Decoration> fullDecorations(const varnel::QPariscope &viewer, const varnel::QScrivane *editor,
                                         int first, int last)
{
    const varnel::QCodeScheme &scheme = editor->scheme();
    const bool base = editor == viewer._baseScrivane;
    const QTextDocument *document = editor->document();
    const int from = document->findBlockByNumber(first).position();
    const QTextBlock lastInView = document->findBlockByNumber(last);
    const int to = lastInView.position() + lastInView.length();
    const auto touches = [&](int start, int end) { return colours(start, end, from, to); };
    const auto schemeColor = [&](const QString &(varnel::QCodeDiffScheme::*field)() const) {
        const auto *diffScheme = dynamic_cast<const varnel::QCodeDiffScheme *>(&scheme);
        return diffScheme ? color((diffScheme->*field)()) : QColor();
    };
    QList<Decoration> lines;
    QList<Decoration> characters;
    for (const varnel::QDiffBulk &bulk : viewer.comparison()) {
        const int start = base ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
        const int end = base ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
        const auto field = bulk.type == varnel::QDiffType::Addition
            ? &varnel::QCodeDiffScheme::addedBackground
            : bulk.type == varnel::QDiffType::Deletion ? &varnel::QCodeDiffScheme::deletedBackground
                                                       : &varnel::QCodeDiffScheme::modifiedBackground;
        if (start <= end) {
            const QTextBlock firstBlock = document->findBlockByNumber(start);
            const QTextBlock lastBlock = document->findBlockByNumber(end);
            const int lineEnd
                = std::min(lastBlock.position() + lastBlock.length(), document->characterCount() - 1);
            if (touches(firstBlock.position(), lineEnd))
                lines.append({firstBlock.position(), lineEnd, schemeColor(field), true});
            // An empty last line is coloured by a cursor on it.
            if (lastBlock == document->lastBlock() && lastBlock.length() == 1
                && touches(lastBlock.position(), lastBlock.position()))
                lines.append({lastBlock.position(), lastBlock.position(), schemeColor(field), true});
        }
        if (viewer.highlightMode() != varnel::QDiffHighlightMode::CharAndLine)
            continue;
        for (const varnel::QDiff &diff : bulk.diffs) {
            const auto textField = diff.type == varnel::QDiffType::Addition
                ? &varnel::QCodeDiffScheme::addedText
                : diff.type == varnel::QDiffType::Deletion ? &varnel::QCodeDiffScheme::deletedText
                                                           : &varnel::QCodeDiffScheme::modifiedText;
            const int diffStart = base ? diff.baseStartPos : diff.targetStartPos;
            const int diffEnd = base ? diff.baseEndPos : diff.targetEndPos;
            if (diffEnd > diffStart && touches(diffStart, diffEnd))
                characters.append({diffStart, diffEnd, schemeColor(textField), false});
        }
    }
    return lines + characters;
}

// The rows from the first in view of editor to the last, those folded between
// them included.
inline std::pair<int, int> rowsInView(const varnel::QScrivane *editor)
{
    const QList<varnel::QVisibleBlock> blocks = editor->visibleBlocks();
    return {blocks.first().block.blockNumber(), blocks.last().block.blockNumber()};
}

// The decorations of editor that touch the rows first to last.
inline QList<Decoration> decorationsOfRows(const varnel::QScrivane *editor, int first, int last)
{
    const QTextDocument *document = editor->document();
    const int from = document->findBlockByNumber(first).position();
    const QTextBlock lastInView = document->findBlockByNumber(last);
    const int to = lastInView.position() + lastInView.length();
    QList<Decoration> result;
    for (const Decoration &decoration : diffDecorations(editor)) {
        if (colours(decoration.start, decoration.end, from, to))
            result.append(decoration);
    }
    return result;
}

} // namespace pariscopetesting
