#pragma once

#include "varnel/global.h"

#include <QString>
#include <QStringList>

namespace varnel {

/// The running platform's name: "win32", "darwin" or "linux" (other Unix systems
/// report "linux" too, which is what every platform row treats them as).
VARNEL_EXPORT QString platformName();

[[noreturn]] VARNEL_EXPORT void throwDivisionByZero();

/// Integer division rounding toward minus infinity; ValueError when b is 0.
constexpr long long floorDiv(long long a, long long b)
{
    if (b == 0)
        throwDivisionByZero();
    const long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

/// Remainder taking the divisor's sign, the partner of floorDiv(); ValueError when b is 0.
constexpr long long floorMod(long long a, long long b)
{
    if (b == 0)
        throwDivisionByZero();
    const long long r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

/// Whether c breaks a line: LF, CR, VT, FF, FS, GS, RS, NEL, U+2028, U+2029.
VARNEL_EXPORT bool isLineBreak(QChar c);

/// Splits text into lines at every line break (CR LF counted once), without the
/// breaks; a text ending with a break yields no empty last line, and the empty
/// text yields no line at all.
VARNEL_EXPORT QStringList splitLines(const QString &text);

/// The number of lines splitLines() yields, without building them.
VARNEL_EXPORT int lineCount(const QString &text);

/// A floating-point number as text in the host language's own form: the shortest
/// digits that read back as the same number, always with a fraction or an exponent
/// ("3.0", "0.0001", "1e-05", "1e+16", "1.5e+300"), and "inf", "-inf", "nan".
VARNEL_EXPORT QString floatText(double value);

} // namespace varnel
