#include "synth/drums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "synth/filter.h"
#include "synth/oscillator.h"
#include "synth/prng.h"
#include "synth/saturation.h"
#include "synth/timing.h"

namespace synth {

namespace {

// The length of a hit and of the fade that closes it, in seconds.
struct HitShape {
    double seconds;
    double fade;
};

HitShape shapeOf(Drum drum, const DrumHit& hit) {
    switch (drum) {
        case Drum::Kick:
            return {0.45, 0.08};
        case Drum::Snare:
            return {0.32, 0.1};
        case Drum::Clap:
            return {0.4, 0.12};
        case Drum::ClosedHat:
            return {0.14, 0.042};
        case Drum::OpenHat:
            return {0.6, 0.18};
        case Drum::Crash:
            return {3.0, 0.8};
        case Drum::Impact:
            return {3.5, 1.0};
        case Drum::Sweep:
            break;
    }
    // The rise ends at the hit's length; a short tail lets the band filter ring out.
    return {std::max(hit.length, 0.05) + 0.25, 0.25};
}

// A part of a sound whose level falls as exp(-t / decay) from `weight` at the hit: the
// renderers below and drumLevel share them.
struct Part {
    double decay;  // seconds to fall to 1/e
    float weight;
};

constexpr Part kickBody{0.2, 1.0f};
constexpr std::array<Part, 2> snareParts{Part{0.05, 0.6f}, Part{0.085, 0.8f}};  // tone, rattle
constexpr double closedHatDecay = 0.022;
constexpr double openHatDecay = 0.16;
constexpr std::array<Part, 2> crashParts{Part{0.7, 0.6f}, Part{0.07, 0.4f}};     // wash, strike
constexpr std::array<Part, 2> impactParts{Part{0.9, 1.0f}, Part{0.45, 1.5f}};   // boom, grit

// The clap: several hands a few milliseconds apart (onsets in frames), each rising over
// `clapRampFrames` and decaying fast, then the room.
constexpr std::array<long long, 4> clapBurstStarts{0, 397, 838, 1367};
constexpr float clapRampFrames = 18.0f;
constexpr double clapBurstDecay = 0.0045;
constexpr Part clapRoom{0.1, 0.7f};

// 0.25 ms: keeps the attack sharp without a step.
constexpr long long onsetFrames = 11;

// Walks the frames of one hit, applying the onset ramp and a cosine fade over its end,
// so whatever the sound's own decay is, the hit ends at 0.
class HitWriter {
public:
    HitWriter(const HitShape& shape, float velocity, StereoView out)
        : out(out),
          count(std::llround(shape.seconds * sampleRate)),
          fadeFrames(std::max(1LL, std::llround(shape.fade * sampleRate))),
          gain(velocity) {}

    long long frames() const { return std::min(count, static_cast<long long>(out.frames)); }

    // Frame `i` of the hit; `i` below frames().
    void put(long long i, float left, float right) {
        const float shape = shaped(i, gain);
        out.left[i] = left * shape;
        out.right[i] = right * shape;
    }

