/*
 * Supplies the platform's line ending and a text cursor that refuses direct edits. Each refused
 * method ignores its arguments and throws through one of two helpers before anything reaches the
 * document.
 */
#include "varnel/gui/penpoint.h"

#include "varnel/errors.h"
#include "varnel/platform.h"

#include <QImage>
#include <QTextDocumentFragment>
#include <QTextFrameFormat>
#include <QTextTableFormat>

namespace varnel {

QString defaultEolChars(const QString &platformName)
{
    return platformName == u"win32" ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Set during static initialisation, so initialisers in other source files should call
// defaultEolChars() instead of reading it.
const QString DEFAULT_EOL_CHARS = defaultEolChars(platformName());

QPenpoint::QPenpoint(const QTextCursor &cursor)
    : QTextCursor(cursor)
{
}

QString QPenpoint::selectedText() const
{
    QString text = QTextCursor::selectedText();
    // One character replaces one, so offsets into the text still match the selection. Line
    // separators (U+2028) within a block stay as they are.
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

namespace {

// [[noreturn]] lets the refused methods that return a pointer end without a return statement.
[[noreturn]] void refuseEdit()
{
    throw PermissionError();
}

[[noreturn]] void refuseStructure()
{
    throw NotImplementedError();
}

} // namespace

// Declaring a name here hides every Qt overload of that name, so each overload is repeated to give
// the deprecation message and the exception.
QTextList *QPenpoint::createList(const QTextListFormat &) { refuseStructure(); }
QTextList *QPenpoint::createList(QTextListFormat::Style) { refuseStructure(); }
void QPenpoint::insertText(const QString &) { refuseEdit(); }
void QPenpoint::insertText(const QString &, const QTextCharFormat &) { refuseEdit(); }
QTextTable *QPenpoint::insertTable(int, int, const QTextTableFormat &) { refuseStructure(); }
QTextTable *QPenpoint::insertTable(int, int) { refuseStructure(); }
void QPenpoint::insertImage(const QTextImageFormat &, QTextFrameFormat::Position) { refuseStructure(); }
void QPenpoint::insertImage(const QTextImageFormat &) { refuseStructure(); }
void QPenpoint::insertImage(const QString &) { refuseStructure(); }
void QPenpoint::insertImage(const QImage &, const QString &) { refuseStructure(); }
void QPenpoint::insertHtml(const QString &) { refuseStructure(); }
QTextList *QPenpoint::insertList(const QTextListFormat &) { refuseStructure(); }
QTextList *QPenpoint::insertList(QTextListFormat::Style) { refuseStructure(); }
void QPenpoint::insertFragment(const QTextDocumentFragment &) { refuseStructure(); }
QTextFrame *QPenpoint::insertFrame(const QTextFrameFormat &) { refuseStructure(); }
// A new block counts as structure, so this throws NotImplementedError, unlike insertText().
void QPenpoint::insertBlock() { refuseStructure(); }
void QPenpoint::insertBlock(const QTextBlockFormat &) { refuseStructure(); }
void QPenpoint::insertBlock(const QTextBlockFormat &, const QTextCharFormat &) { refuseStructure(); }
// Deletions count as text edits and throw PermissionError, even with nothing selected.
void QPenpoint::removeSelectedText() { refuseEdit(); }
void QPenpoint::deleteChar() { refuseEdit(); }
void QPenpoint::deletePreviousChar() { refuseEdit(); }

} // namespace varnel
