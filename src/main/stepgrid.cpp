/*
 * Converts between step numbers and show time.
 */
#include "main/stepgrid.h"

#include <cmath>

namespace timegrid {

StepGrid::StepGrid(double stepsPerSecond, double showStart) : rate(stepsPerSecond), start(showStart) {}

double StepGrid::timeOf(int64_t step) const { return start + static_cast<double>(step) / rate; }

int64_t StepGrid::stepAtOrBefore(double time) const {
    // The onLine slack, scaled to steps, lets a time rounded just short of a step count as that
    // step.
    return static_cast<int64_t>(std::floor((time - start) * rate + onLine * rate));
}

}  // namespace timegrid
