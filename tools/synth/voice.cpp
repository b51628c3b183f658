#include "synth/voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "synth/prng.h"
#include "synth/timing.h"

namespace synth {

namespace {

constexpr int kMaxUnison = 8;
// Filter cutoff, vibrato and automation are updated every this many samples: fast enough
// for smooth sweeps, slow enough to keep the tangent of the filter set-up off the hot path.
constexpr int kControlPeriod = 32;

} // namespace

double noteFrequency(double pitch) {
    return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

std::size_t renderVoice(const Patch& patch, const VoiceNote& note, const Curve& brightness,
    std::uint64_t seed, StereoBuffer& out) {
    const long long first = frameAt(note.time);
    const long long frames = static_cast<long long>(out.frames());
    if (first >= frames)
        return static_cast<std::size_t>(frames);

    Prng prng(seed);
    const int copies = std::clamp(patch.unison, 1, kMaxUnison);
    const double frequency = noteFrequency(note.pitch);

    std::array<Oscillator, kMaxUnison> oscillators;
    std::array<double, kMaxUnison> copyFrequency{};
    std::array<float, kMaxUnison> gainLeft{};
    std::array<float, kMaxUnison> gainRight{};
    // Equal loudness whatever the number of copies: their phases are uncorrelated.
    const float copyLevel = patch.waveLevel / std::sqrt(static_cast<float>(copies));
    for (int i = 0; i < copies; ++i) {
        const double spread = copies > 1 ? static_cast<double>(i) / (copies - 1) - 0.5 : 0.0;
        copyFrequency[i] = frequency * std::exp2(patch.detuneCents * spread / 1200.0);
        // Random start phases keep stacked copies from starting with one combined spike.
        const double phase = copies > 1 ? 0.5 * (prng.bipolar() + 1.0f) : 0.0;
        oscillators[i] = Oscillator(patch.wave, phase);
        oscillators[i].setFrequency(copyFrequency[i]);
        const double pan = std::clamp(2.0 * spread * patch.width, -1.0, 1.0);
        const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
        gainLeft[i] = static_cast<float>(std::cos(angle) * std::numbers::sqrt2) * copyLevel;
        gainRight[i] = static_cast<float>(std::sin(angle) * std::numbers::sqrt2) * copyLevel;
    }
    const bool stereo = patch.width > 0.0f && copies > 1;

    Oscillator sub(Waveform::Sine);
    sub.setFrequency(frequency * 0.5);

    double carrierPhase = 0.0;
    double modulatorPhase = 0.0;
    const double carrierStep = frequency / kSampleRate;
    const double modulatorStep = frequency * patch.fmRatio / kSampleRate;
    double fmIndex = patch.fmIndex / (2.0 * std::numbers::pi); // radians to turns
    const double fmFactor = std::exp(std::log(0.001) / (std::max(patch.fmDecay, 0.001f) * kSampleRate));

    SvFilter filterLeft(patch.filter);
    SvFilter filterRight(patch.filter);
    const double baseCutoff = patch.cutoff * std::exp2(patch.keyTrack * (note.pitch - 69) / 12.0)
        * std::exp2(0.5 * (note.velocity - 1.0));

    Adsr amp(patch.ampEnv);
    Adsr filterEnv(patch.filterEnv);
    float filterLevel = 0.0f;
    const float level = patch.gain * note.velocity;
    const long long gateFrames = std::max(1LL, std::llround(note.length * kSampleRate));
    const bool vibrato = patch.vibratoHz > 0.0f && patch.vibratoCents > 0.0f;
    const float drive = patch.drive;

    std::array<float, kControlPeriod> blockLeft{};
    std::array<float, kControlPeriod> blockRight{};
    long long i = 0; // samples since the note-on
    long long frame = first;
    while (frame < frames) {
        const double seconds = static_cast<double>(i) / kSampleRate;
        if (vibrato) {
            const double fadeIn = std::clamp((seconds - patch.vibratoDelay) / 0.4, 0.0, 1.0);
            const double cents = patch.vibratoCents * fadeIn * sineTurns(seconds * patch.vibratoHz);
            const double ratio = std::exp2(cents / 1200.0);
            for (int c = 0; c < copies; ++c)
                oscillators[c].setFrequency(copyFrequency[c] * ratio);
        }
        const double cutoff = baseCutoff
            * std::exp2(patch.envOctaves * filterLevel + brightness.at(note.time + seconds));
        filterLeft.setup(cutoff, patch.resonance);
        if (stereo)
            filterRight.setup(cutoff, patch.resonance);

        // Sources for the whole control block; without width every copy sits in the
        // middle and the left block carries the sum for both sides.
        blockLeft.fill(0.0f);
        blockRight.fill(0.0f);
        if (patch.waveLevel > 0.0f) {
            for (int c = 0; c < copies; ++c) {
                const float gl = gainLeft[c];
                const float gr = gainRight[c];
                if (stereo) {
                    oscillators[c].generate(kControlPeriod, [&](int k, float x) {
                        blockLeft[k] += x * gl;
                        blockRight[k] += x * gr;
                    });
                } else {
                    oscillators[c].generate(kControlPeriod, [&](int k, float x) { blockLeft[k] += x * gl; });
                }
            }
        }
        if (patch.subLevel > 0.0f) {
            const float subLevel = patch.subLevel;
            sub.generate(kControlPeriod, [&](int k, float x) {
                blockLeft[k] += subLevel * x;
                blockRight[k] += subLevel * x;
            });
        }
        if (patch.fmLevel > 0.0f) {
            for (int k = 0; k < kControlPeriod; ++k) {
                const float modulator = sineTurns(modulatorPhase);
                const float x = patch.fmLevel * sineTurns(carrierPhase + fmIndex * modulator);
                blockLeft[k] += x;
                blockRight[k] += x;
                carrierPhase += carrierStep;
                carrierPhase -= std::floor(carrierPhase);
                modulatorPhase += modulatorStep;
                modulatorPhase -= std::floor(modulatorPhase);
                fmIndex *= fmFactor;
            }
        }

        for (int k = 0; k < kControlPeriod; ++k, ++i, ++frame) {
            if (i == gateFrames) {
                amp.noteOff();
                filterEnv.noteOff();
            }
            filterLevel = filterEnv.next();
            const float gain = amp.next() * level;
            float left = filterLeft.process(blockLeft[k]);
            float right = stereo ? filterRight.process(blockRight[k]) : left;
            if (drive > 0.0f) {
                // Unity gain for small signals, peaks bent towards 1 / drive.
                left = std::tanh(drive * left) / drive;
                right = std::tanh(drive * right) / drive;
            }
            if (frame >= 0 && frame < frames) {
                out.left[static_cast<std::size_t>(frame)] += left * gain;
                out.right[static_cast<std::size_t>(frame)] += right * gain;
            }
            if (amp.done())
                return static_cast<std::size_t>(std::clamp(frame + 1, 0LL, frames));
        }
    }
    return static_cast<std::size_t>(frames);
}

} // namespace synth
