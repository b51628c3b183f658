#pragma once
// A piece of music in memory, as decoded from a sound file: what the player, the capture
// tool and the editor's analysis of the music all work on. Platform-free and GL-free.

#include <cstdint>
#include <vector>

struct DecodedSound {
    // Frames per second.
    int rate = 0;
    // Samples per frame (1 or 2).
    int channels = 0;
    // Interleaved, `channels` samples per frame, nominally within [-1, 1].
    std::vector<float> samples;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};
