/*
 * Turns WAV bytes into interleaved 16-bit samples. loadWavFile reads the whole file and hands it
 * to parseWav, which walks the chunks, remembers the encoding given by "fmt " and, at the first
 * "data" chunk, converts every sample through toInt16 and stops. The format has to come before the
 * data, since the sample size is needed to split it.
 */
#include "platform/wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatFloat = 3;
constexpr uint16_t formatExtensible = 0xFFFE;

// Little-endian; the caller ensures that four bytes exist at `at`. Going through uint8_t keeps a
// byte of 0x80 or more from being sign-extended over the higher bits.
uint32_t read32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t read16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// One sample at `p` in the given encoding, as a signed 16-bit value.
int16_t toInt16(const uint8_t* p, bool isFloat, int bits) {
    if (isFloat) {
        float value;
        std::memcpy(&value, p, sizeof value);
        // A NaN would pass through clamp and leave lround without a meaningful result, so
        // non-finite samples become silence.
        if (!std::isfinite(value)) return 0;
        // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767, and 0.5
        // gives 16383.5, rounded to 16384.
        return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
        case 8:
            // Unsigned with its middle at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
            // 32512.
            return static_cast<int16_t>((p[0] - 128) * 256);
        case 16:
            return static_cast<int16_t>(p[0] | p[1] << 8);
        case 24:
            // Keeps the two most significant bytes; the lowest is dropped without rounding.
            return static_cast<int16_t>(p[1] | p[2] << 8);
        default:  // 32
            return static_cast<int16_t>(p[2] | p[3] << 8);
    }
}

}  // namespace

bool parseWav(const std::string& bytes, WavData& out) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    bool haveFormat = false;
    uint16_t tag = 0;
    int bits = 0;
    out = WavData{};
    size_t at = 12;
    // A full 8-byte chunk header must remain, which also keeps the subtraction for `available`
    // from wrapping.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = read32(bytes, at + 4);
        const size_t body = at + 8;
        const size_t available = std::min(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16) return false;
            tag = read16(bytes, body);
            out.channels = read16(bytes, body + 2);
            out.rate = static_cast<int>(read32(bytes, body + 4));
            bits = read16(bytes, body + 14);
            // The extensible form names the real encoding in the first two bytes of its
            // sub-format GUID.
            if (tag == formatExtensible) {
                // The sub-format starts at offset 24 and two bytes of it are read, hence 26.
                if (available < 26) return false;
                tag = read16(bytes, body + 24);
            }
            haveFormat = true;
        } else if (id == "data") {
            // Zero channels would make the frame size zero and the division below invalid. A
            // stored rate of 2^31 or more has turned negative in the int and is refused too.
            if (!haveFormat || out.channels <= 0 || out.rate <= 0) return false;
            const bool isFloat = tag == formatFloat && bits == 32;
            const bool isPcm = tag == formatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (!isFloat && !isPcm) return false;
            const size_t sampleBytes = static_cast<size_t>(bits / 8);
            const size_t frameBytes = sampleBytes * static_cast<size_t>(out.channels);
            // Rounds down to whole frames: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2
            // frames.
            const size_t frames = available / frameBytes;
            if (frames == 0) return false;
            out.samples.resize(frames * static_cast<size_t>(out.channels));
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data() + body);
            for (size_t i = 0; i < out.samples.size(); ++i) {
                out.samples[i] = toInt16(data + i * sampleBytes, isFloat, bits);
            }
            return true;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return false;
}

bool loadWavFile(const std::string& path, WavData& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parseWav(bytes, out);
}
