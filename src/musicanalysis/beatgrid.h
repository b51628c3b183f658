#pragma once
// A grid of evenly spaced beats, and finding the grids that fit a list of beat times: what
// the tempo suggestion and the tap tempo both give. GL-free.

#include <cstdint>
#include <optional>
#include <vector>

namespace musicanalysis {

struct BeatGrid {
    // Seconds from one beat to the next.
    double period = 0.5;
    // The time of beat number 0; beat n lies at origin + n * period.
    double origin = 0.0;

    double beatsPerMinute() const { return 60.0 / period; }
    double beatAt(double number) const { return origin + number * period; }
    // The first beat at or after `time`.
    double firstBeatFrom(double time) const;
    // How far `time` lies from the beat nearest to it: negative before it, positive after,
    // within half a period either way.
    double offset(double time) const;
};

// A time with the number of the beat it is taken for.
struct NumberedTime {
    int64_t number = 0;
    double time = 0.0;
};

// The least-squares line time = origin + number * period through the times. Nothing when
// fewer than two different numbers are given.
std::optional<BeatGrid> fitLine(const std::vector<NumberedTime>& times);

// Ascending beat times about `period` apart, cut into runs: within a run each time lies a
// whole number of periods (give or take a quarter) after the one before it, and is
// numbered so (a missed beat leaves a gap in the numbers, each run counts from 0). A time
// that does not starts the next run: a tracker that jumps to the off-beat, or a stray.
std::vector<std::vector<NumberedTime>> beatRuns(const std::vector<double>& times, double period);

// The period the runs share: the least-squares slope of every run against its own numbers
// (each run has its own phase). Nothing when no run has two beats.
std::optional<double> sharedPeriod(const std::vector<std::vector<NumberedTime>>& runs);

// How near a beat must lie to a grid's beat to be on it, as a share of the period.
inline constexpr double onGridShare = 0.125;

// A grid that beat times fit, with how many of them lie on it (within onGridShare of a
// period).
struct GridCandidate {
    BeatGrid grid;
    int beats = 0;
};

// Fewest beats a candidate grid has.
inline constexpr int minimumBeats = 4;

// The grids ascending beat times fit, most beats first: a tracker may follow the beat for
// a while and the off-beat for another. The beats are cut into runs by `period` (a
// tracker's reading; the median distance between them when it is not above 0), the runs
// give the shared period, and the beats are grouped by their phase on it; each group of
// at least minimumBeats gives the least-squares grid through its beats, fitted again to
// the beats within onGridShare of it and then within half that. Strays (a tracker finding
// its feet, a fill, its way from one phase to another) fall in no group.
std::vector<GridCandidate> candidateGrids(const std::vector<double>& times, double period = 0.0);

// The candidate with the most beats; nothing when there is none.
std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& times, double period = 0.0);

}  // namespace musicanalysis
