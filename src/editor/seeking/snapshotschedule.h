#pragma once
// Which beats of the show the editor holds a copy of the simulation state for, and where a
// seek starts from. GL-free: the copies themselves are SimulationStates owned by the
// editor; this class only keeps the books.
//
// A copy is the state after the first grid step of a beat (timegrid::StepGrid), taken the
// first time a run reaches that step; bars are whole beats, so every bar reached has one.
// Beat 0 (show time -3, right after the production's first step) is the root every seek
// can fall back on; the editor takes it at start-up and after every rebuild.

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/transport/timegrid.h"

class SnapshotSchedule {
public:
    explicit SnapshotSchedule(const timegrid::StepGrid& grid);

    // Beats from 0 (show time -3) to the one the show's end lies in.
    int beatCount() const { return static_cast<int>(taken.size()); }
    bool has(int beat) const;
    int count() const;
    // Records that the state at the first step of `beat` has been copied. Beats outside
    // the show are ignored.
    void markTaken(int beat);
    // Forgets every copy, the root included (the programs that made them were rebuilt).
    void clear();
    // Forgets the copies of the beat that holds show time `time` and of every later beat
    // (the score changed from `time` on, so they were stepped with values that are no longer
    // the score's); earlier copies stay. A time before the show's start forgets the root
    // too. Returns whether the root was forgotten.
    bool forgetFrom(double time);

    // The beat whose first step is `step` if it has no copy yet, so the caller should take
    // one after that step; nothing otherwise.
    std::optional<int> wanted(int64_t step) const;

    // How to reach show time `target` (held within the show): restore the copy of `beat`,
    // whose state is that of grid step `fromStep`, then take the grid steps fromStep + 1 ..
    // toStep. `target` may lie after toStep's time, by less than one step; the picture at
    // `target` is then drawn from toStep's state. Nothing when no beat at or before
    // `target` has a copy.
    struct Plan {
        int beat;
        int64_t fromStep;
        int64_t toStep;
        int64_t steps() const { return toStep - fromStep; }
    };
    std::optional<Plan> plan(double target) const;

private:
    timegrid::StepGrid grid;
    std::vector<bool> taken;
};
