#pragma once
// Measurements on rendered samples, shared by the synthesizer tests.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace measure {

inline double rms(const float* x, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

inline double rms(const std::vector<float>& x) { return rms(x.data(), x.size()); }

inline double peak(const float* x, std::size_t n) {
    double p = 0.0;
    for (std::size_t i = 0; i < n; ++i) p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}

inline double peak(const std::vector<float>& x) { return peak(x.data(), x.size()); }

inline double db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-12)); }

// Amplitude of the component at `hz` in `x` (sampled at `rate`), by correlation with a
// complex exponential over the whole signal: 1 for a unit sine at exactly that frequency.
inline double amplitudeAt(const float* x, std::size_t n, double hz, double rate) {
    double re = 0.0;
    double im = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    for (std::size_t i = 0; i < n; ++i) {
        re += x[i] * std::cos(w * static_cast<double>(i));
        im += x[i] * std::sin(w * static_cast<double>(i));
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(n);
}

}  // namespace measure
