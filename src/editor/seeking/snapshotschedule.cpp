#include "editor/seeking/snapshotschedule.h"

#include <algorithm>

#include "timeline/timeline.h"

SnapshotSchedule::SnapshotSchedule(const timegrid::StepGrid& g)
    : grid(g), taken(static_cast<size_t>(g.stepAtOrBefore(timeline::showEnd) / g.beatSteps()) + 1, false) {}

bool SnapshotSchedule::has(int beat) const { return beat >= 0 && beat < beatCount() && taken[beat]; }

int SnapshotSchedule::count() const { return static_cast<int>(std::count(taken.begin(), taken.end(), true)); }

void SnapshotSchedule::markTaken(int beat) {
    if (beat >= 0 && beat < beatCount()) taken[beat] = true;
}

void SnapshotSchedule::clear() { std::fill(taken.begin(), taken.end(), false); }

bool SnapshotSchedule::forgetFrom(double time) {
    // Before the first step (minus infinity included) the beat is the root's.
    const int64_t step = time < timeline::showStart ? 0 : grid.stepAtOrBefore(std::min(time, timeline::showEnd));
    const int first = static_cast<int>(std::max<int64_t>(step, 0) / grid.beatSteps());
    for (int beat = first; beat < beatCount(); ++beat) taken[static_cast<size_t>(beat)] = false;
    return first == 0;
}

std::optional<int> SnapshotSchedule::wanted(int64_t step) const {
    const int beat = grid.beatStartingAt(step);
    if (beat < 0 || beat >= beatCount() || taken[beat]) return std::nullopt;
    return beat;
}

std::optional<SnapshotSchedule::Plan> SnapshotSchedule::plan(double target) const {
    const int64_t toStep = grid.stepAtOrBefore(timegrid::clampToShow(target));
    const int lastBeat = std::min(static_cast<int>(toStep / grid.beatSteps()), beatCount() - 1);
    for (int beat = lastBeat; beat >= 0; --beat) {
        if (taken[beat]) return Plan{beat, grid.firstStepOf(beat), toStep};
    }
    return std::nullopt;
}
