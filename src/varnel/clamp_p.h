#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace varnel {

// A value computed in 64 bits from host-given positions or sizes, held at the ends
// of the int range rather than wrapped round.
inline int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace varnel
