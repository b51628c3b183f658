#pragma once
// Where the editor's time keys and loop land on the show's musical grid. GL-free. The grid
// of simulation steps (StepGrid, with `onLine`) is the production's, in main/stepgrid.h.
//
// Beats are timeline::beatSeconds apart and bars timeline::barSeconds, both counted from
// show time 0 (bar 1, beat 1); show time -3 is the start of bar 0. Every result lies
// within the show, timeline::showStart to timeline::showEnd.

#include <cstdint>

#include "main/stepgrid.h"

namespace timegrid {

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

}  // namespace timegrid
