/*
 * Formats row addresses and bytes as text for a hex view, without any state.
 */
#include "varnel/widgets/scrivane/hexformat.h"

namespace varnel {

QString hexAddressText(qint64 offset, int digits)
{
    return QStringLiteral("%1").arg(offset, digits, 16, QLatin1Char('0')).toUpper();
}

QString hexByteText(quint8 value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // For 167 the high half is 10, 'A', and the low half 7.
    const QChar text[2] = {QLatin1Char(digits[value >> 4]), QLatin1Char(digits[value & 0x0F])};
    return QString(text, 2);
}

QChar hexAsciiChar(quint8 value)
{
    return value >= 32 && value <= 126 ? QChar(value) : QLatin1Char('.');
}

} // namespace varnel
