#pragma once
// Where the editor's time keys, loop, snapping and recording land on the show's musical
// grid: the score's tempo map (score/tempomap.h) within the score's span. GL-free. The grid
// of simulation steps (StepGrid, with `onLine`) is the production's, in main/stepgrid.h.

#include "main/stepgrid.h"
#include "score/tempomap.h"

namespace timegrid {

// The span a loop repeats: a bar, its end held at the show's end.
struct LoopSpan {
    double start;
    double end;
    double length() const { return end - start; }
    // `time` folded into [start, end): each repetition maps back to the same time.
    double fold(double time) const;
};

class MusicGrid {
public:
    MusicGrid(const TempoMap& map, const ShowSpan& span);
    // The grid of `score`: its tempo map and span.
    explicit MusicGrid(const Score& score);

    const TempoMap& tempo() const { return map; }
    double showStart() const { return start; }
    double showEnd() const { return end; }
    double clampToShow(double time) const;

    // The nearest beat line strictly before (after) `time`, held within the show; a time
    // within onLine of a line counts as on it.
    double previousBeat(double time) const;
    double nextBeat(double time) const;
    // The same for bar lines.
    double previousBar(double time) const;
    double nextBar(double time) const;
    // Start of the bar that `time` lies in (a time on a bar line starts that bar).
    double barStart(double time) const;
    // The bar `time` lies in, its end held at the show's end.
    LoopSpan loopOver(double time) const;
    // The quarter-beat line nearest `time`: where dragged keys snap to.
    double snap(double time) const;
    // The quarter-beat line after `time` (strictly): the times a recording pass writes keys at.
    double nextRecordingLine(double time) const;
    // Seconds of the beat in force at `time`: what inserting or removing a beat shifts.
    double beatSecondsAt(double time) const { return map.beatSecondsAt(time); }

private:
    TempoMap map;
    double start;
    double end;
};

}  // namespace timegrid
