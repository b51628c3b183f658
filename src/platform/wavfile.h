#pragma once
// Reading a WAV file into memory as interleaved signed 16-bit samples, for an audio
// device that is fed by the program (the Windows soundtrack stream; SDL reads files
// itself). Pure file and byte work, no device.
//
// Accepted: RIFF/WAVE with a "fmt " chunk of PCM at 8 (unsigned), 16, 24 or 32 bits, or
// IEEE float at 32 bits, plain or in the extensible form, any channel count and rate;
// chunks in any order, odd-sized chunks padded as RIFF requires. A "data" chunk that
// claims more bytes than the file holds is read as far as it goes (whole frames only).

#include <cstdint>
#include <string>
#include <vector>

struct WavData {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved, channels per frame
};

// Parses the bytes of a whole WAV file. False, with `out` unspecified, when they are not a
// WAV file of an accepted format or hold no complete frame.
bool parseWav(const std::string& bytes, WavData& out);

// Reads and parses the file at the native path `path`. False when it cannot be read or
// parseWav fails.
bool loadWavFile(const std::string& path, WavData& out);
