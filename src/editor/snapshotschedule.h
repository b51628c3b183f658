#pragma once
// Which bars of the show the editor holds a copy of the simulation state for, and where a
// seek starts from. GL-free: the copies themselves are SimulationStates owned by the
// editor; this class only keeps the books.
//
// A copy is the state at the first grid step of a bar (timegrid::StepGrid), taken the
// first time a run reaches that step. Bar 0 (show time -3, the state the production
// starts with) is the root every seek can fall back on; the editor takes it at start-up.

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/timegrid.h"

class SnapshotSchedule {
public:
    explicit SnapshotSchedule(const timegrid::StepGrid& grid);

    // Bars from 0 (show time -3) to the one the show's end lies in.
    int barCount() const { return static_cast<int>(taken.size()); }
    bool has(int bar) const;
    int count() const;
    // Records that the state at the first step of `bar` has been copied. Bars outside the
    // show are ignored.
    void markTaken(int bar);
    // Forgets every copy, the root included (the programs that made them were rebuilt).
    void clear();

    // The bar whose first step is `step` if it has no copy yet, so the caller should take
    // one after that step; nothing otherwise.
    std::optional<int> wanted(int64_t step) const;

    // How to reach show time `target`: restore the copy of `bar`, whose state is that of
    // grid step `fromStep`, then take the grid steps fromStep + 1 .. toStep. `target` may
    // lie after toStep's time, by less than one step; the picture at `target` is then
    // taken from toStep's state. Nothing when no bar at or before `target` has a copy.
    struct Plan {
        int bar;
        int64_t fromStep;
        int64_t toStep;
        int64_t steps() const { return toStep - fromStep; }
    };
    std::optional<Plan> plan(double target) const;

private:
    timegrid::StepGrid grid;
    std::vector<bool> taken;
};
