/*
 * Turns the times of a shape into per-sample constants once, so that stepping the envelope needs
 * no exponentials.
 */
#include "synth/envelope.h"

#include <algorithm>
#include <cmath>

#include "synth/timing.h"

namespace synth {

namespace {

// The per-sample factor that shrinks a distance by 60 dB over `seconds`.
float factorFor(float seconds) {
    // At least one sample: a zero time gives the factor 0.001 instead of a division by zero.
    const double samples = std::max(1.0, static_cast<double>(seconds) * sampleRate);
    return static_cast<float>(std::exp(std::log(0.001) / samples));
}

}  // namespace

Adsr::Adsr(const AdsrShape& shape)
    : attackStep(static_cast<float>(1.0 / (std::max(shape.attack, 0.001f) * sampleRate))),
      decayFactor(factorFor(shape.decay)),
      sustain(std::clamp(shape.sustain, 0.0f, 1.0f)),
      releaseFactor(factorFor(std::max(shape.release, 0.005f))) {}

void Adsr::noteOff() {
    // Leaving Done would make done() false again until the next sample.
    if (stage != Stage::Done) stage = Stage::Release;
}

}  // namespace synth
