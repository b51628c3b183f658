// Onsets found in clicks and tones at known times, and the nearest one to a time.
#include "musicanalysis/onsets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "soundsignals.h"

using musicanalysis::detectOnsets;
using musicanalysis::nearestOnset;

namespace {

// How far a found onset may lie from where the sound begins: a little more than one hop
// of the detector (5.8 ms).
constexpr double tolerance = 0.012;

// A failed detection is recorded with the detector's message but doesn't end the test: the caller
// gets an empty list, so nothing dereferences an empty optional.
std::vector<double> onsetsOf(const DecodedSound& sound) {
    std::string failure;
    std::optional<std::vector<double>> onsets = detectOnsets(sound, failure);
    EXPECT_TRUE(onsets) << failure;
    return onsets ? *onsets : std::vector<double>{};
}

struct OnsetCase {
    const char* what;
    int rate;
    std::vector<double> clicks;
    // Tones: start, end, frequency.
    std::vector<std::array<double, 3>> tones;
    // Where onsets are expected.
    std::vector<double> expected;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of its raw bytes.
void PrintTo(const OnsetCase& c, std::ostream* out) { *out << c.what; }

class Onsets : public ::testing::TestWithParam<OnsetCase> {};

TEST_P(Onsets, AreFoundWhereTheSoundsBeginAndNowhereElse) {
    const OnsetCase& c = GetParam();
    // Six seconds leave room for the latest click, at 5.5 s. Clicks and tones go into the same
    // sound, so a case can lay clicks over a tone that is still sounding.
    DecodedSound sound = soundsignals::silence(6.0, c.rate);
    for (double t : c.clicks) soundsignals::addClick(sound, t);
    // Faded out: a tone that stops at once is a click too.
    for (const auto& [from, to, hz] : c.tones) soundsignals::addSine(sound, from, to, hz, 0.5f, 0.2);
    const std::vector<double> found = onsetsOf(sound);
    // Equal counts are what rule out extra onsets, and the test must stop here when they differ,
    // since the loop below indexes both lists with the same i.
    ASSERT_EQ(found.size(), c.expected.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], c.expected[i], tolerance) << "onset " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, Onsets,
    ::testing::Values(OnsetCase{"silence", 44100, {}, {}, {}},
                      OnsetCase{"clicks at uneven times",
                                44100,
                                {0.25, 0.9, 1.05, 2.4, 3.333, 5.5},
                                {},
                                {0.25, 0.9, 1.05, 2.4, 3.333, 5.5}},
                      OnsetCase{"clicks at 48 kHz", 48000, {0.5, 1.75, 4.125}, {}, {0.5, 1.75, 4.125}},
                      OnsetCase{
                          "a tone, then clicks over it", 44100, {3.0, 4.0}, {{1.5, 5.0, 440.0}}, {1.5, 3.0, 4.0}}));

TEST(Onsets, StopWhenTheReportSaysSo) {
    const DecodedSound sound = soundsignals::clickTrack(120.0, 0.1, 30.0);
    std::string failure;
    bool stopped = false;
    // The callback returns false once the reported progress passes 0.3, and `stopped` keeps its
    // latest verdict. Checking it as well shows that the empty result came after the request to
    // stop, not from an earlier failure.
    EXPECT_FALSE(detectOnsets(sound, failure, [&](double done) { return !(stopped = done > 0.3); }));
    EXPECT_TRUE(stopped);
}

struct NearestCase {
    double time;
    double within;
    std::optional<double> expected;
};

TEST(Onsets, NearestIsTheClosestWithinTheDistanceEitherSide) {
    // The list is in ascending order. 2.25 lies exactly 0.25 from both 2.0 and 2.5, and the
    // earlier onset is expected. 3.4 is 0.6 from 4.0 and 0.9 from 2.5, so a distance of 0.5 finds
    // nothing.
    const std::vector<double> onsets = {1.0, 2.0, 2.5, 4.0};
    const std::vector<NearestCase> cases = {
        {1.0, 0.1, 1.0}, {1.05, 0.1, 1.0},  {0.95, 0.1, 1.0},   {1.2, 0.1, std::nullopt}, {0.0, 0.5, std::nullopt},
        {0.6, 0.5, 1.0}, {2.2, 0.5, 2.0},   {2.3, 0.5, 2.5},    {2.25, 0.5, 2.0},         {3.4, 0.5, std::nullopt},
        {3.6, 0.5, 4.0}, {9.0, 100.0, 4.0}, {-9.0, 100.0, 1.0},
    };
    for (const NearestCase& c : cases) {
        EXPECT_EQ(nearestOnset(onsets, c.time, c.within), c.expected) << "at " << c.time << " within " << c.within;
    }
    EXPECT_EQ(nearestOnset({}, 1.0, 10.0), std::nullopt);
}

}  // namespace
