#include "synth/curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

double Curve::at(double time) const {
    if (points.empty()) return fallback;
    if (time < points.front().time) return points.front().value;
    // The last point at or before `time`: with a jump the later of the two points wins.
    const auto after =
        std::upper_bound(points.begin(), points.end(), time, [](double t, const CurvePoint& p) { return t < p.time; });
    const CurvePoint& from = *(after - 1);
    if (after == points.end()) return from.value;
    const CurvePoint& to = *after;
    const double x = (time - from.time) / (to.time - from.time);
    switch (from.ease) {
        case Ease::Linear:
            return from.value + (to.value - from.value) * x;
        case Ease::Smooth:
            return from.value + (to.value - from.value) * (0.5 - 0.5 * std::cos(std::numbers::pi * x));
        case Ease::Hold:
            break;
    }
    return from.value;
}

}  // namespace synth
