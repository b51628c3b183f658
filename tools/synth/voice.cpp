#include "synth/voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "synth/prng.h"
#include "synth/saturation.h"
#include "synth/timing.h"

namespace synth {

namespace {

constexpr int maxUnison = 8;
// Filter cutoff, vibrato and automation are updated every this many samples: fast enough
// for smooth sweeps, slow enough to keep the tangent of the filter set-up off the hot path.
constexpr int controlPeriod = 32;

}  // namespace

double noteFrequency(double pitch) { return 440.0 * std::exp2((pitch - 69.0) / 12.0); }

std::size_t voiceFrames(const Patch& patch, double gateSeconds) {
    // The release falls 60 dB in its time and the envelope ends at -80 dB; two control
    // blocks of slack cover rounding.
    const double release = std::max(patch.ampEnv.release, 0.005f) * 80.0 / 60.0;
    return static_cast<std::size_t>(std::ceil((std::max(gateSeconds, 0.0) + release) * sampleRate)) + 2 * controlPeriod;
}

long long gateFrames(double gateSeconds) { return std::max(1LL, std::llround(gateSeconds * sampleRate)); }

std::size_t renderVoice(const Patch& patch, const VoiceNote& note, const Curve& brightness, std::uint64_t seed,
                        StereoView out) {
    const std::size_t frames = out.frames;

    Prng prng(seed);
    const int copies = std::clamp(patch.unison, 1, maxUnison);
    const double frequency = noteFrequency(note.pitch);

    std::array<Oscillator, maxUnison> oscillators;
    std::array<double, maxUnison> copyFrequency{};
    std::array<float, maxUnison> gainLeft{};
    std::array<float, maxUnison> gainRight{};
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
    const double carrierStep = frequency / sampleRate;
    const double modulatorStep = frequency * patch.fmRatio / sampleRate;
    double fmIndex = patch.fmIndex / (2.0 * std::numbers::pi);  // radians to turns
    const double fmFactor = std::exp(std::log(0.001) / (std::max(patch.fmDecay, 0.001f) * sampleRate));

    SvFilter filterLeft(patch.filter);
    SvFilter filterRight(patch.filter);
    const double baseCutoff =
        patch.cutoff * std::exp2(patch.keyTrack * (note.pitch - 69) / 12.0) * std::exp2(0.5 * (note.velocity - 1.0));

    Adsr amp(patch.ampEnv);
    Adsr filterEnv(patch.filterEnv);
    float filterLevel = 0.0f;
    const float level = patch.gain * note.velocity;
    const long long gateFrames = synth::gateFrames(note.length);
    const bool vibrato = patch.vibratoHz > 0.0f && patch.vibratoCents > 0.0f;
    const float drive = patch.drive;

    std::array<float, controlPeriod> blockLeft{};
    std::array<float, controlPeriod> blockRight{};
    std::array<float, controlPeriod> wave{};
    std::array<float, controlPeriod> gains{};
    std::size_t i = 0;  // samples since the note-on
    while (i < frames) {
        const double seconds = static_cast<double>(i) / sampleRate;
        if (vibrato) {
            const double fadeIn = std::clamp((seconds - patch.vibratoDelay) / 0.4, 0.0, 1.0);
            const double cents = patch.vibratoCents * fadeIn * sineTurns(seconds * patch.vibratoHz);
            const double ratio = std::exp2(cents / 1200.0);
            for (int c = 0; c < copies; ++c) oscillators[c].setFrequency(copyFrequency[c] * ratio);
        }
        const double cutoff =
            baseCutoff * std::exp2(patch.envOctaves * filterLevel + brightness.at(note.time + seconds));
        filterLeft.setup(cutoff, patch.resonance);
        if (stereo) filterRight.setup(cutoff, patch.resonance);

        // Sources for the whole control block; without width every copy sits in the
        // middle and the left block carries the sum for both sides.
        blockLeft.fill(0.0f);
        blockRight.fill(0.0f);
        if (patch.waveLevel > 0.0f) {
            for (int c = 0; c < copies; ++c) {
                oscillators[c].render(wave.data(), controlPeriod);
                const float gl = gainLeft[c];
                const float gr = gainRight[c];
                for (int k = 0; k < controlPeriod; ++k) blockLeft[k] += wave[k] * gl;
                if (stereo) {
                    for (int k = 0; k < controlPeriod; ++k) blockRight[k] += wave[k] * gr;
                }
            }
        }
        if (patch.subLevel > 0.0f) {
            sub.render(wave.data(), controlPeriod);
            for (int k = 0; k < controlPeriod; ++k) {
                blockLeft[k] += patch.subLevel * wave[k];
                blockRight[k] += patch.subLevel * wave[k];
            }
        }
        if (patch.fmLevel > 0.0f) {
            for (int k = 0; k < controlPeriod; ++k) {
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

        // The rest of the chain one stage at a time over the block: each loop keeps its
        // own state in registers.
        int count = static_cast<int>(std::min<std::size_t>(controlPeriod, frames - i));
        for (int k = 0; k < count; ++k) {
            if (static_cast<long long>(i) + k == gateFrames) {
                amp.noteOff();
                filterEnv.noteOff();
            }
            filterLevel = filterEnv.next();
            gains[k] = amp.next() * level;
            if (amp.done()) {
                count = k + 1;
                break;
            }
        }
        for (int k = 0; k < count; ++k) blockLeft[k] = filterLeft.process(blockLeft[k]);
        if (stereo) {
            for (int k = 0; k < count; ++k) blockRight[k] = filterRight.process(blockRight[k]);
        } else {
            blockRight = blockLeft;
        }
        if (drive > 0.0f) {
            // Unity gain for small signals, peaks bent towards 1 / drive.
            for (int k = 0; k < count; ++k) {
                blockLeft[k] = saturate(drive * blockLeft[k]) / drive;
                blockRight[k] = saturate(drive * blockRight[k]) / drive;
            }
        }
        for (int k = 0; k < count; ++k) {
            out.left[i + k] = blockLeft[k] * gains[k];
            out.right[i + k] = blockRight[k] * gains[k];
        }
        i += count;
        if (amp.done()) break;
    }
    return i;
}

}  // namespace synth
