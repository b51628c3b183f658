#pragma once
// When the editor writes its unsaved edits to the recovery file: once they have been quiet
// for `quietSeconds` (a burst of key presses is written once), and during a run of changes
// that never pauses (a drag, a recording pass) at least `longestSeconds` after the first
// change not yet written. A crash then loses at most the last `longestSeconds` of work.
//
// GL-free; times are seconds on any clock that does not go back.

#include <optional>

class RecoverySchedule {
public:
    static constexpr double quietSeconds = 2.0;
    static constexpr double longestSeconds = 5.0;

    // The edits changed at `now`.
    void changed(double now);
    // There are changes not written yet.
    bool pending() const { return firstUnwritten.has_value(); }
    // Whether to write at `now`: changes are pending, and they have been quiet long enough
    // or the oldest has waited long enough.
    bool due(double now) const;
    // The edits as they stand are dealt with (written, saved, discarded): nothing pending.
    void settled();

private:
    std::optional<double> firstUnwritten;
    double lastChange = 0.0;
};
