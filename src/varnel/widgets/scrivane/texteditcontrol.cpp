#include "varnel/widgets/scrivane/texteditcontrol.h"

#include "varnel/errors.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QRegularExpression>

namespace varnel {

namespace {

// One piece of a substitution template: literal text, or a group of the match.
struct TemplatePiece
{
    QString literal;
    int group = -1;
    QString groupName;
};

[[noreturn]] void badTemplate(const QString &what, qsizetype at)
{
    throw ValueError(QStringLiteral("%1 at position %2").arg(what).arg(at));
}

// Parses the template of a substitution: \1 to \99 and \g<number> or \g<name> refer
// to groups; \\, \n, \t, \r, \f, \v, \a, \b and \0 with up to two octal digits are
// characters; any other escaped ASCII letter is an error, any other escaped
// character stands for itself with its backslash.
QList<TemplatePiece> parseTemplate(const QString &templ, const QRegularExpression &regexp)
{
    QList<TemplatePiece> pieces;
    QString literal;
    const QStringList names = regexp.namedCaptureGroups();
    const int groups = regexp.captureCount();
    auto flush = [&] {
        if (!literal.isEmpty())
            pieces.append({literal, -1, {}});
        literal.clear();
    };
    auto groupPiece = [&](int number, qsizetype at) {
        if (number < 0 || number > groups)
            badTemplate(QStringLiteral("invalid group reference %1").arg(number), at);
        flush();
        pieces.append({{}, number, {}});
    };
    const qsizetype n = templ.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = templ.at(i);
        if (c != u'\\') {
            literal += c;
            continue;
        }
        if (i + 1 >= n)
            badTemplate(QStringLiteral("bad escape (end of pattern)"), i);
        const QChar e = templ.at(++i);
        switch (e.unicode()) {
        case u'\\':
            literal += u'\\';
            break;
        case u'n':
            literal += u'\n';
            break;
        case u't':
            literal += u'\t';
            break;
        case u'r':
            literal += u'\r';
            break;
        case u'f':
            literal += u'\f';
            break;
        case u'v':
            literal += u'\v';
            break;
        case u'a':
            literal += QChar(7);
            break;
        case u'b':
            literal += QChar(8);
            break;
        case u'g': {
            const qsizetype close = templ.indexOf(u'>', i + 1);
            if (i + 1 >= n || templ.at(i + 1) != u'<' || close < 0)
                badTemplate(QStringLiteral("missing group name"), i - 1);
            const QString name = templ.mid(i + 2, close - i - 2);
            if (name.isEmpty())
                badTemplate(QStringLiteral("missing group name"), i - 1);
            bool isNumber = false;
            const int number = name.toInt(&isNumber);
            if (isNumber) {
                groupPiece(number, i - 1);
            } else {
                if (!names.contains(name))
                    badTemplate(QStringLiteral("unknown group name '%1'").arg(name), i - 1);
                flush();
                pieces.append({{}, -1, name});
            }
            i = close;
            break;
        }
        default:
            if (e == u'0') {
                int value = 0;
                int digits = 0;
                while (digits < 2 && i + 1 < n && templ.at(i + 1) >= u'0' && templ.at(i + 1) <= u'7') {
                    value = value * 8 + (templ.at(++i).unicode() - u'0');
                    ++digits;
                }
                literal += QChar(value);
            } else if (e.isDigit() && e.unicode() < 128) {
                int number = e.unicode() - u'0';
                if (i + 1 < n && templ.at(i + 1).unicode() >= u'0' && templ.at(i + 1).unicode() <= u'9')
                    number = number * 10 + (templ.at(++i).unicode() - u'0');
                groupPiece(number, i - 1);
            } else if (e.unicode() < 128 && e.isLetter()) {
                badTemplate(QStringLiteral("bad escape \\%1").arg(e), i - 1);
            } else {
                literal += u'\\';
                literal += e;
            }
        }
    }
    flush();
    return pieces;
}

// The regular-expression substitution of every match of pattern in text by templ.
// Throws ValueError for a bad pattern or template, before anything is built.
QString substitute(const QString &pattern, const QString &templ, const QString &text)
{
    const QRegularExpression regexp(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!regexp.isValid()) {
        throw ValueError(
            QStringLiteral("%1 at position %2").arg(regexp.errorString()).arg(regexp.patternErrorOffset()));
    }
    const QList<TemplatePiece> pieces = parseTemplate(templ, regexp);
    QString result;
    qsizetype last = 0;
    for (auto it = regexp.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        for (const TemplatePiece &piece : pieces) {
            if (piece.group >= 0)
                result += match.capturedView(piece.group);
            else if (!piece.groupName.isEmpty())
                result += match.capturedView(piece.groupName);
            else
                result += piece.literal;
        }
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

QTextEditControl::QTextEditControl(QScrivane *editor)
    : QObject(editor)
    , editor(editor)
{ }

QTextEditControl::~QTextEditControl() = default;

void QTextEditControl::announce(int startCharacter, int oldEndCharacter, const QTextPoint &startPoint,
                                const QTextPoint &oldEndPoint, const QString &removedText,
                                const QString &addedText, const QTextCursor &after)
{
    const QCursorPositions now = editor->positionsOfCursor(after);
    const QTextEditChange change(startCharacter, oldEndCharacter, now.startCharacter, startPoint, oldEndPoint,
                                 now.startPoint, removedText, addedText);
    if (QTextDocumentEx *document = editor->document())
        Q_EMIT document->textEditChanged(change);
}

void QTextEditControl::insertText(const QString &text, QPenpoint &cursor,
                                  const std::optional<QTextCharFormat> &format)
{
    const QCursorPositions before = editor->positionsOfCursor(cursor);
    const QString removedText = cursor.selectedText();
    QTextCursor &raw = cursor;
    raw.beginEditBlock();
    if (format)
        raw.insertText(text, *format);
    else
        raw.insertText(text);
    raw.endEditBlock();
    announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
             text, cursor);
}

void QTextEditControl::removeSelectedText(QPenpoint &cursor)
{
    if (!cursor.hasSelection())
        return;
    const QCursorPositions before = editor->positionsOfCursor(cursor);
    const QString removedText = cursor.selectedText();
    QTextCursor &raw = cursor;
    raw.beginEditBlock();
    raw.removeSelectedText();
    raw.endEditBlock();
    announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
             QString(), cursor);
}

void QTextEditControl::deletePreviousChar(QPenpoint &cursor)
{
    if (cursor.hasSelection())
        return;
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    removeSelectedText(cursor);
}

void QTextEditControl::deleteNextChar(QPenpoint &cursor)
{
    if (cursor.hasSelection())
        return;
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    removeSelectedText(cursor);
}

void QTextEditControl::replaceSelectedText(const QString &text, QPenpoint &selection,
                                           const std::optional<QString> &pattern)
{
    const QString removedText = selection.selectedText();
    const QCursorPositions before = editor->positionsOfCursor(selection);
    // Substituted before the edit block opens: a bad pattern then leaves no trace.
    const QString addedText = pattern ? substitute(*pattern, text, removedText) : text;
    QTextCursor &raw = selection;
    raw.beginEditBlock();
    raw.removeSelectedText();
    raw.insertText(addedText);
    raw.endEditBlock();
    announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
             addedText, selection);
}

// Placeholder until replace-all lands with the editor's search.
void QTextEditControl::replaceTextAll(const QString &, const QString &, bool, bool, bool)
{
    throw NotImplementedError(QStringLiteral("replace all is not built yet"));
}

} // namespace varnel
