#pragma once
// The soundtrack a capture lays under its pictures, read with the programs' own decoder and
// resampler (audio/sounddecoder.h, audio/resampler.h), so a capture takes every format the
// show plays.

#include <string>
#include <vector>

namespace capture {

// Stereo sound at one rate, planar floats.
struct Soundtrack {
    int rate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// Reads the whole sound file at `path` as stereo (a mono file on both sides) at a rate the
// AAC encoder takes: the file's own when it can, 48 kHz otherwise (resampled). False with
// `error` set (the decoder's reason, naming the file) when the file is missing, does not
// decode or holds no sound.
bool readSoundtrack(const std::string& path, Soundtrack& sound, std::string& error);

}  // namespace capture
