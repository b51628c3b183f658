#pragma once
// The music's beats and bars in show time: the one answer every grid of the editor asks
// (the readout's bar.beat, the beat and bar keys, the loop, the track view's lines and
// snapping, the recording grid, the copies of the simulation state taken at every beat).
// GL-free.
//
// A tempo map is a list of changes in time order (score.h's TempoChange). Change k rules
// from its time up to the next change; the first also rules everything before it, extended
// backwards. Every change starts a bar on beat 1: its time is a bar line and a beat line.
// When a change comes before the last bar (or beat) of the one before it is complete, that
// bar (or beat) is cut short there, and still counts as one. Bar 1 starts at the first
// change; the bars before it are numbered 0, -1, ...
//
// The line queries are exact; the editor's keys add the grids' tolerance
// (timeline::onLine) where a time reached by float arithmetic should count as on a line.

#include <cstdint>
#include <vector>

#include "score/score.h"

// A bar of the map and the beat within it (1..beats per bar).
struct BarBeat {
    int64_t bar;
    int beat;

    bool operator==(const BarBeat&) const = default;
};

// Which lines of the map a query is about.
enum class GridLines {
    Bar,
    Beat,
    // Four lines per beat: where keys snap to in the track view.
    QuarterBeat,
};

class TempoMap {
public:
    // `changes` as a parsed score holds them: in strictly increasing time, each tempo and
    // bar length within the limits of scorefile.h. An empty list is the default map
    // (defaultTempo in score.h).
    explicit TempoMap(const std::vector<TempoChange>& changes);

    // The bar and beat `time` falls in; a time a billionth of a beat short of a beat line
    // counts as on it.
    BarBeat barBeatAt(double time) const;
    // The tempo and bar length in force at `time`, and its index in changes().
    const TempoChange& changeAt(double time) const;
    size_t changeIndexAt(double time) const { return segmentAt(time); }
    // Seconds of the beat in force at `time`.
    double beatSecondsAt(double time) const;

    // The last line at or before `time`, and the first line after it.
    double lineAtOrBefore(double time, GridLines lines) const;
    double lineAfter(double time, GridLines lines) const;
    // The last line strictly before `time`.
    double lineBefore(double time, GridLines lines) const;
    // The line nearest `time` (the earlier one of two as near).
    double nearestLine(double time, GridLines lines) const;

    // Beats numbered through the whole map: beat 0 starts at the first change, those before
    // it are negative. The beat `time` lies in (a time within timeline::onLine short of a
    // beat line counts as on it), and the time a beat starts at.
    int64_t beatIndexAt(double time) const;
    double beatTime(int64_t beat) const;
    // The time bar `bar` starts at (bar 1 at the first change; 0, -1, ... before it).
    double barTime(int64_t bar) const;

    // A line of the map within a span, for drawing.
    struct Line {
        double time;
        bool bar;
    };
    // The lines of `lines` (Bar or Beat; a bar line is also reported once as a beat line,
    // with `bar` set) in [from, to], in time order; at most `limit` of them (the first ones).
    std::vector<Line> linesIn(double from, double to, GridLines lines, size_t limit) const;

    const std::vector<TempoChange>& changes() const { return list; }

private:
    // One change with what the lines need: where its beats and bars are counted from.
    struct Segment {
        double start;
        double beatSeconds;
        int beatsPerBar;
        // Index through the whole map of the segment's first beat and first bar.
        int64_t firstBeat;
        int64_t firstBar;
        // Where the next segment starts; infinity for the last one.
        double end;
        // Index, counted from `start`, of the segment's last line of a kind; INT64_MAX for
        // the last segment, which goes on for ever.
        int64_t lastIndex(GridLines lines) const;
        double spacing(GridLines lines) const;
    };

    size_t segmentAt(double time) const;
    std::vector<TempoChange> list;
    std::vector<Segment> segments;
};

// The map of a score: its own tempo lines, or the default one.
TempoMap tempoMapOf(const Score& score);
