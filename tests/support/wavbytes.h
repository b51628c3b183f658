#pragma once
// WAV files written byte by byte, for the suites' sound fixtures: little-endian fields, RIFF
// chunks, the body of a "fmt " chunk, and whole 16-bit files; and the raw 16-bit samples an
// audio device wrote (SDL's disk driver). Header-only.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wavbytes {

inline std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A RIFF chunk; `claimedSize` (when given) is written in place of the body's size, and an
// odd body is padded as RIFF requires only when the size is the body's own.
inline std::string chunk(const std::string& id, const std::string& body, uint32_t claimedSize = UINT32_MAX) {
    const uint32_t size = claimedSize == UINT32_MAX ? static_cast<uint32_t>(body.size()) : claimedSize;
    std::string c = id + le32(size) + body;
    if (body.size() % 2 == 1 && claimedSize == UINT32_MAX) c += '\0';
    return c;
}

// The body of a "fmt " chunk: format tag (1 PCM, 3 IEEE float), channels, rate, bits.
inline std::string fmtBody(uint16_t tag, int channels, int rate, int bits) {
    const int block = channels * bits / 8;
    return le16(tag) + le16(static_cast<uint32_t>(channels)) + le32(static_cast<uint32_t>(rate)) +
           le32(static_cast<uint32_t>(rate * block)) + le16(static_cast<uint32_t>(block)) +
           le16(static_cast<uint32_t>(bits));
}

inline std::string riff(const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// A whole 16-bit PCM file of `samples` (interleaved, `channels` a frame) at `rate`.
inline std::string pcm16(const std::vector<int16_t>& samples, int channels, int rate) {
    std::string data;
    for (int16_t s : samples) data += le16(static_cast<uint16_t>(s));
    return riff(chunk("fmt ", fmtBody(1, channels, rate, 16)) + chunk("data", data));
}

// The little-endian 16-bit samples of the raw file at `path` (as SDL's disk driver writes
// what its device plays); none when there is no file.
inline std::vector<int16_t> rawPcm16(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(raw.size() / 2);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] =
            static_cast<int16_t>(static_cast<uint8_t>(raw[2 * k]) | (static_cast<uint8_t>(raw[2 * k + 1]) << 8));
    return samples;
}

}  // namespace wavbytes
