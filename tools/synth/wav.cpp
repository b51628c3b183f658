/*
 * Builds a WAV file image in memory from float stereo audio, and separately writes byte vectors to
 * disk. The header is appended field by field through helpers that emit the low byte first,
 * whatever the host's byte order. The samples then go through a raw pointer into space already
 * resized for them.
 */
#include "synth/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "synth/timing.h"

namespace synth {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xffff));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The array size admits only four-character literals, hence the space in "fmt "; the terminating
// zero is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::int16_t toPcm16(float sample) {
    // Halves round upward; -1.0 gives -32767, so only samples below -1 reach -32768. Clamping must
    // precede the cast, which is undefined for out-of-range values.
    const double scaled = std::floor(static_cast<double>(sample) * 32767.0 + 0.5);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

std::vector<std::uint8_t> encodeWav(const StereoBuffer& audio) {
    constexpr std::uint16_t channels = 2;
    constexpr std::uint16_t bitsPerSample = 16;
    constexpr std::uint16_t blockAlign = channels * bitsPerSample / 8;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(audio.frames() * blockAlign);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: the 44-byte header less its first 8 bytes, plus the samples.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, sampleRate);
    put32(out, sampleRate * blockAlign);
    put16(out, blockAlign);
    put16(out, bitsPerSample);
    putTag(out, "data");
    put32(out, dataBytes);
    out.resize(out.size() + dataBytes);
    // Taken after the resize, since growing the vector could move its storage.
    std::uint8_t* sample = out.data() + out.size() - dataBytes;
    for (std::size_t f = 0; f < audio.frames(); ++f) {
        for (const float value : {audio.left[f], audio.right[f]}) {
            // Unsigned, so the shift below yields plain bytes: -2 becomes 0xfffe, stored as fe ff.
            const auto bits = static_cast<std::uint16_t>(toPcm16(value));
            *sample++ = static_cast<std::uint8_t>(bits & 0xff);
            *sample++ = static_cast<std::uint8_t>(bits >> 8);
        }
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here lets a failed write of buffered bytes show in the result.
    return static_cast<bool>(file.flush());
}

}  // namespace synth
