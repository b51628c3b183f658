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

int64_t SnapshotSchedule::stepOf(int beat) const {
    if (beat == beforeChange) return changeStep.value_or(-1);
    return steps[static_cast<size_t>(beat)];
}

bool SnapshotSchedule::has(int beat) const {
    if (beat == beforeChange) return changeStep.has_value() && changeTaken;
    return beat >= 0 && beat < beatCount() && taken[static_cast<size_t>(beat)];
}

int SnapshotSchedule::count() const { return static_cast<int>(std::count(taken.begin(), taken.end(), true)); }

void SnapshotSchedule::markTaken(int beat) {
    if (beat == beforeChange && changeStep) changeTaken = true;
    if (beat >= 0 && beat < beatCount()) taken[static_cast<size_t>(beat)] = true;
}

void SnapshotSchedule::clear() {
    std::fill(taken.begin(), taken.end(), false);
    changeStep.reset();
    changeTaken = false;
}

int SnapshotSchedule::copyAtOrBefore(int64_t step) const {
    const auto after = std::upper_bound(steps.begin(), steps.end(), step);
    return after == steps.begin() ? 0 : static_cast<int>(after - steps.begin()) - 1;
}

bool SnapshotSchedule::forgetFrom(double time) {
    // Before the first step (minus infinity included) the copy is the root.
    const int64_t step = time < grid.showStart() ? 0 : grid.stepAtOrBefore(std::min(time, end));
    const int first = copyAtOrBefore(step);
    std::fill(taken.begin() + first, taken.end(), false);
    // The state after the step before `step` sampled the score only before `time`. (A
    // beat's copy there was just forgotten with the beat that holds `time`, if that is its
    // beat: this one stands in for it.)
    const int64_t before = step - 1;
    const bool sameTaken = changeTaken && changeStep == before;
    changeStep.reset();
    changeTaken = false;
    if (before > 0) {
        changeStep = before;
        changeTaken = sameTaken;
    }
    return first == 0;
}

std::optional<int> SnapshotSchedule::copyAt(int64_t step) const {
    const auto at = std::lower_bound(steps.begin(), steps.end(), step);
    if (at == steps.end() || *at != step) return std::nullopt;
    return static_cast<int>(at - steps.begin());
}

std::optional<int> SnapshotSchedule::wanted(int64_t step) const {
    // A beat's copy at the same step serves both.
    const std::optional<int> beat = copyAt(step);
    if (beat && !taken[static_cast<size_t>(*beat)]) return beat;
    if (changeStep == step && !changeTaken) return beforeChange;
    return std::nullopt;
}

std::optional<SnapshotSchedule::Plan> SnapshotSchedule::plan(double target) const {
    const int64_t toStep = grid.stepAtOrBefore(std::clamp(target, grid.showStart(), end));
    for (int beat = copyAtOrBefore(toStep); beat >= 0; --beat) {
        if (!taken[static_cast<size_t>(beat)]) continue;
        const int64_t from = steps[static_cast<size_t>(beat)];
        if (changeTaken && *changeStep <= toStep && *changeStep > from) return Plan{beforeChange, *changeStep, toStep};
        return Plan{beat, from, toStep};
    }
    return std::nullopt;
}
