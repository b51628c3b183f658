/*
 * Derives the per-sample coefficients from a cutoff in hertz, leaving the filters' memories
 * untouched so the cutoff can move mid-signal.
 */
#include "synth/filter.h"

#include <algorithm>
#include <numbers>

#include "synth/timing.h"

namespace synth {

void SvFilter::setup(double cutoffHz, double q) {
    // The tangent below grows without bound towards half the sample rate; at 0.45 g is about 6.3.
    const double cutoff = std::clamp(cutoffHz, 20.0, sampleRate * 0.45);
    const double g = std::tan(std::numbers::pi * cutoff / sampleRate);
    const double damping = 1.0 / std::max(q, 0.5);
    const double b1 = 1.0 / (1.0 + g * (g + damping));
    k = static_cast<float>(damping);
    a1 = static_cast<float>(b1);
    a2 = static_cast<float>(g * b1);
    a3 = static_cast<float>(g * g * b1);
}

void OnePole::setup(double cutoffHz) {
    const double cutoff = std::clamp(cutoffHz, 1.0, sampleRate * 0.45);
    // Stays below 1, about 0.94 at the highest cutoff, so the state never overshoots its input.
    coefficient = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / sampleRate));
}

}  // namespace synth
