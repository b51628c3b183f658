#pragma once
// Pitched voices: a patch describes an instrument sound, `renderVoice` plays one note of
// it. Every voice runs through its amplitude envelope, so it starts and ends at silence.

#include <cstddef>
#include <cstdint>

#include "synth/audiobuffer.h"
#include "synth/curve.h"
#include "synth/envelope.h"
#include "synth/filter.h"
#include "synth/oscillator.h"

namespace synth {

struct Patch {
    // Subtractive part: `unison` copies of `wave`, detuned across `detuneCents` (from the
    // lowest to the highest copy) and spread across the stereo field by `width` (0 mono,
    // 1 outermost copies hard left and right).
    Waveform wave = Waveform::Saw;
    int unison = 1;
    float detuneCents = 0.0f;
    float width = 0.0f;
    float waveLevel = 1.0f;
    // A sine one octave below the note, for weight in the bass.
    float subLevel = 0.0f;
    // Two-operator FM: a sine carrier at the note, modulated by a sine at `fmRatio` times
    // the note; the modulation index starts at `fmIndex` and decays by 60 dB over `fmDecay`
    // seconds, which gives the bright strike and mellow tail of a bell or electric piano.
    float fmLevel = 0.0f;
    float fmRatio = 1.0f;
    float fmIndex = 0.0f;
    float fmDecay = 1.0f;

    FilterMode filter = FilterMode::Lowpass;
    float cutoff = 18000.0f;   // Hz
    float resonance = 0.707f;  // filter Q
    // How far the cutoff follows the note, 1 = one octave per octave from A4.
    float keyTrack = 0.0f;
    // The filter envelope moves the cutoff up by this many octaves at its peak.
    float envOctaves = 0.0f;
    AdsrShape filterEnv{0.001f, 0.3f, 0.0f, 0.3f};
    AdsrShape ampEnv{};

    // Soft saturation after the filter, 0 = clean; higher values round the peaks
    // off earlier, thicken the sound and keep its level steadier.
    float drive = 0.0f;

    float vibratoHz = 0.0f;
    float vibratoCents = 0.0f;
    float vibratoDelay = 0.0f;  // seconds before the vibrato fades in

    // Peak output level of one note at velocity 1, before the mixer.
    float gain = 1.0f;
};

struct VoiceNote {
    double time;     // show seconds of the note-on
    double length;   // gate length in seconds
    int pitch;       // MIDI note number, 69 = A4 = 440 Hz
    float velocity;  // 0..1, scales level and, a little, brightness
};

// How many frames a note with a gate of `gateSeconds` can last at most: the gate, then
// the release down to silence.
std::size_t voiceFrames(const Patch& patch, double gateSeconds);

// The frame after the note-on at which a gate of `gateSeconds` closes: the amplitude
// envelope (Patch::ampEnv, scaled by the note's velocity and the patch's gain) gets its
// note-off there.
long long gateFrames(double gateSeconds);

// Renders one note of `patch` into `out`, whose frame 0 is the note-on (at show time
// `note.time`, where `brightness` is read: the automation of the filter, in octaves).
// `seed` fixes the oscillator start phases. Overwrites the frames from 0 to the end of the
// note, at most all of `out`, and returns how many that was.
std::size_t renderVoice(const Patch& patch, const VoiceNote& note, const Curve& brightness, std::uint64_t seed,
                        StereoView out);

// The frequency in Hz of a MIDI note number.
double noteFrequency(double pitch);

}  // namespace synth
