#pragma once
// Renders an arrangement into the finished stereo master: instruments, sidechain
// ducking, echo and reverb sends, the dip filter, the master fade (the mixdown), then
// loudness normalisation and the peak limiter (the mastering).

#include <string>
#include <vector>

#include "synth/arrangement.h"
#include "synth/audiobuffer.h"

namespace synth {

// Loudness target: the loudest three seconds are brought to this RMS (dBFS) before the
// limiter, which then shaves the peaks off.
inline constexpr double targetLoudnessDb = -11.5;
// No sample of the master exceeds this (dBFS), leaving room for rounding to 16 bits.
inline constexpr double ceilingDb = -1.2;
// The soft clipper bends peaks from this far below the ceiling (dB) and lets none pass
// more than clipOverDb above it; the limiter then takes those last decibels.
inline constexpr double clipKneeDb = 5.0;
inline constexpr double clipOverDb = 1.5;

struct Soundtrack {
    StereoBuffer audio;                 // songFrames frames from show time -3
    std::vector<std::string> problems;  // mistakes found in the arrangement (see sequence)
    float makeupGain = 1.0f;            // the normalisation applied before the limiter
    float limiterGain = 1.0f;           // the deepest gain reduction of the limiter
                                        // (1: the soft clipper kept every peak below)
};

// The song before mastering: every lane with its sidechain, sends, echo and hall, the
// dip filter and the master fade; neither normalised nor limited.
struct Mixdown {
    StereoBuffer audio;  // songFrames frames from show time -3
    std::vector<std::string> problems;
};
Mixdown mixdown(const Arrangement& song);

// The finished master: the mixdown brought to the loudness target and limited.
Soundtrack renderSoundtrack(const Arrangement& song);

}  // namespace synth
