#pragma once
// The percussion and effect sounds, synthesised per hit: kick, snare, clap, closed and open
// hi-hats, crash cymbal, a deep impact for downbeats, and a noise sweep for build-ups.
// Each starts from silence with a sub-millisecond ramp and ends at silence.

#include <cstddef>
#include <cstdint>

#include "synth/audiobuffer.h"

namespace synth {

enum class Drum { Kick, Snare, Clap, ClosedHat, OpenHat, Crash, Impact, Sweep };

struct DrumHit {
    float velocity;      // 0..1
    double length;       // seconds; used by the sweep, which rises over exactly this time
    std::uint64_t seed;  // noise of this hit
};

// How many frames the hit lasts (each drum has its own length; the sweep's follows the hit).
std::size_t drumFrames(Drum drum, const DrumHit& hit);

// Renders one hit into `out`, whose frame 0 is the hit: overwrites its first
// drumFrames() frames, at most all of `out`, and returns how many that was.
std::size_t renderDrum(Drum drum, const DrumHit& hit, StereoView out);

}  // namespace synth
