#pragma once

#include "varnel/global.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

class QImage;
class QTextDocumentFragment;
class QTextFrame;
class QTextList;
class QTextTable;

namespace varnel {

inline const QString QChar_ParagraphSeparator = QString(QChar(0x2029));
inline const QString QChar_LineSeparator = QString(QChar(0x2028));
inline const QString QChar_ByteOrderMark = QString(QChar(0xFEFF));
inline const QString QChar_ByteOrderSwapped = QString(QChar(0xFFFE));

/// Display name to line ending, "Windows" first.
inline const QList<QPair<QString, QString>> EOL_CHARS = {
    {QStringLiteral("Windows"), QStringLiteral("\r\n")},
    {QStringLiteral("Unix and macOS"), QStringLiteral("\n")},
};

/// The line ending a platform writes by default: CR LF on "win32", else LF.
VARNEL_EXPORT QString defaultEolChars(const QString &platformName);

/// defaultEolChars() of the running platform.
VARNEL_EXPORT extern const QString DEFAULT_EOL_CHARS;

#define VARNEL_PENPOINT_RESTRICTED                                                                           \
    VARNEL_DEPRECATED("1.0.0", "qt wild methods are restricted to avoid abusing")

/// The text cursor of the code editor family: Qt's cursor whose selected text uses
/// line feeds between blocks and whose raw edits are refused.
///
/// The refused edits shadow Qt's non-virtual ones, so the same object used as a
/// QTextCursor still edits: the editing control relies on that to keep every edit
/// in one place.
class VARNEL_EXPORT QPenpoint : public QTextCursor
{
public:
    using QTextCursor::QTextCursor;
    QPenpoint() = default;
    QPenpoint(const QTextCursor &cursor);

    /// Qt's selected text with every paragraph separator turned into "\n".
    QString selectedText() const;

    /// @{ Refused: NotImplementedError, or PermissionError for the text edits.
    VARNEL_PENPOINT_RESTRICTED QTextList *createList(const QTextListFormat &format);
    VARNEL_PENPOINT_RESTRICTED QTextList *createList(QTextListFormat::Style style);
    VARNEL_PENPOINT_RESTRICTED void insertText(const QString &text);
    VARNEL_PENPOINT_RESTRICTED void insertText(const QString &text, const QTextCharFormat &format);
    VARNEL_PENPOINT_RESTRICTED QTextTable *insertTable(int rows, int cols, const QTextTableFormat &format);
    VARNEL_PENPOINT_RESTRICTED QTextTable *insertTable(int rows, int cols);
    VARNEL_PENPOINT_RESTRICTED void insertImage(const QTextImageFormat &format,
                                                QTextFrameFormat::Position alignment);
    VARNEL_PENPOINT_RESTRICTED void insertImage(const QTextImageFormat &format);
    VARNEL_PENPOINT_RESTRICTED void insertImage(const QString &name);
    VARNEL_PENPOINT_RESTRICTED void insertImage(const QImage &image, const QString &name = QString());
    VARNEL_PENPOINT_RESTRICTED void insertHtml(const QString &html);
    VARNEL_PENPOINT_RESTRICTED QTextList *insertList(const QTextListFormat &format);
    VARNEL_PENPOINT_RESTRICTED QTextList *insertList(QTextListFormat::Style style);
    VARNEL_PENPOINT_RESTRICTED void insertFragment(const QTextDocumentFragment &fragment);
    VARNEL_PENPOINT_RESTRICTED QTextFrame *insertFrame(const QTextFrameFormat &format);
    VARNEL_PENPOINT_RESTRICTED void insertBlock();
    VARNEL_PENPOINT_RESTRICTED void insertBlock(const QTextBlockFormat &format);
    VARNEL_PENPOINT_RESTRICTED void insertBlock(const QTextBlockFormat &format,
                                                const QTextCharFormat &charFormat);
    VARNEL_PENPOINT_RESTRICTED void removeSelectedText();
    VARNEL_PENPOINT_RESTRICTED void deleteChar();
    VARNEL_PENPOINT_RESTRICTED void deletePreviousChar();
    /// @}
};

} // namespace varnel
