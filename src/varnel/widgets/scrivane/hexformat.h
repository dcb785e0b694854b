#pragma once

#include "varnel/global.h"

#include <QChar>
#include <QString>

namespace varnel {

/// The address of a row: offset in upper-case hexadecimal, padded on the left with
/// zeros to digits digits; an offset that needs more digits is written in full.
VARNEL_EXPORT QString hexAddressText(qint64 offset, int digits);

/// A byte as two upper-case hexadecimal digits: 10 is "0A", 255 "FF".
VARNEL_EXPORT QString hexByteText(quint8 value);

/// A byte's cell in the character column: the character itself from 32 to 126,
/// "." for every other value.
VARNEL_EXPORT QChar hexAsciiChar(quint8 value);

} // namespace varnel
