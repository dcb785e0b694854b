#pragma once

#include "varnel/global.h"

#include <QChar>
#include <QString>
#include <QStringView>

namespace varnel {

/// Whether the code point is a blank: Unicode general category Zs, or bidirectional
/// class WS, B or S. Space, tab, no-break space, the line and paragraph separators
/// and the controls U+0009 to U+000D and U+001C to U+001F are blanks; unlike
/// QChar::isSpace(), the information separators U+001C to U+001F count.
VARNEL_EXPORT bool isBlank(char32_t ucs4);
inline bool isBlank(QChar c)
{
    return isBlank(char32_t(c.unicode()));
}

/// Whether text holds blanks only; true for an empty text.
VARNEL_EXPORT bool isBlankText(QStringView text);

/// The UTF-16 length of the blanks that begin text.
VARNEL_EXPORT qsizetype leadingBlankLength(QStringView text);

/// A regular-expression character class matching exactly one blank, for patterns
/// where "\s" would take a slightly different set.
VARNEL_EXPORT const QString &blankCharacterClass();

} // namespace varnel
