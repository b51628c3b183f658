#pragma once
// The fixed grid of show time the simulation is stepped on, wherever a frame must depend
// only on its time: the editor's seeking and playing, and the offline renderer's runs.
// GL-free.

#include <cstdint>

#include "timeline/timeline.h"

namespace timegrid {

using timeline::onLine;

// Step k lies at show time `showStart` + k / stepsPerSecond: the rate is the simulation's
// own and does not depend on the music's tempo.
class StepGrid {
public:
    // The show's step rate; tests use coarse ones to get through the show fast.
    static constexpr double defaultStepsPerSecond = 30.0;

    // `showStart`: the show time of step 0, the start of the show's span.
    explicit StepGrid(double stepsPerSecond = defaultStepsPerSecond, double showStart = timeline::showStart);

    double stepsPerSecond() const { return rate; }
    double showStart() const { return start; }
    double timeOf(int64_t step) const;
    // The last step at or before `time` (within onLine); -1 before the show's start.
    int64_t stepAtOrBefore(double time) const;

private:
    double rate;
    double start;
};

}  // namespace timegrid
