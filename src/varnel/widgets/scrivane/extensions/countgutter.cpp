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
    _caretConnection
        = connect(editor, &QPlainTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::repaint));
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
    painter.fillRect(event->rect(), QColor(scheme.sideAreaBackgroundColor()));

    const int fh = editor->fontMetrics().height();
    const int margin = Q_MARGIN_MEDIUM;
    const int active = editor->textCursor().blockNumber() + 1;
    QColor pen(scheme.sideAreaForegroundColor());
    pen.setAlphaF(0.6f);
    painter.setPen(pen);
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        const int number = entry.block.blockNumber() + 1;
        font.setWeight(number == active ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        // Level with the block's first line, so a wrapped block shows its number once.
        painter.drawText(QRectF(0.0, entry.top, width() - margin, fh), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(number));
    }
}

void LineNumbersPanel::_blockCountChanged(int)
{
    Q_EMIT sizeHintChanged();
}

} // namespace varnel
