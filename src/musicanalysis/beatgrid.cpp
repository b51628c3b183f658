#include "musicanalysis/beatgrid.h"

#include <algorithm>
#include <cmath>

namespace musicanalysis {

namespace {

// How far off a whole number of periods a beat may lie and still continue a run, in
// periods.
constexpr double runTolerance = 0.1;
// Phases are grouped in a histogram of this many bins per period.
constexpr int phaseBins = 64;

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The sums a least-squares line through numbered times is made of, centred on their means
// so that large numbers and times lose no precision.
struct Centred {
    double meanNumber = 0.0;
    double meanTime = 0.0;
    // Of (number - meanNumber)^2, and of (number - meanNumber) * (time - meanTime).
    double spread = 0.0;
    double together = 0.0;
};

Centred centred(const std::vector<NumberedTime>& times) {
    Centred line;
    for (const NumberedTime& t : times) {
        line.meanNumber += static_cast<double>(t.number);
        line.meanTime += t.time;
    }
    line.meanNumber /= static_cast<double>(times.size());
    line.meanTime /= static_cast<double>(times.size());
    for (const NumberedTime& t : times) {
        const double n = static_cast<double>(t.number) - line.meanNumber;
        line.spread += n * n;
        line.together += n * (t.time - line.meanTime);
    }
    return line;
}

// How far `time` lies after the grid's nearest beat, in periods (-0.5 to 0.5).
double phaseOffset(const BeatGrid& grid, double time) { return grid.offset(time) / grid.period; }

}  // namespace

double BeatGrid::firstBeatFrom(double time) const { return beatAt(std::ceil((time - origin) / period - 1e-9)); }

double BeatGrid::offset(double time) const {
    const double beats = (time - origin) / period;
    return (beats - std::round(beats)) * period;
}

std::optional<BeatGrid> fitLine(const std::vector<NumberedTime>& times) {
    if (times.empty()) return std::nullopt;
    const Centred line = centred(times);
    if (line.spread <= 0.0) return std::nullopt;
    const double period = line.together / line.spread;
    if (!(period > 0.0)) return std::nullopt;
    return BeatGrid{period, line.meanTime - period * line.meanNumber};
}

std::vector<std::vector<NumberedTime>> beatRuns(const std::vector<double>& times, double period) {
    std::vector<std::vector<NumberedTime>> runs;
    for (double time : times) {
        if (!runs.empty()) {
            const NumberedTime& last = runs.back().back();
            const double periods = (time - last.time) / period;
            const double whole = std::round(periods);
            if (whole >= 1.0 && std::abs(periods - whole) <= runTolerance) {
                runs.back().push_back({last.number + static_cast<int64_t>(whole), time});
                continue;
            }
        }
        runs.push_back({{0, time}});
    }
    return runs;
}

std::optional<double> sharedPeriod(const std::vector<std::vector<NumberedTime>>& runs) {
    // The slope common to lines with an intercept each: each run centred on its own means.
    double spread = 0.0;
    double together = 0.0;
    for (const std::vector<NumberedTime>& run : runs) {
        if (run.empty()) continue;
        const Centred line = centred(run);
        spread += line.spread;
        together += line.together;
    }
    if (spread <= 0.0 || !(together > 0.0)) return std::nullopt;
    return together / spread;
}

std::vector<GridCandidate> candidateGrids(const std::vector<double>& times, double period) {
    if (times.size() < static_cast<size_t>(minimumBeats)) return {};
    if (!(period > 0.0)) {
        std::vector<double> intervals;
        for (size_t i = 1; i < times.size(); ++i) intervals.push_back(times[i] - times[i - 1]);
        period = medianOf(intervals);
    }
    if (!(period > 0.0)) return {};
    // The guess only cuts the runs: a tracker's reading is rounded to its hops, and a small
    // error adds up over a long piece.
    const std::optional<double> shared = sharedPeriod(beatRuns(times, period));
    if (!shared) return {};
    const BeatGrid zero{*shared, 0.0};

    // Group the phases: the fullest bin of the histogram (smoothed over neighbours) is a
    // group's middle; its beats are those within an eighth of a period; repeat with the rest.
    std::vector<double> rest = times;
    std::vector<GridCandidate> candidates;
    while (rest.size() >= static_cast<size_t>(minimumBeats)) {
        std::vector<int> histogram(phaseBins, 0);
        for (double time : rest) {
            const double phase = phaseOffset(zero, time) + 0.5;
            ++histogram[static_cast<size_t>(std::min(phaseBins - 1, static_cast<int>(phase * phaseBins)))];
        }
        int fullest = 0;
        int most = -1;
        for (int bin = 0; bin < phaseBins; ++bin) {
            int count = 0;
            for (int near = -2; near <= 2; ++near)
                count += histogram[static_cast<size_t>((bin + near + phaseBins) % phaseBins)];
            if (count > most) {
                most = count;
                fullest = bin;
            }
        }
        const BeatGrid middle{zero.period, ((fullest + 0.5) / phaseBins - 0.5) * zero.period};
        std::vector<NumberedTime> group;
        std::vector<double> others;
        for (double time : rest) {
            if (std::abs(phaseOffset(middle, time)) <= onGridShare) {
                group.push_back({std::llround((time - middle.origin) / middle.period), time});
            } else {
                others.push_back(time);
            }
        }
        rest = std::move(others);
        if (group.size() < static_cast<size_t>(minimumBeats)) break;
        std::optional<BeatGrid> fitted = fitLine(group);
        // Narrowed down: the beats near the fitted line, then nearer, each fitted again, so
        // that a tracker's beats on their way from one phase to another do not tilt it.
        for (double near : {onGridShare, onGridShare / 2.0}) {
            if (!fitted) break;
            std::vector<NumberedTime> nearer;
            for (double time : times) {
                if (std::abs(phaseOffset(*fitted, time)) <= near)
                    nearer.push_back({std::llround((time - fitted->origin) / fitted->period), time});
            }
            if (nearer.size() < static_cast<size_t>(minimumBeats)) break;
            fitted = fitLine(nearer);
        }
        if (!fitted) break;
        candidates.push_back({*fitted, 0});
    }
    // Count on each fitted grid all the beats near it.
    for (GridCandidate& candidate : candidates)
        for (double time : times)
            if (std::abs(phaseOffset(candidate.grid, time)) <= onGridShare) ++candidate.beats;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const GridCandidate& a, const GridCandidate& b) { return a.beats > b.beats; });
    return candidates;
}

std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& times, double period) {
    const std::vector<GridCandidate> candidates = candidateGrids(times, period);
    if (candidates.empty()) return std::nullopt;
    return candidates.front().grid;
}

}  // namespace musicanalysis
