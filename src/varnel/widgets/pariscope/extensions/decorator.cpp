#include "varnel/widgets/pariscope/extensions/decorator.h"

#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QTextBlock>

namespace varnel {

namespace {

using SchemeField = const QString &(QCodeDiffScheme::*)() const;

// The stronger tint of a type's characters.
SchemeField characterField(QDiffType type)
{
    switch (type) {
    case QDiffType::Addition:
        return &QCodeDiffScheme::addedText;
    case QDiffType::Deletion:
        return &QCodeDiffScheme::deletedText;
    case QDiffType::Modification:
        break;
    }
    return &QCodeDiffScheme::modifiedText;
}

QTextCharFormat background(const QColor &color, bool fullWidth)
{
    QTextCharFormat format;
    format.setBackground(color);
    if (fullWidth)
        format.setProperty(QTextFormat::FullWidthSelection, true);
    return format;
}

// The lines first..last across the whole width. A full-width decoration colours
// the lines its selection touches, or the line of a cursor without a selection;
// the last line of the text, when empty, can only be reached the second way.
void appendLines(QList<QTextDecoration> &decorations, QTextDocument *document, int first, int last,
                 const QColor &color)
{
    const QTextBlock firstBlock = document->findBlockByNumber(first);
    if (!firstBlock.isValid())
        return;
    QTextBlock lastBlock = document->findBlockByNumber(last);
    if (!lastBlock.isValid())
        lastBlock = document->lastBlock();
    const QTextCharFormat format = background(color, true);
    decorations.append(
        QTextDecoration(document, firstBlock.position(), lastBlock.position() + lastBlock.length(), format));
    if (lastBlock == document->lastBlock() && lastBlock.length() == 1)
        decorations.append(QTextDecoration(document, lastBlock.position(), lastBlock.position(), format));
}

} // namespace

DiffDecorator::DiffDecorator(QScrivane *editor, QPariscope *viewer, bool isBase)
    : QCodeExtension(editor)
    , _viewer(viewer)
    , _isBase(isBase)
{ }

DiffDecorator::~DiffDecorator()
{
    // Deleted directly, it takes its colours with it, as when uninstalled. One already
    // uninstalled took them then (its successor may have set its own); while its
    // editor is torn down, nothing is drawn any more.
    if (QScrivane *editor = this->editor(); editor && editor->extensions().contains(this))
        DiffDecorator::deactivate();
}

void DiffDecorator::activate()
{
    // The viewer is still being built: it is only connected to here.
    if (_viewer) {
        _connections << connect(_viewer, &QPariscope::comparisonChanged, this, &DiffDecorator::rebuild)
                     << connect(_viewer, &QPariscope::highlightModeChanged, this, &DiffDecorator::rebuild);
    }
    _connections << connect(editor(), &QScrivane::schemeChanged, this, &DiffDecorator::rebuild);
}

void DiffDecorator::deactivate()
{
    for (const QMetaObject::Connection &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    if (QScrivane *editor = this->editor())
        editor->unsetDecorations(DECORATION_TYPE);
}

void DiffDecorator::rebuild()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QPariscope *viewer = _viewer;
    if (!viewer || viewer->comparison().isEmpty() || viewer->highlightMode() == QDiffHighlightMode::NONE) {
        editor->unsetDecorations(DECORATION_TYPE);
        return;
    }
    const QCodeScheme &scheme = editor->scheme();
    QTextDocument *document = editor->document();
    QList<QTextDecoration> lines;
    QList<QTextDecoration> characters;
    const bool withCharacters = viewer->highlightMode() == QDiffHighlightMode::CharAndLine;
    for (const QDiffBulk &bulk : viewer->comparison()) {
        const int first = _isBase ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
        const int last = _isBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
        const QColor lineColor = diffBackgroundColor(scheme, bulk.type);
        if (first <= last && lineColor.isValid())
            appendLines(lines, document, first, last, lineColor);
        if (!withCharacters)
            continue;
        for (const QDiff &diff : bulk.diffs) {
            const int start = _isBase ? diff.baseStartPos : diff.targetStartPos;
            const int end = _isBase ? diff.baseEndPos : diff.targetEndPos;
            const QColor color = diffSchemeColor(scheme, characterField(diff.type));
            if (end > start && color.isValid())
                characters.append(QTextDecoration(document, start, end, background(color, false)));
        }
    }
    // The characters are drawn over their lines.
    editor->setDecorations(DECORATION_TYPE, lines + characters);
}

DiffDecoratorBase::DiffDecoratorBase(QScrivane *editor, QPariscope *viewer)
    : DiffDecorator(editor, viewer, true)
{ }

DiffDecoratorBase::~DiffDecoratorBase() = default;

DiffDecoratorTarget::DiffDecoratorTarget(QScrivane *editor, QPariscope *viewer)
    : DiffDecorator(editor, viewer, false)
{ }

DiffDecoratorTarget::~DiffDecoratorTarget() = default;

} // namespace varnel
