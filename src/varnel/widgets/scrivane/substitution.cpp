/*
 * Parses replacement templates into literal and group pieces, then joins those pieces with the
 * captured texts of each match. Parsing checks every group reference against the expression, so
 * template errors surface in the constructor and expand() only has to look groups up. substitute()
 * runs the whole path: check the expression, parse the template, then walk the matches from left
 * to right.
 */
#include "varnel/widgets/scrivane/substitution.h"

#include "varnel/errors.h"

namespace varnel::detail {

namespace {

[[noreturn]] void badTemplate(const QString &what, qsizetype at)
{
    throw ValueError(QStringLiteral("%1 at position %2").arg(what).arg(at));
}

// Escapes that stand for one character, and the characters they stand for.
constexpr QStringView CHARACTER_ESCAPES = u"\\ntrfvab";
// Parallel to the string above: the index of an escape letter there is the index of its character
// here, so both must keep the same order and length.
constexpr QStringView CHARACTER_ESCAPED = u"\\\n\t\r\f\v\a\b";

// Limited to ASCII because callers subtract '0' to get the value; QChar::isDigit() would also
// accept digits of other scripts. Octal callers pass '7' as last.
bool isAsciiDigit(QChar c, char last = '9')
{
    return c.unicode() >= u'0' && c.unicode() <= char16_t(last);
}

} // namespace

SubstitutionTemplate::SubstitutionTemplate(const QString &templ, const QRegularExpression &regexp)
{
    const int groups = regexp.captureCount();
    const QStringList names = regexp.namedCaptureGroups();
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            _pieces.append({literal, -1});
        literal.clear();
    };
    // The pending literal is flushed first to keep the order: "a\1b" becomes "a", group 1, "b".
    // Number 0, the whole match, is accepted.
    auto group = [&](int number, qsizetype at) {
        if (number < 0 || number > groups)
            badTemplate(QStringLiteral("invalid group reference %1").arg(number), at);
        flush();
        _pieces.append({{}, number});
    };
    const qsizetype n = templ.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = templ.at(i);
        if (c != u'\\') {
            literal += c;
            continue;
        }
        // Remembers the backslash for error messages, since i moves on while the escape is read.
        const qsizetype at = i;
        if (++i >= n)
            badTemplate(QStringLiteral("bad escape (end of template)"), at);
        const QChar e = templ.at(i);
        if (const qsizetype escape = CHARACTER_ESCAPES.indexOf(e); escape >= 0) {
            literal += CHARACTER_ESCAPED.at(escape);
            continue;
        }
        switch (e.unicode()) {
        case u'g': {
            const qsizetype close = templ.indexOf(u'>', i + 1);
            if (i + 1 >= n || templ.at(i + 1) != u'<' || close < 0)
                badTemplate(QStringLiteral("missing group name"), at);
            // In "\g<12>" i is 1 and close is 5, so the name is the 2 characters from index 3.
            const QString name = templ.mid(i + 2, close - i - 2);
            if (name.isEmpty())
                badTemplate(QStringLiteral("missing group name"), at);
            bool isNumber = false;
            const int number = name.toInt(&isNumber);
            if (isNumber) {
                group(number, at);
            } else {
                // Duplicate names refer to the first group of the name.
                const qsizetype index = names.indexOf(name);
                // Qt lists the names by group number, with an empty entry for unnamed groups and
                // for group 0, so a name's index is its group number.
                if (index <= 0)
                    badTemplate(QStringLiteral("unknown group name '%1'").arg(name), at);
                group(int(index), at);
            }
            // The loop's own increment then steps past the '>'.
            i = close;
            break;
        }
        default:
            if (e == u'0') {
                int value = 0;
                // "\012" gives 1, then 1 * 8 + 2 = 10, a line feed; a further digit would be
                // literal text.
                for (int digits = 0; digits < 2 && i + 1 < n && isAsciiDigit(templ.at(i + 1), '7'); ++digits)
                    value = value * 8 + (templ.at(++i).unicode() - u'0');
                literal += QChar(value);
            } else if (isAsciiDigit(e)) {
                int number = e.unicode() - u'0';
                // A second digit is always taken, whatever groups exist: "\12" is group 12, and
                // group 1 followed by a 2 is written "\g<1>2".
                if (i + 1 < n && isAsciiDigit(templ.at(i + 1)))
                    number = number * 10 + (templ.at(++i).unicode() - u'0');
                group(number, at);
            } else if (e.unicode() < 128 && e.isLetter()) {
                badTemplate(QStringLiteral("bad escape \\%1").arg(e), at);
            } else {
                literal += u'\\';
                literal += e;
            }
        }
    }
    flush();
}

QString SubstitutionTemplate::expand(const QStringList &groups) const
{
    QString result;
    for (const Piece &piece : _pieces) {
        if (piece.group < 0)
            result += piece.literal;
        else if (piece.group < groups.size())
            result += groups.at(piece.group);
    }
    return result;
}

void checkExpression(const QRegularExpression &regexp)
{
    if (!regexp.isValid()) {
        throw ValueError(
            QStringLiteral("%1 at position %2").arg(regexp.errorString()).arg(regexp.patternErrorOffset()));
    }
}

QStringList capturedTexts(const QRegularExpressionMatch &match, QStringView source)
{
    QStringList groups;
    // Groups after the last one that took part are left out: "(a)|(b)" matching "a" yields two
    // entries, and expand() adds nothing for group 2.
    for (int i = 0; i <= match.lastCapturedIndex(); ++i) {
        const qsizetype start = match.capturedStart(i);
        groups.append(start < 0 ? QString() : source.mid(start, match.capturedLength(i)).toString());
    }
    return groups;
}

QString substitute(const QRegularExpression &regexp, const QString &templ, const QString &text)
{
    // Must come before the template is parsed: an invalid expression has a capture count of -1, so
    // any group reference would be blamed instead.
    checkExpression(regexp);
    const SubstitutionTemplate substitution(templ, regexp);
    QString result;
    qsizetype last = 0;
    for (auto it = regexp.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the unmatched text since the previous match. For "a1b", "\d" and "[\g<0>]", the
        // result grows from "a" to "a[1]", and the tail below adds "b".
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += substitution.expand(capturedTexts(match, text));
        last = match.capturedEnd();
    }
    // Without a match last is still 0, so the whole text is returned unchanged.
    result += QStringView(text).mid(last);
    return result;
}

} // namespace varnel::detail
