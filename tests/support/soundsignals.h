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

// A kick drum at WAV time `time`: a sine falling from 120 to 50 Hz, fading over 80 ms.
inline void addKick(DecodedSound& sound, double time) {
    const int64_t first = std::llround(time * sound.rate);
    for (int i = 0; i < static_cast<int>(0.4 * sound.rate); ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        const double phase = 50.0 * t + 70.0 * 0.03 * (1.0 - std::exp(-t / 0.03));
        addAt(sound, first + i,
              static_cast<float>(0.8 * std::exp(-t / 0.08) * std::sin(2.0 * std::numbers::pi * phase)));
    }
}

// A bass note of 55 Hz at WAV time `time`, fading over 150 ms, with a hi-hat (a 10 ms burst
// of noise) on it.
inline void addBassAndHat(DecodedSound& sound, double time, std::mt19937& random) {
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const int64_t first = std::llround(time * sound.rate);
    for (int i = 0; i < static_cast<int>(0.4 * sound.rate); ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        const double bass = 0.3 * std::exp(-t / 0.15) * std::sin(2.0 * std::numbers::pi * 55.0 * t);
        const double hat = t < 0.05 ? 0.2 * std::exp(-t / 0.01) * noise(random) : 0.0;
        addAt(sound, first + i, static_cast<float>(bass + hat));
    }
}

// Dance music: a kick on every beat at `bpm` from WAV time `first`, the bass and the
// hi-hat on every off-beat.
inline DecodedSound danceTrack(double bpm, double first, double seconds, int rate = 44100) {
    DecodedSound sound = silence(seconds, rate);
    std::mt19937 random(3);
    const double beat = 60.0 / bpm;
    for (int n = 0; first + n * beat < seconds; ++n) {
        addKick(sound, first + n * beat);
        addBassAndHat(sound, first + (n + 0.5) * beat, random);
    }
    return sound;
}

// A metronome: clicks at `bpm` from WAV time `first` to the end.
inline DecodedSound clickTrack(double bpm, double first, double seconds, int rate = 44100) {
    DecodedSound sound = silence(seconds, rate);
    for (int beat = 0; first + beat * 60.0 / bpm < seconds; ++beat) addClick(sound, first + beat * 60.0 / bpm);
    return sound;
}

}  // namespace soundsignals
