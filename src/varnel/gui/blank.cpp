#include "varnel/gui/blank.h"

namespace varnel {

namespace {

// Walks text by code points; stops at the first one for which stop() holds and
// returns its UTF-16 offset (the text's length when there is none).
template<typename Stop> qsizetype findCodePoint(QStringView text, Stop stop)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t ucs4 = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(ucs4) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (stop(ucs4))
            return i;
        i += units;
    }
    return n;
}

} // namespace

bool isBlank(char32_t ucs4)
{
    if (QChar::category(ucs4) == QChar::Separator_Space)
        return true;
    switch (QChar::direction(ucs4)) {
    case QChar::DirWS:
    case QChar::DirB:
    case QChar::DirS:
        return true;
    default:
        return false;
    }
}

bool isBlankText(QStringView text)
{
    return leadingBlankLength(text) == text.size();
}

qsizetype leadingBlankLength(QStringView text)
{
    return findCodePoint(text, [](char32_t ucs4) { return !isBlank(ucs4); });
}

const QString &blankCharacterClass()
{
    // Built once from Qt's Unicode tables, so that the class and isBlank() never
    // disagree.
    static const QString characterClass = [] {
        QString result = QStringLiteral("[");
        auto code = [](char32_t ucs4) { return QStringLiteral("\\x{%1}").arg(uint(ucs4), 0, 16); };
        for (char32_t ucs4 = 0; ucs4 <= QChar::LastValidCodePoint; ++ucs4) {
            if (!isBlank(ucs4))
                continue;
            char32_t last = ucs4;
            while (last < QChar::LastValidCodePoint && isBlank(last + 1))
                ++last;
            result += last == ucs4 ? code(ucs4) : code(ucs4) + u'-' + code(last);
            ucs4 = last;
        }
        result += u']';
        return result;
    }();
    return characterClass;
}

} // namespace varnel
