#include "varnel/widgets/scrivane/extensions/countgutter.h"

#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QPaintEvent>
#include <QPainter>

namespace varnel {

LineNumbersPanel::LineNumbersPanel(QScrivane *editor)
    : QCodePanel(editor)
{ }

LineNumbersPanel::~LineNumbersPanel() = default;

void LineNumbersPanel::activate()
{
    QScrivane *editor = this->editor();
    // Deferred: an immediate repaint inside an edit paints the whole window, the
    // text area included, which the editor's caret line then repaints once more.
    _caretConnection
        = connect(editor, &QPlainTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    _blockCountConnection
        = connect(editor, &QPlainTextEdit::blockCountChanged, this, &LineNumbersPanel::_blockCountChanged);
}

void LineNumbersPanel::deactivate()
{
    disconnect(_caretConnection);
    disconnect(_blockCountConnection);
}

QSize LineNumbersPanel::sizeHint() const
{
    const QScrivane *editor = this->editor();
    return {_widthHint(), editor ? editor->viewport()->height() : 0};
}

int LineNumbersPanel::_widthHint() const
{
    const QScrivane *editor = this->editor();
    if (!isEnabled() || !editor)
        return 0;
    int digits = 1;
    for (int n = std::max(1, editor->blockCount()); n >= 10; n /= 10)
        ++digits;
    return editor->fontMetrics().averageCharWidth() * digits + 2 * Q_MARGIN_MEDIUM;
}

void LineNumbersPanel::paintEvent(QPaintEvent *event)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    QPainter painter(this);
    QFont font = editor->font();
    const QCodeScheme &scheme = editor->scheme();
    const QRect exposed = event->rect();
    painter.fillRect(exposed, QColor(scheme.sideAreaBackgroundColor()));

    const int fh = editor->fontMetrics().height();
    const int margin = Q_MARGIN_MEDIUM;
    const int active = editor->textCursor().blockNumber() + 1;
    QColor pen(scheme.sideAreaForegroundColor());
    pen.setAlphaF(0.6f);
    painter.setPen(pen);
    // Placed by hand as a right-aligned, vertically centred box would place it: the
    // boxed form lays every number out as a paragraph, which a caret move repaints.
    const qreal right = width() - margin;
    int weight = -1;
    QFontMetricsF metrics(font);
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        if (entry.top > exposed.bottom() + 1 || entry.top + fh < exposed.top())
            continue;
        const int number = entry.block.blockNumber() + 1;
        const int wanted = number == active ? QFont::Bold : QFont::Normal;
        if (wanted != weight) {
            weight = wanted;
            font.setWeight(QFont::Weight(wanted));
            painter.setFont(font);
            metrics = QFontMetricsF(font);
        }
        // Level with the block's first line, so a wrapped block shows its number once.
        const QString text = QString::number(number);
        const qreal baseline
            = entry.top + (fh - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        painter.drawText(QPointF(right - metrics.horizontalAdvance(text), baseline), text);
    }
}

void LineNumbersPanel::_blockCountChanged(int)
{
    Q_EMIT sizeHintChanged();
}

} // namespace varnel
