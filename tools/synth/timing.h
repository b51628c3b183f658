#pragma once
// The soundtrack's clock. The program starts the sound right after start-up, about three
// seconds before show time 0, so a sample at file time w belongs to show time w - 3.
// Everything musical is placed in show seconds and converted to frames here.

#include <cmath>
#include <cstddef>

namespace synth {

inline constexpr int kSampleRate = 44100;
// Show time of the first sample of the file.
inline constexpr double kSongStart = -3.0;
// Show time at which the file ends; the show itself ends at 80.
inline constexpr double kSongEnd = 80.0;
inline constexpr std::size_t kSongFrames =
    static_cast<std::size_t>((kSongEnd - kSongStart) * kSampleRate);

// 120 beats per minute: every key time of the score falls on a beat.
inline constexpr double kBeat = 0.5;
// Patterns are written in sixteenth notes.
inline constexpr double kStep = kBeat / 4.0;

// The frame at which show time `showSeconds` begins (before the file: negative frames
// are clamped by the callers).
inline long long frameAt(double showSeconds) {
    return std::llround((showSeconds - kSongStart) * kSampleRate);
}

// The show time of frame `frame`.
inline double timeAt(std::size_t frame) {
    return kSongStart + static_cast<double>(frame) / kSampleRate;
}

} // namespace synth
