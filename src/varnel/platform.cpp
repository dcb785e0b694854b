/*
 * Supplies the platform's name, the error for a zero divisor, line splitting and the text form of
 * doubles. splitLines() and lineCount() hand different callbacks to forEachLine(), which finds the
 * breaks with isLineBreak(), so both agree on what a line is. floatText() takes its digits from
 * std::to_chars and places the decimal point or the exponent itself. None of the functions keeps
 * state between calls.
 */
#include "varnel/platform.h"

#include "varnel/errors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace varnel {

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("win32");
#elif defined(Q_OS_DARWIN)
    return QStringLiteral("darwin");
#else
    return QStringLiteral("linux");
#endif
}

void throwDivisionByZero()
{
    throw ValueError(QStringLiteral("integer division or modulo by zero"));
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x001C:
    case 0x001D:
    case 0x001E:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

namespace {

// Calls visit(start, length) for every line of text; the shared walk of
// splitLines() and lineCount().
template<typename Visit> void forEachLine(const QString &text, Visit visit)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            ++i;
            continue;
        }
        visit(start, i - start);
        // CR LF is one break: for "a\r\nb" the visit is (0, 1), then i goes from 1 to 3 and the
        // next line starts at "b". Without this look-ahead the LF would end an empty line of its
        // own.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        ++i;
        start = i;
    }
    if (start < n)
        visit(start, n - start);
}

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(text, [&](qsizetype start, qsizetype length) { lines.append(text.mid(start, length)); });
    return lines;
}

int lineCount(const QString &text)
{
    int count = 0;
    forEachLine(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

QString floatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // The shortest round-trip digits, read from scientific notation: "d.ddde[+-]xx".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, result.ptr - buffer);
    const std::size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    // The copy into a std::string gives atoi the terminating null that a view into the buffer
    // lacks. atoi takes the sign and the leading zero, so "-05" becomes -5.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const bool negative = !mantissa.empty() && mantissa.front() == '-';
    if (negative)
        mantissa.remove_prefix(1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }

    std::string out = negative ? "-" : "";
    // Where the decimal point falls after the first digit's place.
    const int point = exponent + 1;
    // The fixed form covers points from -3 to 16. 0.0001 has exponent -4 and point -3, so it
    // becomes "0." plus three zeros plus "1", while 0.00001 has point -4 and becomes "1e-05". 1e15
    // has point 16 and is written out with ".0", while 1e16 becomes "1e+16".
    if (point > 16 || point < -3) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (point <= 0) {
        out += "0." + std::string(-point, '0') + digits;
    } else if (point >= int(digits.size())) {
        out += digits + std::string(point - digits.size(), '0') + ".0";
    } else {
        out += digits.substr(0, point) + '.' + digits.substr(point);
    }
    return QString::fromLatin1(out);
}

} // namespace varnel
