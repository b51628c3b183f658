/*
 * Checks the conversion of float samples to 16-bit PCM, the exact byte layout encodeWav produces,
 * and writing bytes to disk. The small readers below pick little-endian numbers and four-letter
 * tags out of the encoded bytes by offset, independently of the encoder.
 */
#include "synth/wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "synth/timing.h"
#include "tempdir.h"

using namespace synth;

namespace {

// The top byte is widened to unsigned before its shift: as a promoted int, a value of 128 or more
// would reach the sign bit. No bounds are checked, so callers must know that four bytes follow
// `at`.
std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::string tag(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
}

struct PcmCase {
    float sample;
    std::int16_t expected;
};

// Shown in test names and messages.
void PrintTo(const PcmCase& c, std::ostream* os) { *os << c.sample; }

class Pcm16 : public ::testing::TestWithParam<PcmCase> {};

}  // namespace

// The scale is 32767, so -1.0 gives -32767 and only input beyond full scale reaches -32768. Halves
// round upwards: 0.5 is 16383.5 and becomes 16384, while -0.5 is -16383.5 and becomes -16383.
TEST_P(Pcm16, RoundsToNearestAndClampsAtTheLimits) {
    EXPECT_EQ(toPcm16(GetParam().sample), GetParam().expected) << GetParam().sample;
}

INSTANTIATE_TEST_SUITE_P(Values, Pcm16,
                         ::testing::Values(PcmCase{0.0f, 0}, PcmCase{1.0f, 32767}, PcmCase{-1.0f, -32767},
                                           PcmCase{2.0f, 32767}, PcmCase{-2.0f, -32768}, PcmCase{0.5f, 16384},
                                           PcmCase{-0.5f, -16383}, PcmCase{1.0f / 32767.0f, 1},
                                           PcmCase{0.4f / 32767.0f, 0}, PcmCase{-0.6f / 32767.0f, -1}));

TEST(Wav, WritesACanonicalSixteenBitStereoHeaderAndInterleavedSamples) {
    StereoBuffer audio(3);
    audio.left = {0.0f, 1.0f, -1.0f};
    audio.right = {0.5f, -0.25f, 0.0f};
    const std::vector<std::uint8_t> bytes = encodeWav(audio);
    // 44 header bytes plus 3 frames of 4 bytes make 56. This has to be an ASSERT, as the reads
    // below index without checks.
    ASSERT_EQ(bytes.size(), 44u + 3 * 4);
    EXPECT_EQ(tag(bytes, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 56 - 8 = 48.
    EXPECT_EQ(read32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(tag(bytes, 8), "WAVE");
    EXPECT_EQ(tag(bytes, 12), "fmt ");
    EXPECT_EQ(read32(bytes, 16), 16u);
    EXPECT_EQ(read16(bytes, 20), 1u);       // PCM
    EXPECT_EQ(read16(bytes, 22), 2u);       // channels
    EXPECT_EQ(read32(bytes, 24), 44100u);   // frames per second
    EXPECT_EQ(read32(bytes, 28), 176400u);  // bytes per second
    EXPECT_EQ(read16(bytes, 32), 4u);       // bytes per frame
    EXPECT_EQ(read16(bytes, 34), 16u);      // bits per sample
    EXPECT_EQ(tag(bytes, 36), "data");
    EXPECT_EQ(read32(bytes, 40), 12u);
    // Left and right alternate frame by frame; -0.25 scales to -8191.75 and rounds to -8192.
    const std::int16_t expected[] = {0, 16384, 32767, -8192, -32767, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<std::int16_t>(read16(bytes, 44 + 2 * i)), expected[i]) << i;
    }
}

TEST(Wav, WriteFileStoresTheBytesAndReportsFailure) {
    TempDir dir;
    const std::vector<std::uint8_t> bytes{1, 2, 3, 250};
    const std::string path = (dir.path() / "out.wav").string();
    ASSERT_TRUE(writeFile(path, bytes));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The byte 250
    // survives the trip through char because the conversion back to uint8_t is modulo 256.
    const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    // The parent folder was never created, so the file cannot be opened and the call must return
    // false.
    EXPECT_FALSE(writeFile((dir.path() / "missing" / "out.wav").string(), bytes));
}
