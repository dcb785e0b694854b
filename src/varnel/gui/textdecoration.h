#pragma once

#include "varnel/global.h"

#include <QTextCharFormat>
#include <QTextCursor>

namespace varnel {

/// One decoration of a text: the range its cursor selects, drawn with a format
/// under the text (a background, an underline, a foreground colour).
///
/// The cursor is a live cursor of its document, so the decoration follows the
/// edits made around it. A format with QTextFormat::FullWidthSelection set covers
/// the whole line.
class VARNEL_EXPORT QTextDecoration
{
public:
    QTextDecoration() = default;
    QTextDecoration(const QTextCursor &cursor, const QTextCharFormat &format);
    /// The range [start, end) of document, clamped to the document.
    QTextDecoration(QTextDocument *document, int start, int end, const QTextCharFormat &format);

    QTextCursor cursor;
    QTextCharFormat format;

    bool operator==(const QTextDecoration &other) const = default;
};

} // namespace varnel
