#pragma once
// Music made in code for the tests that read it: silence of a given length, with clicks,
// sines and noise put in at known times. Header-only and GL-free.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "audio/decodedsound.h"

namespace soundsignals {

inline DecodedSound silence(double seconds, int rate = 44100, int channels = 2) {
    DecodedSound sound;
    sound.rate = rate;
    sound.channels = channels;
    sound.samples.assign(static_cast<size_t>(std::llround(seconds * rate)) * static_cast<size_t>(channels), 0.0f);
    return sound;
}

// Adds `value` to every channel of frame `frame`, if the sound has it.
inline void addAt(DecodedSound& sound, int64_t frame, float value) {
    if (frame < 0 || frame >= sound.frames()) return;
    for (int c = 0; c < sound.channels; ++c) sound.samples[static_cast<size_t>(frame * sound.channels + c)] += value;
}

// A click starting at WAV time `time`: 4 ms of a 3 kHz tone falling away fast, starting at
// its peak, the way a metronome's tick does.
inline void addClick(DecodedSound& sound, double time, float amplitude = 0.9f) {
    const int64_t first = std::llround(time * sound.rate);
    const int length = static_cast<int>(0.004 * sound.rate);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        addAt(sound, first + i,
              static_cast<float>(amplitude * std::exp(-t / 0.001) * std::cos(2.0 * std::numbers::pi * 3000.0 * t)));
    }
}

// A sine of `hz` at `amplitude` over the WAV times [from, to), starting at once and fading
// out over its last `fadeSeconds`.
inline void addSine(DecodedSound& sound, double from, double to, double hz, float amplitude, double fadeSeconds = 0.0) {
    const int64_t first = std::llround(from * sound.rate);
    const int64_t last = std::llround(to * sound.rate);
    const double fadeFrames = fadeSeconds * sound.rate;
    for (int64_t f = first; f < last; ++f) {
        const double fade = fadeFrames > 0.0 ? std::min(1.0, static_cast<double>(last - f) / fadeFrames) : 1.0;
        addAt(sound, f,
              static_cast<float>(fade * amplitude * std::sin(2.0 * std::numbers::pi * hz * (f - first) / sound.rate)));
    }
}

// Even white noise within +-amplitude over the whole sound, the same on every run.
inline void addNoise(DecodedSound& sound, float amplitude, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> within(-amplitude, amplitude);
    for (int64_t f = 0; f < sound.frames(); ++f) addAt(sound, f, within(random));
}

// A metronome: clicks at `bpm` from WAV time `first` to the end.
inline DecodedSound clickTrack(double bpm, double first, double seconds, int rate = 44100) {
    DecodedSound sound = silence(seconds, rate);
    for (int beat = 0; first + beat * 60.0 / bpm < seconds; ++beat) addClick(sound, first + beat * 60.0 / bpm);
    return sound;
}

}  // namespace soundsignals
