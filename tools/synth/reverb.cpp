#include "synth/reverb.h"

#include <algorithm>
#include <cmath>

#include "synth/timing.h"

namespace synth {

namespace {

// Mutually prime lengths (in samples, 41 to 59 ms) so that the echoes of different lines
// rarely coincide and the tail has no audible pitch.
constexpr std::array<std::size_t, 8> lineLengths{1789, 1907, 2053, 2179, 2281, 2399, 2503, 2617};
constexpr std::array<std::size_t, 4> diffuserLengths{142, 107, 379, 277};

}  // namespace

Reverb::Reverb(double decaySeconds, double dampHz, double predelaySeconds) {
    for (std::size_t i = 0; i < lineCount; ++i) {
        lines[i].samples.assign(lineLengths[i], 0.0f);
        // Each pass through a line must lose its share of 60 dB per decay time.
        lineGain[i] = static_cast<float>(
            std::pow(10.0, -3.0 * static_cast<double>(lineLengths[i]) / (decaySeconds * sampleRate)));
        damping[i].setup(dampHz);
    }
    for (std::size_t i = 0; i < diffuserCount; ++i) {
        diffuseLeft[i].line.samples.assign(diffuserLengths[i], 0.0f);
        diffuseRight[i].line.samples.assign(diffuserLengths[i] + 23, 0.0f);
    }
    const std::size_t predelay = std::max<std::size_t>(1, static_cast<std::size_t>(predelaySeconds * sampleRate));
    predelayLeft.samples.assign(predelay, 0.0f);
    predelayRight.samples.assign(predelay, 0.0f);
    // The low end of a hall tail turns the mix to mud.
    lowCutLeft.setup(220.0);
    lowCutRight.setup(220.0);
}

void Reverb::process(StereoView bus) {
    std::array<float, lineCount> outputs{};
    for (std::size_t i = 0; i < bus.frames; ++i) {
        float inLeft = predelayLeft.read();
        float inRight = predelayRight.read();
        predelayLeft.write(lowCutLeft.highpass(bus.left[i]));
        predelayRight.write(lowCutRight.highpass(bus.right[i]));
        for (std::size_t d = 0; d < diffuserCount; ++d) {
            inLeft = diffuseLeft[d].process(inLeft);
            inRight = diffuseRight[d].process(inRight);
        }

        for (std::size_t l = 0; l < lineCount; ++l) outputs[l] = damping[l].lowpass(lines[l].read()) * lineGain[l];
        float left = 0.0f;
        float right = 0.0f;
        for (std::size_t l = 0; l < lineCount; ++l) {
            const float sign = (l & 2) ? -1.0f : 1.0f;
            if (l & 1) {
                right += sign * outputs[l];
            } else {
                left += sign * outputs[l];
            }
        }
        // Hadamard mixing (a fast Walsh-Hadamard transform, scaled to keep the energy):
        // every line feeds every other in equal parts, so whatever enters one side spreads
        // over all lines and both outputs.
        for (std::size_t h = 1; h < lineCount; h *= 2) {
            for (std::size_t i = 0; i < lineCount; i += 2 * h) {
                for (std::size_t j = i; j < i + h; ++j) {
                    const float a = outputs[j];
                    const float b = outputs[j + h];
                    outputs[j] = a + b;
                    outputs[j + h] = a - b;
                }
            }
        }
        constexpr float scale = 0.35355339f;  // 1 / sqrt(8)
        for (std::size_t l = 0; l < lineCount; ++l) {
            const float sign = (l & 2) ? -1.0f : 1.0f;
            const float input = (l & 1) ? inRight : inLeft;
            lines[l].write(outputs[l] * scale + sign * input);
        }
        bus.left[i] = 0.5f * left;
        bus.right[i] = 0.5f * right;
    }
}

}  // namespace synth
