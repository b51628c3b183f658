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

// The level the hit's sound has `frame` frames after the hit: its velocity, through the
// onset ramp and the closing fade every hit gets, times the fall of the sound's own parts
// (the kick's body, the snare's tone and rattle, the clap's hands and room, the sweep's
// rise), 1 at their loudest. 0 once the hit is over.
float drumLevel(Drum drum, const DrumHit& hit, std::size_t frame);

// Renders one hit into `out`, whose frame 0 is the hit: overwrites its first
// drumFrames() frames, at most all of `out`, and returns how many that was.
std::size_t renderDrum(Drum drum, const DrumHit& hit, StereoView out);

}  // namespace synth
