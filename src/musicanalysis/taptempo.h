#pragma once
// Tap tempo: the author taps along with the music, and the taps give a tempo and a phase
// once there are enough of them. A pause starts a new count. GL-free; the times are the
// caller's (show time, WAV time or a clock's: whatever the taps are measured in).

#include <optional>
#include <vector>

#include "musicanalysis/beatgrid.h"

namespace musicanalysis {

class TapTempo {
public:
    // Taps it takes to give a tempo.
    static constexpr int tapsNeeded = 4;
    // The latest taps it fits; older ones are let go, so that a change of tempo shows.
    static constexpr int tapsKept = 16;
    // A tap this long (seconds) after the one before it starts a new count, as does a tap
    // at or before it (the clock went back: a seek).
    static constexpr double pauseSeconds = 2.0;

    void tap(double time);
    // Forgets every tap.
    void clear() { taps.clear(); }
    // Taps in the current count.
    int count() const { return static_cast<int>(taps.size()); }

    // The least-squares grid through the taps of the current count, with beat 0 the latest
    // tap's place on it (so `origin` is the phase: the fitted time of the latest beat).
    // Nothing until tapsNeeded taps.
    std::optional<BeatGrid> grid() const;

private:
    std::vector<double> taps;
};

}  // namespace musicanalysis
