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
//
// Beside the beats' copies there is one more: the state after the step just before the one
// that samples the score's last change (forgetFrom places it), taken by the next run that
// steps there. An edit steps the show again from the copy before its change; a second edit
// at the same place (a key dragged on, undone, redone) then starts right before it rather
// than at the beat before it, up to a beat's worth of steps less.

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/transport/timegrid.h"

class SnapshotSchedule {
public:
    SnapshotSchedule(const timegrid::StepGrid& grid, const timegrid::MusicGrid& beats);

    // The number copies answer to for the copy before the last change.
    static constexpr int beforeChange = -1;

    // Copies the schedule holds a place for: the root and the beats up to the show's end.
    int beatCount() const { return static_cast<int>(steps.size()); }
    // The grid step copy `beat` is the state after (beforeChange: while one is placed).
    int64_t stepOf(int beat) const;
    bool has(int beat) const;
    // The beats' copies taken (the copy before the last change is not counted).
    int count() const;
    // Records that the state at the step of copy `beat` has been copied. Copies outside the
    // schedule are ignored.
    void markTaken(int beat);
    // Forgets every copy, the root included (the programs that made them were rebuilt).
    void clear();
    // Forgets the copies at or after the start of the beat that holds show time `time` (the
    // score changed from `time` on, so they were stepped with values that are no longer the
    // score's); earlier copies stay. A time before the show's start forgets the root too.
    // Places the copy before the change at the step before the one at or before `time`
    // (none when that is the root's); one already taken there stays.
    // Returns whether the root was forgotten.
    bool forgetFrom(double time);

    // The copy whose step is `step` if it is not taken yet (a beat, else beforeChange), so
    // the caller should take one after that step; nothing otherwise.
    std::optional<int> wanted(int64_t step) const;
    // The beat's copy whose step is `step`, taken or not; nothing when no beat's copy is
    // placed there.
    std::optional<int> copyAt(int64_t step) const;

    // How to reach show time `target` (held within the show): restore copy `beat` (a beat,
    // or beforeChange when that copy lies later than the beat's and not after toStep),
    // whose state is that of grid step `fromStep`, then take the grid steps fromStep + 1 ..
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
    // The step of the copy before the last change, when one is placed, and whether it is
    // taken.
    std::optional<int64_t> changeStep;
    bool changeTaken = false;
};
