#pragma once
// The RIFF/WAVE container for the rendered master: 16-bit PCM, two channels, 44.1 kHz.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/audiobuffer.h"

namespace synth {

// A sample in -1..1 as a signed 16-bit value: scaled by 32767, rounded to nearest,
// clamped at the limits.
std::int16_t toPcm16(float sample);

// The complete file: a 44-byte header (RIFF, "fmt " and "data" chunks), then the
// interleaved left/right samples, little-endian.
std::vector<std::uint8_t> encodeWav(const StereoBuffer& audio);

// Writes `bytes` to `path`; false (with nothing promised about the file) on failure.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace synth
