#pragma once
// The percussion and effect sounds, synthesised per hit: kick, snare, clap, closed and open
// hi-hats, crash cymbal, a deep impact for downbeats, and a noise sweep for build-ups.
// Each starts from silence with a sub-millisecond ramp and ends at silence.

#include <cstddef>
#include <cstdint>

#include "synth/audiobuffer.h"

namespace synth {

struct DrumHit {
    double time;         // show seconds
    float velocity;      // 0..1
    double length;       // seconds; used by the sweep, which rises over exactly this time
    std::uint64_t seed;  // noise of this hit
};

// Each adds one hit into `out` (frame 0 = start of the song), clipped to the buffer, and
// returns one past the last frame it reached.
std::size_t renderKick(const DrumHit& hit, StereoBuffer& out);
std::size_t renderSnare(const DrumHit& hit, StereoBuffer& out);
std::size_t renderClap(const DrumHit& hit, StereoBuffer& out);
std::size_t renderClosedHat(const DrumHit& hit, StereoBuffer& out);
std::size_t renderOpenHat(const DrumHit& hit, StereoBuffer& out);
std::size_t renderCrash(const DrumHit& hit, StereoBuffer& out);
std::size_t renderImpact(const DrumHit& hit, StereoBuffer& out);
std::size_t renderSweep(const DrumHit& hit, StereoBuffer& out);

} // namespace synth
