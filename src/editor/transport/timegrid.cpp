#include "editor/transport/timegrid.h"

#include <algorithm>
#include <cmath>

#include "timeline/timeline.h"

namespace timegrid {

namespace {

// Index of the grid line at or before `time` on lines `spacing` apart through 0; a time
// just short of a line (within onLine) counts as on it.
double lineIndex(double time, double spacing) { return std::floor((time + onLine) / spacing); }

double previousLine(double time, double spacing) {
    // A time on a line (or a hair past it) moves to the line before.
    const double index = std::ceil((time - onLine) / spacing) - 1.0;
    return clampToShow(index * spacing);
}

double nextLine(double time, double spacing) { return clampToShow((lineIndex(time, spacing) + 1.0) * spacing); }

}  // namespace

double clampToShow(double time) { return std::clamp(time, timeline::showStart, timeline::showEnd); }

double previousBeat(double time) { return previousLine(time, timeline::beatSeconds); }
double nextBeat(double time) { return nextLine(time, timeline::beatSeconds); }
double previousBar(double time) { return previousLine(time, timeline::barSeconds); }
double nextBar(double time) { return nextLine(time, timeline::barSeconds); }

double barStart(double time) {
    return clampToShow(lineIndex(clampToShow(time), timeline::barSeconds) * timeline::barSeconds);
}

double LoopSpan::fold(double time) const {
    if (!(length() > 0.0)) return start;
    const double past = std::fmod(time - start, length());
    return past < 0.0 ? end + past : start + past;
}

LoopSpan loopOver(double time) {
    const double start = barStart(time);
    return {start, std::min(start + timeline::barSeconds, timeline::showEnd)};
}

}  // namespace timegrid
