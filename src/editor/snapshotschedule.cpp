/*
 * Keeps one flag per bar: wanted asks for a copy where the flag is unset, markTaken sets it once
 * the caller has one, and plan searches the flags for a seek's start.
 */
#include "editor/snapshotschedule.h"

#include <algorithm>

#include "main/timeline.h"

// Bars count from 0, so an end in bar 40 needs 41 flags.
SnapshotSchedule::SnapshotSchedule(const timegrid::StepGrid& g)
    : grid(g), taken(static_cast<size_t>(timeline::barBeatAt(timeline::showEnd).bar) + 1, false) {}

bool SnapshotSchedule::has(int bar) const { return bar >= 0 && bar < barCount() && taken[bar]; }

int SnapshotSchedule::count() const { return static_cast<int>(std::count(taken.begin(), taken.end(), true)); }

void SnapshotSchedule::markTaken(int bar) {
    if (bar >= 0 && bar < barCount()) taken[bar] = true;
}

void SnapshotSchedule::clear() { std::fill(taken.begin(), taken.end(), false); }

std::optional<int> SnapshotSchedule::wanted(int64_t step) const {
    const int bar = grid.barStartingAt(step);
    if (bar < 0 || bar >= barCount() || taken[bar]) return std::nullopt;
    return bar;
}

std::optional<SnapshotSchedule::Plan> SnapshotSchedule::plan(double target) const {
    const int64_t toStep = grid.stepAtOrBefore(timegrid::clampToShow(target));
    // The cap keeps the index inside taken when toStep falls past the last bar counted.
    const int lastBar = std::min(static_cast<int>(toStep / grid.barSteps()), barCount() - 1);
    // Going backwards finds the latest copy first, which leaves the fewest steps to take.
    for (int bar = lastBar; bar >= 0; --bar) {
        if (taken[bar]) return Plan{bar, grid.firstStepOf(bar), toStep};
    }
    return std::nullopt;
}
