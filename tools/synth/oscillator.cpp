#include "synth/oscillator.h"

#include <numbers>

namespace synth {

const std::array<float, sineTableSize + 1> sineTable = [] {
    std::array<float, sineTableSize + 1> values{};
    for (int i = 0; i <= sineTableSize; ++i) {
        values[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / sineTableSize));
    }
    return values;
}();

namespace {

// polyBLEP residual without branches (see polyBlep), for the block loops below.
inline float blep(float t, float dt, float inverse) {
    const float a = t * inverse;
    const float b = (t - 1.0f) * inverse;
    const float rising = a + a - a * a - 1.0f;
    const float falling = b * b + b + b + 1.0f;
    // Selection by multiplying with 0 or 1: plain arithmetic that vectorises (the two
    // conditions never hold together, the step is below half a period).
    return static_cast<float>(t < dt) * rising + static_cast<float>(t > 1.0f - dt) * falling;
}

// The fractional part of a non-negative value.
inline float wrap(float t) { return t - static_cast<float>(static_cast<int>(t)); }

}  // namespace

void Oscillator::render(float* out, int count) {
    if (wave == Waveform::Sine) {
        // The table lookup does not vectorise; the sample-by-sample path is as fast.
        for (int k = 0; k < count; ++k) out[k] = next();
        return;
    }
    // Each sample's phase from the block's start phase, so the samples do not depend on
    // each other; a block spans at most count / 4 periods, well within float precision.
    const float start = static_cast<float>(phase);
    const float dt = static_cast<float>(step);
    const float inverse = dt > 0.0f ? 1.0f / dt : 0.0f;
    switch (wave) {
        case Waveform::Saw:
            for (int k = 0; k < count; ++k) {
                const float t = wrap(start + static_cast<float>(k) * dt);
                out[k] = 2.0f * t - 1.0f - blep(t, dt, inverse);
            }
            break;
        case Waveform::Square:
            for (int k = 0; k < count; ++k) {
                const float t = wrap(start + static_cast<float>(k) * dt);
                const float half = wrap(t + 0.5f);
                const float level = 1.0f - 2.0f * static_cast<float>(t >= 0.5f);
                out[k] = level + blep(t, dt, inverse) - blep(half, dt, inverse);
            }
            break;
        case Waveform::Triangle:
            for (int k = 0; k < count; ++k) {
                const float t = wrap(start + static_cast<float>(k) * dt);
                out[k] = 4.0f * std::fabs(t - 0.5f) - 1.0f;
            }
            break;
        case Waveform::Sine:
            break;
    }
    phase += step * count;
    phase -= std::floor(phase);
}

}  // namespace synth
