#pragma once
// Where the editor's time keys and loop land on the show's musical grid, and the fixed
// grid of simulation steps that seeking and playing share. GL-free.
//
// Beats are timeline::beatSeconds apart and bars timeline::barSeconds, both counted from
// show time 0 (bar 1, beat 1); show time -3 is the start of bar 0. Every result lies
// within the show, timeline::showStart to timeline::showEnd.

#include <cstdint>

namespace timegrid {

// Times within this distance of a grid line count as on it, so that a time reached by
// float arithmetic (12.000001) moves to the next line rather than to the one it is on.
inline constexpr double onLine = 1e-4;

double clampToShow(double time);

// The nearest beat line strictly before (after) `time`, held within the show.
double previousBeat(double time);
double nextBeat(double time);
// The same for bar lines.
double previousBar(double time);
double nextBar(double time);

// Start of the bar that `time` lies in (a time on a bar line starts that bar).
double barStart(double time);

// The span a loop repeats: the bar `time` lies in, its end held at the show's end.
struct LoopSpan {
    double start;
    double end;
    double length() const { return end - start; }
    // `time` folded into [start, end): each repetition maps back to the same time.
    double fold(double time) const;
};
LoopSpan loopOver(double time);

// The fixed grid the simulation is stepped on: step k lies at show time
// timeline::showStart + k / stepsPerSecond. Beats (and so bars) start on grid steps when a
// beat holds a whole number of steps, which every rate the editor uses does.
class StepGrid {
public:
    explicit StepGrid(double stepsPerSecond);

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
