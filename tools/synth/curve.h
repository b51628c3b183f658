#pragma once
// Automation: a parameter as a function of show time, given by breakpoints.

#include <initializer_list>
#include <utility>
#include <vector>

namespace synth {

// How the segment that starts at a breakpoint reaches the next one.
enum class Ease { Linear, Smooth, Hold };

struct CurvePoint {
    double time;  // show seconds
    double value;
    Ease ease = Ease::Linear;

    bool operator==(const CurvePoint&) const = default;
};

// Breakpoints in ascending time order. Before the first the curve keeps the first value,
// after the last the last value; two points at the same time make a jump. A curve without
// points is the constant `fallback`.
class Curve {
public:
    Curve() = default;
    explicit Curve(double fallback) : fallback(fallback) {}
    Curve(std::initializer_list<CurvePoint> points) : points(points) {}
    explicit Curve(std::vector<CurvePoint> points) : points(std::move(points)) {}

    double at(double time) const;
    const std::vector<CurvePoint>& breakpoints() const { return points; }

    bool operator==(const Curve&) const = default;

private:
    std::vector<CurvePoint> points;
    double fallback = 1.0;
};

}  // namespace synth
