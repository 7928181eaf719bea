#include "platform/grid/ChartAxis.h"

#include <QValueAxis>
#include <cmath>

void SetWholeNumberTicks(QValueAxis* axis, int maxTicks)
{
    if (!axis || !std::isfinite(axis->min()) || !std::isfinite(axis->max()))
        return;
    const double min = std::floor(axis->min());
    const double max = std::ceil(axis->max()) > min ? std::ceil(axis->max()) : min + 1;
    const int intervals = maxTicks > 1 ? maxTicks - 1 : 1;
    // The smallest step of 1, 2 or 5 times a power of ten whose whole steps
    // around the range are no more than the intervals allowed.
    double step = 1, low = min, high = max;
    for (double power = 1;; power *= 10) {
        bool fits = false;
        for (double factor : {1.0, 2.0, 5.0}) {
            step = factor * power;
            low = std::floor(min / step) * step;
            high = std::ceil(max / step) * step;
            if (std::lround((high - low) / step) <= intervals) {
                fits = true;
                break;
            }
        }
        if (fits)
            break;
    }
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(low, high);
    axis->setTickCount(int(std::lround((high - low) / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
}
