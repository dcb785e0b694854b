#include "varnel/widgets/scrivane/extensions/hoverpopover.h"

#include "varnel/widgets/scrollbar.h"

#include <QEvent>
#include <QTextDocument>
#include <QTextEdit>

namespace varnel {

QCodeHoverPopover::QCodeHoverPopover(QWidget *parent)
    : PopoverFrame(parent)
{
    _textEdit = new QTextEdit;
    _textEdit->setReadOnly(true);
    new QScrollDelegate(_textEdit);
    _textEdit->installEventFilter(this);
    _setContent(_textEdit);
}

QCodeHoverPopover::~QCodeHoverPopover() = default;

void QCodeHoverPopover::setMarkdown(const QString &text)
{
    _markdown = text;
    _textEdit->setMarkdown(text);
}

bool QCodeHoverPopover::eventFilter(QObject *watched, QEvent *event)
{
    // The paragraphs' and headings' spacing is taken from the document's font when the
    // Markdown is read, in pixels. The edit gives its document the new font only after
    // this filter: given here first, the text is read in it.
    if (watched == _textEdit && event->type() == QEvent::FontChange && !_markdown.isNull()) {
        _textEdit->document()->setDefaultFont(_textEdit->font());
        _textEdit->setMarkdown(_markdown);
    }
    return PopoverFrame::eventFilter(watched, event);
}

} // namespace varnel
