#pragma once
// The fixed grid of show time the simulation is stepped on, wherever a frame must depend
// only on its time: the editor's seeking and playing, and the offline renderer's runs.
// GL-free.

#include <cstdint>

namespace timegrid {

// Times within this distance of a grid line count as on it, so that a time reached by
// float arithmetic (12.000001) moves to the next line rather than to the one it is on.
inline constexpr double onLine = 1e-4;

// Step k lies at show time timeline::showStart + k / stepsPerSecond. Beats (and so bars)
// start on grid steps when a beat holds a whole number of steps, which every rate the
// editor uses does.
class StepGrid {
public:
    // The show's step rate. Any rate that puts a whole number of steps in a beat works (2,
    // 4, 6, ... per second); tests use coarse ones to get through the show fast.
    static constexpr double defaultStepsPerSecond = 30.0;

    explicit StepGrid(double stepsPerSecond = defaultStepsPerSecond);

    double stepsPerSecond() const { return rate; }
    double timeOf(int64_t step) const;
    // The last step at or before `time` (within onLine); -1 before the show's start.
    int64_t stepAtOrBefore(double time) const;
    // Steps per beat.
    int64_t beatSteps() const { return stepsPerBeat; }
    // The beat, counted from 0 at show time -3, whose first step is `step`, or -1 when
    // `step` does not start a beat.
    int beatStartingAt(int64_t step) const;
    // The first step of beat `beat` (beat 0 is show time -3).
    int64_t firstStepOf(int beat) const;

private:
    double rate;
    int64_t stepsPerBeat;
};

}  // namespace timegrid
