#pragma once
// Which beats of the show the editor holds a copy of the simulation state for, and where a
// seek starts from. GL-free: the copies themselves are SimulationStates owned by the
// editor; this class only keeps the books.
//
// A copy is the state after the grid step (timegrid::StepGrid) at or before the start of a
// beat of the tempo map, taken the first time a run reaches that step; bars start on beats,
// so every bar reached has one. Copies are numbered in time order. Copy 0, the state after
// step 0 (the show's start), is the root every seek can fall back on; the editor takes it
// at start-up and after every rebuild. The simulation does not depend on the tempo: a
// change of the tempo map moves the copies, but a copy at a step that stays on the
// schedule stays good.

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/transport/timegrid.h"

class SnapshotSchedule {
public:
    SnapshotSchedule(const timegrid::StepGrid& grid, const timegrid::MusicGrid& beats);

    // Copies the schedule holds a place for: the root and the beats up to the show's end.
    int beatCount() const { return static_cast<int>(steps.size()); }
    // The grid step copy `beat` is the state after.
    int64_t stepOf(int beat) const { return steps[static_cast<size_t>(beat)]; }
    bool has(int beat) const;
    int count() const;
    // Records that the state at the step of copy `beat` has been copied. Copies outside the
    // schedule are ignored.
    void markTaken(int beat);
    // Forgets every copy, the root included (the programs that made them were rebuilt).
    void clear();
    // Forgets the copies at or after the start of the beat that holds show time `time` (the
    // score changed from `time` on, so they were stepped with values that are no longer the
    // score's); earlier copies stay. A time before the show's start forgets the root too.
    // Returns whether the root was forgotten.
    bool forgetFrom(double time);

    // The copy whose step is `step` if it is not taken yet, so the caller should take one
    // after that step; nothing otherwise.
    std::optional<int> wanted(int64_t step) const;
    // The copy whose step is `step`, taken or not; nothing when no copy is placed there.
    std::optional<int> copyAt(int64_t step) const;

    // How to reach show time `target` (held within the show): restore copy `beat`, whose
    // state is that of grid step `fromStep`, then take the grid steps fromStep + 1 ..
    // toStep. `target` may lie after toStep's time, by less than one step; the picture at
    // `target` is then drawn from toStep's state. Nothing when no copy at or before `target`
    // is taken.
    struct Plan {
        int beat;
        int64_t fromStep;
        int64_t toStep;
        int64_t steps() const { return toStep - fromStep; }
    };
    std::optional<Plan> plan(double target) const;

private:
    // The last copy whose step is at or before `step` (0 for any step before the first).
    int copyAtOrBefore(int64_t step) const;

    timegrid::StepGrid grid;
    double end;
    // Strictly increasing; steps[0] is 0.
    std::vector<int64_t> steps;
    std::vector<bool> taken;
};
