/*
 * Builds WAV files in memory, byte by byte, and checks what the parser makes of them. The helpers
 * nest: fmtBody or extensibleBody lays out the format fields, chunk wraps a body with its id and
 * size, and riff puts the file header in front. Valid and broken files come from the same helpers,
 * so a refusal case can differ from a good file in a single field. Only the last test goes through
 * the disk.
 */
#include "platform/wavfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tempdir.h"

namespace {

std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
// Low half first: 0x00020000 becomes the bytes 00 00 02 00.
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// UINT32_MAX stands for "use the real size". An odd body then gets a padding byte that the size
// leaves out: "abc" is written as size 3 followed by four bytes. An explicit size is written as
// given, without padding, so that a chunk can lie about its length.
std::string chunk(const std::string& id, const std::string& body, uint32_t claimedSize = UINT32_MAX) {
    const uint32_t size = claimedSize == UINT32_MAX ? static_cast<uint32_t>(body.size()) : claimedSize;
    std::string c = id + le32(size) + body;
    if (body.size() % 2 == 1 && claimedSize == UINT32_MAX) c += '\0';
    return c;
}

std::string fmtBody(uint16_t tag, int channels, int rate, int bits) {
    // Bytes per frame: 2 channels of 16 bits give 4, hence 176400 bytes a second at 44100. The
    // division truncates, so 12-bit mono yields 1 and 4-bit mono 0.
    const int block = channels * bits / 8;
    return le16(tag) + le16(static_cast<uint32_t>(channels)) + le32(static_cast<uint32_t>(rate)) +
           le32(static_cast<uint32_t>(rate * block)) + le16(static_cast<uint32_t>(block)) +
           le16(static_cast<uint32_t>(bits));
}

// The extensible form: cbSize 22, valid bits, channel mask, then the sub-format GUID whose
// first two bytes name the encoding.
std::string extensibleBody(uint16_t subFormat, int channels, int rate, int bits) {
    // The last 14 bytes of the GUID are filler, not the standard tail, so the extensible cases
    // pass only if the parser goes by the first two bytes.
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(static_cast<uint32_t>(bits)) + le32(3) +
           le16(subFormat) + std::string(14, '\x01');
}

std::string riff(const std::string& chunks) {
    // The RIFF size counts the four bytes of "WAVE" and the chunks, but not the eight bytes before
    // them.
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        char b[4];
        // Copies the float in the host's byte order, which matches the file format only on a
        // little-endian machine.
        std::memcpy(b, &v, 4);
        out.append(b, 4);
    }
    return out;
}

TEST(ParseWav, DecodesEveryAcceptedEncodingTo16Bits) {
    struct Case {
        const char* name;
        std::string file;
        int channels;
        int rate;
        // Interleaved: the samples of one frame stand side by side, so {5, 6} in stereo is a
        // single frame.
        std::vector<int16_t> samples;
    };
    // 8-bit samples are centred on 0x80 and scaled by 256: 0xFF gives 127 * 256 = 32512. Wider PCM
    // drops its low bits: the 24-bit 0x000100 becomes 1. Floats are clamped to -1..1, scaled by
    // 32767 and rounded, so 0.5 (16383.5) gives 16384 and -1.0 gives -32767, not -32768. In the
    // last case 6 of the claimed 4000 bytes exist; a stereo frame takes 4, so the third sample is
    // dropped.
    const Case cases[] = {
        {"16-bit stereo",
         riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) +
              chunk("data", le16(1) + le16(0xFFFF) + le16(0x7FFF) + le16(0x8000))),
         2,
         44100,
         {1, -1, 32767, -32768}},
        {"8-bit unsigned mono",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", std::string("\x00\x80\xff\x81", 4))),
         1,
         8000,
         {-32768, 0, 32512, 256}},
        {"24-bit keeps the top 16 bits",
         riff(chunk("fmt ", fmtBody(1, 1, 48000, 24)) +
              chunk("data", std::string("\xff\xff\x7f\x00\x00\x80\x00\x01\x00", 9))),
         1,
         48000,
         {32767, -32768, 1}},
        {"32-bit PCM keeps the top 16 bits",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 32)) +
              chunk("data", le32(0x7FFFFFFF) + le32(0x80000000) + le32(0x00020000))),
         1,
         22050,
         {32767, -32768, 2}},
        {"32-bit float, clamped, NaN silent",
         riff(chunk("fmt ", fmtBody(3, 1, 44100, 32)) +
              chunk("data", floats({1.0f, -1.0f, 0.5f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}))),
         1,
         44100,
         {32767, -32767, 16384, 32767, -32767, 0, 0}},
        {"extensible PCM",
         riff(chunk("fmt ", extensibleBody(1, 2, 44100, 16)) + chunk("data", le16(5) + le16(6))),
         2,
         44100,
         {5, 6}},
        {"extensible float",
         riff(chunk("fmt ", extensibleBody(3, 1, 44100, 32)) + chunk("data", floats({-0.5f}))),
         1,
         44100,
         {-16384}},
        {"other chunks first, odd sizes padded",
         riff(chunk("LIST", "abc") + chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("junk", "x") +
              chunk("data", le16(7))),
         1,
         44100,
         {7}},
        {"data claims more than the file holds",
         riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", le16(1) + le16(2) + le16(3), 4000)),
         2,
         44100,
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavData wav;
        ASSERT_TRUE(parseWav(c.file, wav));
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.samples, c.samples);
    }
}

TEST(ParseWav, RefusesWhatIsNoUsableWav) {
    // 48 bytes in all. The "header only" case keeps 30, which ends 10 bytes into the 16-byte
    // format body.
    const std::string good = riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", le16(1) + le16(2)));
    // Chunk order matters: data ahead of its format is refused even though both chunks are sound.
    // "no complete frame" holds 2 bytes where a stereo frame needs 4, so a file that would decode
    // to no samples counts as a failure, as does empty data.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "not a wave file\n"},
        {"header only", good.substr(0, 30)},
        {"not WAVE", "RIFF" + le32(4) + "AVI "},
        {"no data chunk", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)))},
        {"data before fmt", riff(chunk("data", le16(1) + le16(2)) + chunk("fmt ", fmtBody(1, 2, 44100, 16)))},
        {"short fmt", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16).substr(0, 12)) + chunk("data", le16(1) + le16(2)))},
        {"ADPCM", riff(chunk("fmt ", fmtBody(2, 1, 44100, 4)) + chunk("data", "ab"))},
        {"12-bit PCM", riff(chunk("fmt ", fmtBody(1, 1, 44100, 12)) + chunk("data", "ab"))},
        {"64-bit float", riff(chunk("fmt ", fmtBody(3, 1, 44100, 64)) + chunk("data", std::string(8, '\0')))},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 44100, 16)) + chunk("data", le16(1)))},
        {"rate 0", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", le16(1)))},
        {"no complete frame", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", le16(1)))},
        {"empty data", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", ""))},
    };
    for (const auto& [name, file] : cases) {
        WavData wav;
        EXPECT_FALSE(parseWav(file, wav)) << name;
    }
}

TEST(LoadWavFile, ReadsAFileAndFailsOnAMissingOne) {
    TempDir dir;
    dir.write("a.wav", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", le16(9) + le16(10))));
    WavData wav;
    ASSERT_TRUE(loadWavFile((dir.path() / "a.wav").string(), wav));
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{9, 10}));
    // Reuses the filled struct and checks only the return value, so what a failed load leaves in
    // it is not pinned down here.
    EXPECT_FALSE(loadWavFile((dir.path() / "absent.wav").string(), wav));
}

}  // namespace
