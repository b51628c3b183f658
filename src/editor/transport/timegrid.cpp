/*
 * Folds times into a loop and finds beat, bar and quarter-beat lines by asking the tempo map,
 * holding the editor's moves and loops within the show's span.
 */
#include "editor/transport/timegrid.h"

#include <algorithm>
#include <cmath>

namespace timegrid {

double LoopSpan::fold(double time) const {
    // The negated test catches a NaN length as well as an empty or reversed loop.
    if (!(length() > 0.0)) return start;
    // fmod keeps the sign of its first argument: in a loop from 10 to 12, 13 folds to 11, and 9.5
    // gives -0.5 and folds to 11.5.
    const double past = std::fmod(time - start, length());
    return past < 0.0 ? end + past : start + past;
}

MusicGrid::MusicGrid(const TempoMap& tempoMap, const ShowSpan& span)
    : map(tempoMap), start(span.start), end(span.end) {}

MusicGrid::MusicGrid(const Score& score) : MusicGrid(tempoMapOf(score), showSpan(score)) {}

double MusicGrid::clampToShow(double time) const { return std::clamp(time, start, end); }

// A time on a line (or a hair past it) moves to the line before; a hair short of a line
// counts as on it when moving on.
double MusicGrid::previousBeat(double time) const { return clampToShow(map.lineBefore(time - onLine, GridLines::Beat)); }
double MusicGrid::nextBeat(double time) const { return clampToShow(map.lineAfter(time + onLine, GridLines::Beat)); }
double MusicGrid::previousBar(double time) const { return clampToShow(map.lineBefore(time - onLine, GridLines::Bar)); }
double MusicGrid::nextBar(double time) const { return clampToShow(map.lineAfter(time + onLine, GridLines::Bar)); }

double MusicGrid::barStart(double time) const {
    return clampToShow(map.lineAtOrBefore(clampToShow(time) + onLine, GridLines::Bar));
}

LoopSpan MusicGrid::loopOver(double time) const {
    const double from = barStart(time);
    // The search starts past the line at from; when from is the show's end, the span is empty and
    // fold returns its start.
    return {from, std::min(map.lineAfter(from + onLine, GridLines::Bar), end)};
}

// Not clamped, so the result may lie outside the show.
double MusicGrid::snap(double time) const { return map.nearestLine(time, GridLines::QuarterBeat); }

double MusicGrid::nextRecordingLine(double time) const { return map.lineAfter(time, GridLines::QuarterBeat); }

}  // namespace timegrid
