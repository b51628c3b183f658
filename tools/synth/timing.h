#pragma once
// The soundtrack's clock. The show's fixed times (where the file starts and ends, the
// default tempo) come from the show's timeline; this adds what only the synthesizer needs:
// the sample rate and the conversion between show seconds and frames of the file. Everything musical is placed in show seconds and converted here.

#include <cmath>
#include <cstddef>

#include "timeline/timeline.h"

namespace synth {

inline constexpr int sampleRate = 44100;
// The file covers the whole show, from its first frame to its end.
inline constexpr std::size_t songFrames =
    static_cast<std::size_t>((timeline::showEnd - timeline::showStart) * sampleRate);

// A sixteenth note at the default tempo. The song's own steps are sixteenths of the beat
// of its tempo map (the sequencer asks the map); the echo's delay is set in these.
inline constexpr double stepSeconds = timeline::beatSeconds / 4.0;

// The frame at which show time `showSeconds` begins (before the file: negative frames
// are clamped by the callers).
inline long long frameAt(double showSeconds) { return std::llround(timeline::wavTime(showSeconds) * sampleRate); }

// The show time of frame `frame`.
inline double timeAt(std::size_t frame) { return timeline::showTimeOfWav(static_cast<double>(frame) / sampleRate); }

}  // namespace synth
