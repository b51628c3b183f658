#pragma once
// Periodic sources. Saw and square are band-limited with polyBLEP corrections at their
// discontinuities, which removes most of the aliasing a naive waveform folds back below
// the Nyquist frequency; the triangle's harmonics fall off fast enough to be left naive.

#include <array>
#include <cmath>

#include "synth/timing.h"

namespace synth {

enum class Waveform { Sine, Saw, Square, Triangle };

inline constexpr int sineTableSize = 4096;
// One period of a sine, with one extra entry so that interpolation needs no wrap.
extern const std::array<float, sineTableSize + 1> sineTable;

// sin(2 pi * turns) for any number of turns, from a table with linear interpolation
// (error below 2e-6, several times cheaper than std::sin).
inline float sineTurns(double turns) {
    // Any phase works, negative or beyond one turn (frequency modulation produces both).
    const double position = turns * sineTableSize;
    const double whole = std::floor(position);
    const float fraction = static_cast<float>(position - whole);
    const int i = static_cast<int>(static_cast<long long>(whole) & (sineTableSize - 1));
    return sineTable[i] + (sineTable[i + 1] - sineTable[i]) * fraction;
}

// The polyBLEP residual for a unit step at phase 0 of an oscillator advancing `dt` per
// sample; `t` is the current phase in [0, 1).
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return static_cast<float>(x + x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
}

class Oscillator {
public:
    // `phase` in turns, [0, 1).
    explicit Oscillator(Waveform wave = Waveform::Saw, double phase = 0.0) : wave(wave), phase(phase) {}

    // Frequencies above a quarter of the sample rate are clamped, keeping the polyBLEP
    // windows of two successive edges apart.
    void setFrequency(double hz) { step = std::fmin(std::fabs(hz), sampleRate * 0.25) / sampleRate; }

    // The current sample (amplitude 1), then advances by one sample.
    float next() {
        float value = 0.0f;
        switch (wave) {
            case Waveform::Sine:
                value = sine();
                break;
            case Waveform::Saw:
                value = saw();
                break;
            case Waveform::Square:
                value = square();
                break;
            case Waveform::Triangle:
                value = triangle();
                break;
        }
        advance();
        return value;
    }

    // Writes the next `count` samples into `out` and advances past them: the same
    // waveform as `count` calls of next(), computed for the whole block at once (single
    // precision, without branches, so the compiler can vectorise it).
    void render(float* out, int count);

private:
    float sine() const { return sineTurns(phase); }
    float saw() const { return static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, step); }
    float square() const {
        const double half = phase < 0.5 ? phase + 0.5 : phase - 0.5;
        return (phase < 0.5 ? 1.0f : -1.0f) + polyBlep(phase, step) - polyBlep(half, step);
    }
    float triangle() const { return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0); }
    void advance() {
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }

    Waveform wave;
    double phase;
    double step = 0.0;
};

}  // namespace synth
