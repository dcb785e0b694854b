#include "varnel/gui/textdecoration.h"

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
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
}

} // namespace varnel