    // `value` through the onset ramp and the closing fade at frame `i` of the hit.
    float shaped(long long i, float value) const {
        float shape = value;
        if (i < onsetFrames) shape *= static_cast<float>(i) / onsetFrames;
        const long long remaining = count - i;
        if (remaining < fadeFrames) {
            // 0.5 - 0.5 cos(pi x), with the cosine from the table.
            const double x = static_cast<double>(remaining) / fadeFrames;
            shape *= 0.5f - 0.5f * sineTurns(0.5 * x + 0.25);
        }
        return shape;
    }

private:
    StereoView out;
    long long count;
    long long fadeFrames;
    float gain;
};

// Six square waves at inharmonic ratios: the metallic core of hats and cymbals. Rendered
// a block at a time, which lets the squares vectorise.
class MetalTone {
public:
    explicit MetalTone(double scale) {
        static constexpr std::array<double, 6> frequencies{205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        for (std::size_t i = 0; i < squares.size(); ++i) {
            squares[i] = Oscillator(Waveform::Square, 0.13 * static_cast<double>(i));
            squares[i].setFrequency(frequencies[i] * scale);
        }
    }

    float next() {
        if (position == blockFrames) {
            block.fill(0.0f);
            std::array<float, blockFrames> wave{};
            for (Oscillator& square : squares) {
                square.render(wave.data(), blockFrames);
                for (int k = 0; k < blockFrames; ++k) block[k] += wave[k] * (1.0f / 6.0f);
            }
            position = 0;
        }
        return block[position++];
    }

private:
    static constexpr int blockFrames = 64;
    std::array<Oscillator, 6> squares;
    std::array<float, blockFrames> block{};
    int position = blockFrames;
};

// exp(-t / tau), advanced one sample at a time (cheaper than calling exp per sample).
class Decay {
public:
    explicit Decay(double tau) : factor(static_cast<float>(std::exp(-1.0 / (tau * sampleRate)))) {}
    float next() {
        const float current = value;
        value *= factor;
        return current;
    }

private:
    float value = 1.0f;
    float factor;
};

// Hats share everything but their decay.
void hat(const DrumHit& hit, double decay, HitWriter& writer) {
    Prng noise(hit.seed);
    MetalTone metal(1.6);
    SvFilter highpass1(FilterMode::Highpass);
    SvFilter highpass2(FilterMode::Highpass);
    highpass1.setup(7000.0, 0.8);
    highpass2.setup(9000.0, 0.6);
    Decay envelope(decay);
    for (long long i = 0; i < writer.frames(); ++i) {
        const float source = 0.6f * metal.next() + 0.5f * noise.bipolar();
        const float x = highpass2.process(highpass1.process(source)) * envelope.next();
        writer.put(i, x, x);
    }
}

void kick(const DrumHit& hit, HitWriter& writer) {
    Prng noise(hit.seed);
    SvFilter clickFilter(FilterMode::Highpass);
    clickFilter.setup(1500.0, 0.7);
    double phase = 0.0;
    const float drive = 1.8f;
    const float norm = 1.0f / saturate(drive);
    // Two pitch drops: a fast one for the attack's snap, a slower one for the boom.
    Decay boomPitch(0.045);
    Decay snapPitch(0.006);
    Decay level(kickBody.decay);
    Decay clickLevel(0.0012);
    for (long long i = 0; i < writer.frames(); ++i) {
        const double frequency = 47.0 + 110.0 * boomPitch.next() + 260.0 * snapPitch.next();
        phase += frequency / sampleRate;
        const float body = sineTurns(phase) * level.next();
        const float click = clickFilter.process(noise.bipolar()) * clickLevel.next() * 0.35f;
        const float x = saturate(drive * (body + click)) * norm;
        writer.put(i, x, x);
    }
}

void snare(const DrumHit& hit, HitWriter& writer) {
    Prng noise(hit.seed);
    SvFilter highpass(FilterMode::Highpass);
    highpass.setup(1400.0, 0.7);
    SvFilter body(FilterMode::Bandpass);
    body.setup(3500.0, 0.8);
    double phase = 0.0;
    Decay pitch(0.015);
    Decay toneLevel(snareParts[0].decay);
    Decay rattleLevel(snareParts[1].decay);
    for (long long i = 0; i < writer.frames(); ++i) {
        phase += (182.0 + 80.0 * pitch.next()) / sampleRate;
        const float tone = sineTurns(phase) * toneLevel.next();
        const float n = noise.bipolar();
        const float rattle = (highpass.process(n) + 0.5f * body.process(n)) * rattleLevel.next();
        // Saturation flattens the noise's random peaks: a denser, louder crack.
        const float x = saturate(1.5f * (snareParts[0].weight * tone + snareParts[1].weight * rattle));
        writer.put(i, x, x);
    }
}

void clap(const DrumHit& hit, HitWriter& writer) {
    Prng noise(hit.seed);
    SvFilter band(FilterMode::Bandpass);
    band.setup(1250.0, 1.4);
    SvFilter air(FilterMode::Highpass);
    air.setup(2500.0, 0.7);
    std::array<Decay, 4> bursts{Decay(clapBurstDecay), Decay(clapBurstDecay), Decay(clapBurstDecay),
                                Decay(clapBurstDecay)};
    Decay room(clapRoom.decay);
    for (long long i = 0; i < writer.frames(); ++i) {
        float envelope = 0.0f;
        for (std::size_t b = 0; b < clapBurstStarts.size(); ++b) {
            if (i >= clapBurstStarts[b]) {
                const float ramp = std::min(1.0f, static_cast<float>(i - clapBurstStarts[b]) / clapRampFrames);
                envelope = std::max(envelope, ramp * bursts[b].next());
            }
        }
        if (i >= clapBurstStarts.back()) envelope = std::max(envelope, clapRoom.weight * room.next());
        const float n = noise.bipolar();
        const float x = saturate(2.0f * (2.2f * band.process(n) + 0.35f * air.process(n)) * envelope);
        writer.put(i, x, x);
    }
}

void crash(const DrumHit& hit, HitWriter& writer) {
    Prng noiseLeft(hit.seed);
    Prng noiseRight(mixSeed(hit.seed, 1));
    MetalTone metal(2.4);
    SvFilter highLeft(FilterMode::Highpass);
    SvFilter highRight(FilterMode::Highpass);
    highLeft.setup(4200.0, 0.7);
    highRight.setup(4200.0, 0.7);
    Decay wash(crashParts[0].decay);
    Decay strike(crashParts[1].decay);
    for (long long i = 0; i < writer.frames(); ++i) {
        const float envelope = crashParts[0].weight * wash.next() + crashParts[1].weight * strike.next();
        const float ring = 0.35f * metal.next();
        const float left = highLeft.process(ring + noiseLeft.bipolar()) * envelope;
        const float right = highRight.process(ring + noiseRight.bipolar()) * envelope;
        writer.put(i, left, right);
    }
}

void impact(const DrumHit& hit, HitWriter& writer) {
    Prng noise(hit.seed);
    SvFilter rumble(FilterMode::Lowpass);
    rumble.setup(180.0, 0.9);
    double phase = 0.0;
    Decay pitch(0.12);
    Decay boomLevel(impactParts[0].decay);
    Decay gritLevel(impactParts[1].decay);
    for (long long i = 0; i < writer.frames(); ++i) {
        phase += (31.0 + 75.0 * pitch.next()) / sampleRate;
        const float boom = sineTurns(phase) * impactParts[0].weight * boomLevel.next();
        const float grit = rumble.process(noise.bipolar()) * impactParts[1].weight * gritLevel.next();
        const float x = saturate(1.4f * (boom + grit));
        writer.put(i, x, x);
    }
}

void sweep(const DrumHit& hit, HitWriter& writer) {
    const double length = std::max(hit.length, 0.05);
    Prng noiseLeft(hit.seed);
    Prng noiseRight(mixSeed(hit.seed, 1));
    SvFilter bandLeft(FilterMode::Bandpass);
    SvFilter bandRight(FilterMode::Bandpass);
    const long long riseFrames = std::llround(length * sampleRate);
    float level = 0.0f;
    for (long long i = 0; i < writer.frames(); ++i) {
        if (i % 32 == 0) {
            const double progress = std::min(1.0, static_cast<double>(i) / riseFrames);
            const double cutoff = 250.0 * std::pow(36.0, std::pow(progress, 1.5));
            bandLeft.setup(cutoff, 2.2);
            bandRight.setup(cutoff * 1.06, 2.2);
            level = static_cast<float>(progress * progress);
        }
        const float left = bandLeft.process(noiseLeft.bipolar()) * level * 0.6f;
        const float right = bandRight.process(noiseRight.bipolar()) * level * 0.6f;
        writer.put(i, left, right);
    }
}

// The level of parts falling from their weights, relative to their sum at the hit.
float partsLevel(std::initializer_list<Part> parts, double seconds) {
    double level = 0.0;
    double sum = 0.0;
    for (const Part& part : parts) {
        level += part.weight * std::exp(-seconds / part.decay);
        sum += part.weight;
    }
    return static_cast<float>(level / sum);
}

// The sound's own level `frame` frames into the hit, 1 at its loudest.
float soundLevel(Drum drum, const DrumHit& hit, long long frame) {
    const double seconds = static_cast<double>(frame) / sampleRate;
    switch (drum) {
        case Drum::Kick:
            return partsLevel({kickBody}, seconds);
        case Drum::Snare:
            return partsLevel({snareParts[0], snareParts[1]}, seconds);
        case Drum::Clap: {
            double level = 0.0;
            for (const long long start : clapBurstStarts) {
                if (frame < start) continue;
                const double ramp = std::min(1.0, static_cast<double>(frame - start) / clapRampFrames);
                level = std::max(level, ramp * std::exp(-static_cast<double>(frame - start) / sampleRate / clapBurstDecay));
            }
            if (frame >= clapBurstStarts.back()) {
                const double room = static_cast<double>(frame - clapBurstStarts.back()) / sampleRate;
                level = std::max(level, clapRoom.weight * std::exp(-room / clapRoom.decay));
            }
            return static_cast<float>(level);
        }
        case Drum::ClosedHat:
            return partsLevel({{closedHatDecay, 1.0f}}, seconds);
        case Drum::OpenHat:
            return partsLevel({{openHatDecay, 1.0f}}, seconds);
        case Drum::Crash:
            return partsLevel({crashParts[0], crashParts[1]}, seconds);
        case Drum::Impact:
            return partsLevel({impactParts[0], impactParts[1]}, seconds);
        case Drum::Sweep:
            break;
    }
    const double progress = std::min(1.0, seconds / std::max(hit.length, 0.05));
    return static_cast<float>(progress * progress);
}

}  // namespace

float drumLevel(Drum drum, const DrumHit& hit, std::size_t frame) {
    const HitShape shape = shapeOf(drum, hit);
    // A writer into nothing: only its shape is asked for.
    const HitWriter writer(shape, hit.velocity, StereoView{nullptr, nullptr, 0});
    if (frame >= drumFrames(drum, hit)) return 0.0f;
    const auto i = static_cast<long long>(frame);
    return writer.shaped(i, hit.velocity * soundLevel(drum, hit, i));
}

std::size_t drumFrames(Drum drum, const DrumHit& hit) {
    return static_cast<std::size_t>(std::llround(shapeOf(drum, hit).seconds * sampleRate));
}

std::size_t renderDrum(Drum drum, const DrumHit& hit, StereoView out) {
    HitWriter writer(shapeOf(drum, hit), hit.velocity, out);
    switch (drum) {
        case Drum::Kick:
            kick(hit, writer);
            break;
        case Drum::Snare:
            snare(hit, writer);
            break;
        case Drum::Clap:
            clap(hit, writer);
            break;
        case Drum::ClosedHat:
            hat(hit, closedHatDecay, writer);
            break;
        case Drum::OpenHat:
            hat(hit, openHatDecay, writer);
            break;
        case Drum::Crash:
            crash(hit, writer);
            break;
        case Drum::Impact:
            impact(hit, writer);
            break;
        case Drum::Sweep:
            sweep(hit, writer);
            break;
    }
    return static_cast<std::size_t>(writer.frames());
}

}  // namespace synth
