#pragma once

#include <QtGlobal>

#include <compare>

namespace varnel {

/// A place of the hex editor's caret or anchor: before the high digit of a byte
/// (nibble 0), before its low digit (1), or on the boundary after it (2).
///
/// Ordered by byte, then nibble, so the boundary after byte k, (k, 2), lies before
/// the start of byte k + 1, (k + 1, 0), although both cover the same nibbles.
struct QHexPosition
{
    qint64 byte = 0;
    int nibble = 0;

    friend constexpr auto operator<=>(const QHexPosition &, const QHexPosition &) = default;
};

} // namespace varnel
