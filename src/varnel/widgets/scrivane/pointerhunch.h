#pragma once

#include "varnel/global.h"

#include <QPoint>

#include <optional>

namespace varnel {

/// Tells a fast move of the pointer away from small or slow ones, from mouse-move
/// samples with time stamps. Each sample is measured against the one just before it:
/// true when that step is longer than D_THRESHOLD pixels (Manhattan length) and
/// faster than V_THRESHOLD pixels per millisecond.
class VARNEL_EXPORT PointerhunchDetector
{
public:
    /// Pixels per millisecond that a step must exceed.
    static constexpr double V_THRESHOLD = 0.35;
    /// Pixels (Manhattan length) that a step must exceed.
    static constexpr int D_THRESHOLD = 10;

    PointerhunchDetector() = default;

    /// Forgets the previous sample.
    void reset();
    /// Records (pos, timeMs) and answers whether the step from the previous sample is
    /// a fast move away. The first sample, and a time stamp not after the previous
    /// one, answer false; both still become the previous sample.
    bool update(const QPoint &pos, qint64 timeMs);

private:
    // Set and emptied together.
    std::optional<QPoint> _anchorPos;
    std::optional<qint64> _anchorTime;
};

} // namespace varnel
