#include "varnel/widgets/pariscope/extensions/decorator.h"

#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/pariscope/textshift.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QEvent>
#include <QTextBlock>

#include <algorithm>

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
void appendLines(QList<QTextDecoration> &decorations, QTextDocument *document, const QTextBlock &first,
                 const QTextBlock &last, const QTextCharFormat &format)
{
    decorations.append(QTextDecoration(document, first.position(), last.position() + last.length(), format));
    if (last == document->lastBlock() && last.length() == 1)
        decorations.append(QTextDecoration(document, last.position(), last.position(), format));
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
    QScrivane *editor = this->editor();
    _connections << connect(editor, &QScrivane::schemeChanged, this, &DiffDecorator::rebuild)
                 << connect(editor, &QScrivane::contentScrolled, this, [this] { _decorateView(); });
    // Whatever else brings other rows into view (a resize, a fold) shows at the next
    // paint.
    editor->viewport()->installEventFilter(this);
}

void DiffDecorator::deactivate()
{
    for (const QMetaObject::Connection &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    _colours.clear();
    _windowTop = _windowBottom = QTextCursor();
    if (QScrivane *editor = this->editor()) {
        editor->viewport()->removeEventFilter(this);
        editor->unsetDecorations(DECORATION_TYPE);
    }
}

bool DiffDecorator::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        _decorateView();
    return false;
}

void DiffDecorator::rebuild()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QPariscope *viewer = _viewer;
    _colours.clear();
    _windowTop = _windowBottom = QTextCursor();
    if (!viewer || viewer->comparison().isEmpty() || viewer->highlightMode() == QDiffHighlightMode::NONE) {
        editor->unsetDecorations(DECORATION_TYPE);
        return;
    }
    _decorateView(true);
}

void DiffDecorator::_decorateView(bool rebuild)
{
    QScrivane *editor = this->editor();
    QPariscope *viewer = _viewer;
    // Nothing is coloured without a comparison or under "No Highlight".
    if (!editor || !viewer || (!rebuild && _windowTop.isNull()))
        return;
    const QList<QDiffBulk> &comparison = viewer->comparison();
    QTextDocument *document = editor->document();
    const auto [first, end] = editor->_rowsInView();
    if (_windowTop.isNull() || _windowTop.document() != document
        || (_incomplete && viewer->_comparedTextShift(_isBase).isEqual()))
        rebuild = true;
    if (!rebuild && first >= _windowTop.blockNumber() && end - 1 <= _windowBottom.blockNumber())
        return;

    // A page either side: scrolling on colours rows every other page.
    const int page = std::max(1, end - first);
    const QTextBlock top = document->findBlockByNumber(std::max(0, first - page));
    QTextBlock bottom = document->findBlockByNumber(end - 1 + page);
    if (!bottom.isValid())
        bottom = document->lastBlock();
    _windowTop = QTextCursor(top);
    _windowBottom = QTextCursor(bottom);

    // The comparison's rows and positions are those of the texts it compared.
    const TextShift &shift = viewer->_comparedTextShift(_isBase);
    const int windowFrom = shift.formerRow(document, top.blockNumber());
    const int windowTo = shift.formerRow(document, bottom.blockNumber()) + 1;
    const auto firstRow = [this](const QDiffBulk &bulk) {
        return _isBase ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
    };
    // A block without rows on this side counts as its first row.
    const auto lastRow = [&](const QDiffBulk &bulk) {
        return std::max(firstRow(bulk), _isBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber);
    };
    const qsizetype begin
        = std::partition_point(comparison.cbegin(), comparison.cend(),
                               [&](const QDiffBulk &bulk) { return lastRow(bulk) < windowFrom; })
        - comparison.cbegin();
    const qsizetype stop
        = std::partition_point(comparison.cbegin() + begin, comparison.cend(),
                               [&](const QDiffBulk &bulk) { return firstRow(bulk) < windowTo; })
        - comparison.cbegin();

    if (rebuild) {
        _colours.clear();
        _incomplete = false;
    }
    std::erase_if(_colours, [&](const auto &entry) { return entry.first < begin || entry.first >= stop; });
    const QCodeScheme &scheme = editor->scheme();
    const bool withCharacters = viewer->highlightMode() == QDiffHighlightMode::CharAndLine;
    for (qsizetype index = begin; index < stop; ++index) {
        if (_colours.contains(index))
            continue;
        const QDiffBulk &bulk = comparison.at(index);
        BulkColours &colours = _colours[index];
        const int firstLine = firstRow(bulk);
        const int lastLine = _isBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
        const QColor lineColor = diffBackgroundColor(scheme, bulk.type);
        if (firstLine <= lastLine && lineColor.isValid()) {
            if (const auto rows = shift.mapRows(document, firstLine, lastLine))
                appendLines(colours.lines, document, rows->first, rows->second, background(lineColor, true));
            else if (!shift.isEqual())
                _incomplete = true;
        }
        if (!withCharacters)
            continue;
        for (const QDiff &diff : bulk.diffs) {
            const int from = _isBase ? diff.baseStartPos : diff.targetStartPos;
            const int to = _isBase ? diff.baseEndPos : diff.targetEndPos;
            const QColor color = diffSchemeColor(scheme, characterField(diff.type));
            if (to <= from || !color.isValid())
                continue;
            if (const std::optional<qsizetype> at = shift.map(from, to)) {
                colours.characters.append(
                    QTextDecoration(document, int(*at), int(*at) + to - from, background(color, false)));
            } else {
                _incomplete = true;
            }
        }
    }

    QList<QTextDecoration> decorations;
    // The characters are drawn over their lines.
    for (const auto &entry : _colours)
        decorations += entry.second.lines;
    for (const auto &entry : _colours)
        decorations += entry.second.characters;
    editor->setDecorations(DECORATION_TYPE, decorations);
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
