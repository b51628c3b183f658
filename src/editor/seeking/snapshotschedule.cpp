#include "editor/seeking/snapshotschedule.h"

#include <algorithm>

SnapshotSchedule::SnapshotSchedule(const timegrid::StepGrid& g, const timegrid::MusicGrid& beats)
    : grid(g), end(beats.showEnd()) {
    steps.push_back(0);
    const TempoMap& map = beats.tempo();
    for (int64_t beat = map.beatIndexAt(beats.showStart()) + 1;; ++beat) {
        const double time = map.beatTime(beat);
        if (time > end) break;
        // A beat shorter than a step shares its step with the beat before.
        const int64_t step = grid.stepAtOrBefore(time);
        if (step > steps.back()) steps.push_back(step);
    }
    taken.assign(steps.size(), false);
}

bool SnapshotSchedule::has(int beat) const { return beat >= 0 && beat < beatCount() && taken[static_cast<size_t>(beat)]; }

int SnapshotSchedule::count() const { return static_cast<int>(std::count(taken.begin(), taken.end(), true)); }

void SnapshotSchedule::markTaken(int beat) {
    if (beat >= 0 && beat < beatCount()) taken[static_cast<size_t>(beat)] = true;
}

void SnapshotSchedule::clear() { std::fill(taken.begin(), taken.end(), false); }

int SnapshotSchedule::copyAtOrBefore(int64_t step) const {
    const auto after = std::upper_bound(steps.begin(), steps.end(), step);
    return after == steps.begin() ? 0 : static_cast<int>(after - steps.begin()) - 1;
}

bool SnapshotSchedule::forgetFrom(double time) {
    // Before the first step (minus infinity included) the copy is the root.
    const int64_t step = time < grid.showStart() ? 0 : grid.stepAtOrBefore(std::min(time, end));
    const int first = copyAtOrBefore(step);
    std::fill(taken.begin() + first, taken.end(), false);
    return first == 0;
}

std::optional<int> SnapshotSchedule::copyAt(int64_t step) const {
    const auto at = std::lower_bound(steps.begin(), steps.end(), step);
    if (at == steps.end() || *at != step) return std::nullopt;
    return static_cast<int>(at - steps.begin());
}

std::optional<int> SnapshotSchedule::wanted(int64_t step) const {
    const std::optional<int> beat = copyAt(step);
    if (!beat || taken[static_cast<size_t>(*beat)]) return std::nullopt;
    return beat;
}

std::optional<SnapshotSchedule::Plan> SnapshotSchedule::plan(double target) const {
    const int64_t toStep = grid.stepAtOrBefore(std::clamp(target, grid.showStart(), end));
    for (int beat = copyAtOrBefore(toStep); beat >= 0; --beat) {
        if (taken[static_cast<size_t>(beat)]) return Plan{beat, steps[static_cast<size_t>(beat)], toStep};
    }
    return std::nullopt;
}
