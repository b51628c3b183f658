#include "synth/instruments.h"

#include <array>

namespace synth {

namespace {

Patch bass() {
    // Two slightly detuned saws over a sine sub, plucked by a fast filter envelope.
    Patch p;
    p.wave = Waveform::Saw;
    p.unison = 2;
    p.detuneCents = 8.0f;
    p.subLevel = 0.7f;
    p.cutoff = 260.0f;
    p.resonance = 1.2f;
    p.keyTrack = 0.5f;
    p.envOctaves = 3.0f;
    p.filterEnv = {0.001f, 0.18f, 0.0f, 0.1f};
    p.ampEnv = {0.002f, 0.3f, 0.7f, 0.04f};
    p.drive = 2.0f;
    p.gain = 1.0f;
    return p;
}

Patch sub() {
    Patch p;
    p.wave = Waveform::Sine;
    p.ampEnv = {0.02f, 0.5f, 0.9f, 0.25f};
    p.gain = 0.8f;
    return p;
}

Patch pad() {
    // A wide stack of five saws, slowly opening.
    Patch p;
    p.wave = Waveform::Saw;
    p.unison = 5;
    p.detuneCents = 22.0f;
    p.width = 0.9f;
    p.cutoff = 900.0f;
    p.resonance = 0.8f;
    p.keyTrack = 0.3f;
    p.envOctaves = 0.8f;
    p.filterEnv = {1.2f, 2.0f, 0.4f, 1.5f};
    p.ampEnv = {0.8f, 1.5f, 0.85f, 0.9f};
    p.gain = 0.32f;
    return p;
}

Patch glass() {
    // Hollow squares with a soft FM shimmer: the colour of the second half.
    Patch p;
    p.wave = Waveform::Square;
    p.unison = 3;
    p.detuneCents = 12.0f;
    p.width = 0.7f;
    p.waveLevel = 0.7f;
    p.fmLevel = 0.3f;
    p.fmRatio = 2.0f;
    p.fmIndex = 1.0f;
    p.fmDecay = 3.0f;
    p.cutoff = 1800.0f;
    p.ampEnv = {1.2f, 2.0f, 0.8f, 1.2f};
    p.gain = 0.3f;
    return p;
}

Patch stab() {
    Patch p;
    p.wave = Waveform::Saw;
    p.unison = 4;
    p.detuneCents = 18.0f;
    p.width = 0.7f;
    p.cutoff = 1200.0f;
    p.envOctaves = 2.5f;
    p.filterEnv = {0.001f, 0.22f, 0.0f, 0.2f};
    p.ampEnv = {0.003f, 0.35f, 0.0f, 0.15f};
    p.gain = 0.4f;
    return p;
}

Patch arp() {
    // A resonant square pluck; the delay turns it into a cascade.
    Patch p;
    p.wave = Waveform::Square;
    p.unison = 2;
    p.detuneCents = 10.0f;
    p.width = 0.5f;
    p.cutoff = 900.0f;
    p.resonance = 1.6f;
    p.envOctaves = 2.8f;
    p.filterEnv = {0.001f, 0.12f, 0.0f, 0.1f};
    p.ampEnv = {0.002f, 0.22f, 0.25f, 0.12f};
    p.gain = 0.45f;
    return p;
}

Patch lead() {
    Patch p;
    p.wave = Waveform::Saw;
    p.unison = 3;
    p.detuneCents = 14.0f;
    p.width = 0.35f;
    p.cutoff = 2600.0f;
    p.resonance = 1.0f;
    p.keyTrack = 0.4f;
    p.envOctaves = 1.2f;
    p.filterEnv = {0.005f, 0.4f, 0.3f, 0.3f};
    p.ampEnv = {0.008f, 0.4f, 0.8f, 0.22f};
    p.vibratoHz = 5.5f;
    p.vibratoCents = 18.0f;
    p.vibratoDelay = 0.25f;
    p.drive = 1.5f;
    p.gain = 0.55f;
    return p;
}

Patch bell() {
    // Pure FM: a bright strike that mellows into a sine. A whole-number ratio keeps the
    // partials harmonic, so the bells sit in the chords instead of clanging against them.
    Patch p;
    p.waveLevel = 0.0f;
    p.fmLevel = 1.0f;
    p.fmRatio = 3.0f;
    p.fmIndex = 3.5f;
    p.fmDecay = 0.9f;
    p.cutoff = 9000.0f;
    p.ampEnv = {0.001f, 1.8f, 0.0f, 0.8f};
    p.gain = 0.5f;
    return p;
}

Patch silent() {
    Patch p;
    p.waveLevel = 0.0f;
    p.gain = 0.0f;
    return p;
}

const std::array<Patch, laneCount> lanePatches = [] {
    std::array<Patch, laneCount> patches;
    patches.fill(silent());
    patches[index(Lane::Bass)] = bass();
    patches[index(Lane::Sub)] = sub();
    patches[index(Lane::Pad)] = pad();
    patches[index(Lane::Glass)] = glass();
    patches[index(Lane::Stab)] = stab();
    patches[index(Lane::Arp)] = arp();
    patches[index(Lane::Lead)] = lead();
    patches[index(Lane::Bell)] = bell();
    return patches;
}();

}  // namespace

const Patch& patchFor(Lane lane) { return lanePatches[index(lane)]; }

std::optional<Drum> drumOf(Lane lane) {
    switch (lane) {
        case Lane::Kick:
            return Drum::Kick;
        case Lane::Clap:
            return Drum::Clap;
        case Lane::Snare:
            return Drum::Snare;
        case Lane::Hat:
            return Drum::ClosedHat;
        case Lane::OpenHat:
            return Drum::OpenHat;
        case Lane::Crash:
            return Drum::Crash;
        case Lane::Impact:
            return Drum::Impact;
        case Lane::Sweep:
            return Drum::Sweep;
        default:
            return std::nullopt;
    }
}

}  // namespace synth
