#pragma once
// The music as one channel: every reading of it (waveform, spectrum, onsets, tempo) looks at
// the mean of its channels, so a sound panned hard to one side still shows, at half its
// level. GL-free.

#include <algorithm>
#include <cstdint>

#include "audio/decodedsound.h"

namespace musicanalysis {

// Frames `first` .. first + count - 1 of `sound` mixed to mono into `out` (count values);
// frames before the music's start or past its end are silence.
inline void mixMono(const DecodedSound& sound, int64_t first, int count, float* out) {
    const int64_t frames = sound.frames();
    const int channels = sound.channels;
    const float scale = channels > 0 ? 1.0f / static_cast<float>(channels) : 0.0f;
    for (int i = 0; i < count; ++i) {
        const int64_t frame = first + i;
        if (frame < 0 || frame >= frames) {
            out[i] = 0.0f;
            continue;
        }
        const float* samples = sound.samples.data() + frame * channels;
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += samples[c];
        out[i] = sum * scale;
    }
}

}  // namespace musicanalysis
