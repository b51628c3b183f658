#include "main/stepgrid.h"

#include <cmath>

#include "timeline/timeline.h"

namespace timegrid {

StepGrid::StepGrid(double stepsPerSecond)
    : rate(stepsPerSecond), stepsPerBeat(std::llround(stepsPerSecond * timeline::beatSeconds)) {}

double StepGrid::timeOf(int64_t step) const { return timeline::showStart + static_cast<double>(step) / rate; }

int64_t StepGrid::stepAtOrBefore(double time) const {
    return static_cast<int64_t>(std::floor((time - timeline::showStart) * rate + onLine * rate));
}

int StepGrid::beatStartingAt(int64_t step) const {
    if (step < 0 || stepsPerBeat <= 0 || step % stepsPerBeat != 0) return -1;
    return static_cast<int>(step / stepsPerBeat);
}

int64_t StepGrid::firstStepOf(int beat) const { return static_cast<int64_t>(beat) * stepsPerBeat; }

}  // namespace timegrid
