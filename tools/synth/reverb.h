#pragma once
// A stereo hall reverb: a feedback delay network of eight lines mixed by a Hadamard
// matrix, with allpass diffusion in front and a lowpass in every line so the tail darkens
// as it decays.

#include <array>
#include <vector>

#include "synth/audiobuffer.h"
#include "synth/filter.h"

namespace synth {

class Reverb {
public:
    // `decaySeconds` is the time for the tail to fall by 60 dB; `dampHz` the lowpass
    // cutoff inside the network; `predelaySeconds` the gap before the first reflections.
    Reverb(double decaySeconds, double dampHz, double predelaySeconds);
    // A copy holds the tail so far and rings on exactly as the original would: a render
    // resumed from a copy taken between two chunks goes on as if it had never stopped.
    Reverb(const Reverb&) = default;
    Reverb& operator=(const Reverb&) = default;

    // Replaces the send signal in `bus` by its reverberation (the wet signal only); the
    // tail carries over between calls.
    void process(StereoView bus);

private:
    static constexpr std::size_t lineCount = 8;
    static constexpr std::size_t diffuserCount = 4;

    struct DelayLine {
        std::vector<float> samples;
        std::size_t position = 0;
        float read() const { return samples[position]; }
        void write(float x) {
            samples[position] = x;
            if (++position == samples.size()) position = 0;
        }
    };

    // A Schroeder allpass: smears a transient into a dense burst without colouring it.
    struct Diffuser {
        DelayLine line;
        float process(float x) {
            constexpr float g = 0.6f;
            const float delayed = line.read();
            const float v = x + g * delayed;
            line.write(v);
            return delayed - g * v;
        }
    };

    std::array<DelayLine, lineCount> lines;
    std::array<float, lineCount> lineGain{};
    std::array<OnePole, lineCount> damping;
    std::array<Diffuser, diffuserCount> diffuseLeft;
    std::array<Diffuser, diffuserCount> diffuseRight;
    DelayLine predelayLeft;
    DelayLine predelayRight;
    OnePole lowCutLeft;
    OnePole lowCutRight;
};

}  // namespace synth
