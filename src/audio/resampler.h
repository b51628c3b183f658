#pragma once
// Fitting a sound to an output that plays another rate or channel count: resampling with
// libsamplerate's band-limited sinc converter, and mono made stereo or stereo mono.
//
// Two of libsamplerate's band-limited sinc converters serve (ResampleQuality):
//  - Fine, its medium-quality sinc (SRC_SINC_MEDIUM_QUALITY): 90 % of the band kept, at
//    about a third of the cost of its best one (on the development machine some 0.5 s for
//    80 s of stereo against 1.7 s). What the show plays.
//  - Draft, its fastest sinc (SRC_SINC_FASTEST): 80 % of the band kept (all but the top
//    of the highest octave), at under half the cost of Fine (some 0.2 s for the same). For
//    the editor to play a new mix at once while the Fine version is made.
// Either way the output is aligned with the input (its first sample is the input's time
// 0) and holds round(frames * ratio) frames, so a time in seconds names the same music
// before and after, and a Draft and a Fine resampling of one sound can take each other's
// place while it plays.
//
// Failures are values (SoundResult); nothing throws or prints. Thread-safe: every call
// works on its own converter.

#include "audio/decodedsound.h"
#include "audio/soundresult.h"

// What an output plays: frames per second and samples per frame (1 or 2).
struct SoundFormat {
    int rate = 0;
    int channels = 0;

    bool operator==(const SoundFormat&) const = default;
};

inline SoundFormat formatOf(const DecodedSound& sound) { return {sound.rate, sound.channels}; }

// How closely a resampling keeps the band (see above).
enum class ResampleQuality { Fine, Draft };

// `sound` at `rate` frames per second, by the converter `quality` names; the sound itself
// (moved through) when it has that rate already. Fails, saying so, when the ratio is beyond what the converter does
// (256 either way) or the converter cannot be made.
SoundResult resample(DecodedSound sound, int rate, ResampleQuality quality = ResampleQuality::Fine);

// `sound` with `channels` samples per frame (1 or 2): a mono sound's samples on both sides,
// a stereo sound's two sides averaged; the sound itself when it has them already.
DecodedSound withChannels(DecodedSound sound, int channels);

// `sound` in `format`: its channels matched (withChannels), then resampled.
SoundResult convertSound(DecodedSound sound, SoundFormat format, ResampleQuality quality = ResampleQuality::Fine);
