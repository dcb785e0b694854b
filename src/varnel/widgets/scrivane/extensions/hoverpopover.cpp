#include "varnel/widgets/scrivane/extensions/hoverpopover.h"

#include "varnel/widgets/scrollbar.h"

#include <QTextEdit>

namespace varnel {

QCodeHoverPopover::QCodeHoverPopover(QWidget *parent)
    : PopoverFrame(parent)
{
    _textEdit = new QTextEdit;
    _textEdit->setReadOnly(true);
    new QScrollDelegate(_textEdit);
    _setContent(_textEdit);
}

QCodeHoverPopover::~QCodeHoverPopover() = default;

void QCodeHoverPopover::setMarkdown(const QString &text)
{
    _textEdit->setMarkdown(text);
}

} // namespace varnel
