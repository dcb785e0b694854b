/*
 * Keeps the last pointer sample and judges each new one by the step between the two.
 */
#include "varnel/widgets/scrivane/pointerhunch.h"

#include <utility>

namespace varnel {

void PointerhunchDetector::reset()
{
    _anchorPos.reset();
    _anchorTime.reset();
}

bool PointerhunchDetector::update(const QPoint &pos, qint64 timeMs)
{
    const std::optional<QPoint> p0 = std::exchange(_anchorPos, pos);
    const std::optional<qint64> t0 = std::exchange(_anchorTime, timeMs);
    if (!p0 || !t0)
        return false;
    const qint64 dt = timeMs - *t0;
    if (dt <= 0)
        return false;
    const int distance = (pos - *p0).manhattanLength();
    if (distance <= D_THRESHOLD)
        return false;
    // A step of 12 right and 4 down is 16 pixels: in 40 ms that is 0.4, true.
    return double(distance) / double(dt) > V_THRESHOLD;
}

} // namespace varnel
