#pragma once
// Filters: the state-variable filter that voices sweep, and one-pole smoothers used for
// damping in the effects and for blocking DC on the master.

#include <cmath>

namespace synth {

enum class FilterMode { Lowpass, Bandpass, Highpass };

// A 12 dB/octave state-variable filter in trapezoidal (zero-delay feedback) form: it stays
// stable and keeps its tuning while the cutoff moves, up to the Nyquist frequency.
class SvFilter {
public:
    explicit SvFilter(FilterMode mode = FilterMode::Lowpass) : mode(mode) {}

    // `cutoffHz` is clamped to 20 Hz .. 0.45 of the sample rate; `q` of 0.707 is flat,
    // larger values add a resonant peak at the cutoff (clamped to at least 0.5).
    void setup(double cutoffHz, double q);

    float process(float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        switch (mode) {
            case FilterMode::Lowpass:
                return v2;
            case FilterMode::Bandpass:
                return v1;
            case FilterMode::Highpass:
                break;
        }
        return x - k * v1 - v2;
    }

private:
    FilterMode mode;
    float k = 1.414f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float ic1 = 0.0f;
    float ic2 = 0.0f;
};

// A 6 dB/octave lowpass; `highpass` returns the input minus the lowpass.
class OnePole {
public:
    void setup(double cutoffHz);
    float lowpass(float x) {
        state += coefficient * (x - state);
        return state;
    }
    float highpass(float x) { return x - lowpass(x); }

private:
    float coefficient = 1.0f;
    float state = 0.0f;
};

}  // namespace synth
