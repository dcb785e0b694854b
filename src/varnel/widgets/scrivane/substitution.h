#pragma once

// Internal to the code editor: the replacement templates of its regular-expression
// substitutions, shared by the edit control and the find-and-replace panel.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace varnel::detail {

/// A replacement template parsed once for the groups of one expression.
///
/// \1 to \99, \g<number> and \g<name> stand for groups (an unset group for the empty
/// text); \\, \n, \t, \r, \f, \v, \a, \b and \0 followed by up to two octal digits
/// stand for characters. Any other escaped ASCII letter is an error; any other
/// escaped character stands for itself, backslash included.
class SubstitutionTemplate
{
public:
    /// Throws ValueError, saying what is wrong and where, for a reference to a group
    /// the expression does not have, a bad escape or a backslash at the end.
    SubstitutionTemplate(const QString &templ, const QRegularExpression &regexp);

    /// The replacement for one match; groups holds the captured texts by number,
    /// group 0 first. Groups past its end count as unset.
    QString expand(const QStringList &groups) const;

private:
    struct Piece
    {
        QString literal;
        int group = -1;
    };
    QList<Piece> _pieces;
};

/// Throws ValueError with the engine's message and the place of the fault when
/// regexp does not compile.
void checkExpression(const QRegularExpression &regexp);

/// The captured texts of match by number, group 0 first, taken at the match's places
/// from source: the text matched, or one of equal length that keeps characters the
/// matched text had normalised.
QStringList capturedTexts(const QRegularExpressionMatch &match, QStringView source);

/// Every match of regexp in text replaced by templ. Throws ValueError for a bad
/// expression or template, whether or not anything matches.
QString substitute(const QRegularExpression &regexp, const QString &templ, const QString &text);

} // namespace varnel::detail
