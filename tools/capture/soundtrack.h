#pragma once
// The soundtrack a capture lays under its pictures, read with the video libraries (which
// read any WAV flavour and convert rates and layouts).

#include <string>
#include <vector>

namespace capture {

// Stereo sound at one rate, planar floats.
struct Soundtrack {
    int rate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// Reads the whole WAV at `path` as stereo (a mono file on both sides) at a rate the AAC
// encoder takes: the file's own when it can, 48 kHz otherwise. False with `error` set
// when the file is missing, unreadable or holds no sound.
bool readSoundtrack(const std::string& path, Soundtrack& sound, std::string& error);

}  // namespace capture
