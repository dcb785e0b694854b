#include "varnel/gui/textdecoration.h"

#include "varnel/gui/rowtextlayout.h"

#include <QTextDocument>

#include <algorithm>

namespace varnel {

QTextDecoration::QTextDecoration(const QTextCursor &cursor, const QTextCharFormat &format)
    : cursor(cursor)
    , format(format)
{ }

QTextDecoration::QTextDecoration(QTextDocument *document, int start, int end, const QTextCharFormat &format)
    : format(format)
{
    if (!document)
        return;
    cursor = QTextCursor(document);
    const int last = document->characterCount() - 1;
    // The cursor's column, which Qt takes from the row's lines, only serves moving
    // up and down and is found then: the rows of many decorations out of view are
    // not laid out for it.
    const RowTextLayout::Unmeasured unmeasured(document);
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
}

} // namespace varnel
