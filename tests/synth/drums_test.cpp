/*
 * Renders drum hits into stereo buffers and measures the samples for length, silent edges, level,
 * seeding, pitch order and stereo spread. hit() sizes its buffer with drumFrames(), so
 * renderDrum() has to report every frame as filled; the last test passes a shorter buffer instead.
 * The parameterized tests run for each row of the Kit table, and the plain ones compare particular
 * drums.
 */
#include "synth/drums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "measure.h"
#include "synth/timing.h"

using namespace synth;

namespace {

struct DrumCase {
    Drum drum;
    const char* name;
    double seconds;  // how long the hit lasts
};

// Shown in test names and messages.
void PrintTo(const DrumCase& c, std::ostream* os) { *os << c.name; }

// The seed comes before the length here but after it in DrumHit. EXPECT is used because a gtest
// ASSERT cannot stand in a function that returns a value.
StereoBuffer hit(Drum drum, float velocity, std::uint64_t seed, double length = 1.0) {
    const DrumHit h{velocity, length, seed};
    StereoBuffer out(drumFrames(drum, h));
    EXPECT_EQ(renderDrum(drum, h, viewOf(out)), out.frames());
    return out;
}

// Sign changes per second: a rough measure of where a sound's energy sits.
double crossingsPerSecond(const std::vector<float>& x) {
    std::size_t changes = 0;
    // Zero counts as positive, so silence has no changes. A steady tone changes sign twice per
    // cycle: 100 Hz gives about 200.
    for (std::size_t i = 1; i < x.size(); ++i) changes += (x[i - 1] < 0.0f) != (x[i] < 0.0f);
    return static_cast<double>(changes) * sampleRate / static_cast<double>(x.size());
}

class Drums : public ::testing::TestWithParam<DrumCase> {};

}  // namespace

TEST_P(Drums, StartFromSilenceAndFadeBackToIt) {
    const StereoBuffer out = hit(GetParam().drum, 1.0f, 3);
    EXPECT_NEAR(static_cast<double>(out.frames()) / sampleRate, GetParam().seconds, 0.001);
    for (const std::vector<float>* channel : {&out.left, &out.right}) {
        // The start must be exactly 0, while the tail may stop at a remnant below 0.001, which is
        // -60 dB.
        EXPECT_EQ(channel->front(), 0.0f);
        EXPECT_LT(std::fabs(channel->back()), 1e-3f);
        const double peak = measure::peak(*channel);
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(peak, 1.5);
    }
}

TEST_P(Drums, AreTheSameForTheSameSeedAndScaleWithVelocity) {
    const StereoBuffer a = hit(GetParam().drum, 1.0f, 11);
    const StereoBuffer b = hit(GetParam().drum, 1.0f, 11);
    const StereoBuffer other = hit(GetParam().drum, 1.0f, 12);
    const StereoBuffer soft = hit(GetParam().drum, 0.5f, 11);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, other.left) << "the noise follows the seed";
    // The seed must be the same in both hits: other noise would have another peak, and the ratio
    // would no longer be exactly the velocity's.
    EXPECT_NEAR(measure::peak(soft.left), 0.5 * measure::peak(a.left), 1e-6);
}

// The seconds hold for hit()'s default length of 1.0. The Sweep's 1.25 is that length plus 0.25,
// just as a length of 4.0 gives 4.25 below.
INSTANTIATE_TEST_SUITE_P(Kit, Drums,
                         ::testing::Values(DrumCase{Drum::Kick, "Kick", 0.45}, DrumCase{Drum::Snare, "Snare", 0.32},
                                           DrumCase{Drum::Clap, "Clap", 0.4},
                                           DrumCase{Drum::ClosedHat, "ClosedHat", 0.14},
                                           DrumCase{Drum::OpenHat, "OpenHat", 0.6}, DrumCase{Drum::Crash, "Crash", 3.0},
                                           DrumCase{Drum::Impact, "Impact", 3.5}, DrumCase{Drum::Sweep, "Sweep", 1.25}),
                         [](const ::testing::TestParamInfo<DrumCase>& info) { return std::string(info.param.name); });

TEST(Drums, SitLowToHighFromKickToHats) {
    const double kick = crossingsPerSecond(hit(Drum::Kick, 1.0f, 1).left);
    const double impact = crossingsPerSecond(hit(Drum::Impact, 1.0f, 1).left);
    const double snare = crossingsPerSecond(hit(Drum::Snare, 1.0f, 1).left);
    const double hat = crossingsPerSecond(hit(Drum::ClosedHat, 1.0f, 1).left);
    EXPECT_LT(impact, 200.0);
    EXPECT_LT(kick, 300.0);
    EXPECT_GT(snare, 3.0 * kick);
    EXPECT_GT(hat, 10000.0);
}

TEST(Drums, TheSweepRisesOverItsLengthAndSpreadsAcrossTheStereoField) {
    const StereoBuffer sweep = hit(Drum::Sweep, 1.0f, 5, 4.0);
    EXPECT_NEAR(static_cast<double>(sweep.frames()) / sampleRate, 4.25, 0.001);
    const std::size_t second = sampleRate;
    // Early is 0.5 s to 1 s and late is 3 s to 4 s. The windows differ in size, but rms divides by
    // the count. 20 dB means a tenfold amplitude.
    const double early = measure::rms(sweep.left.data() + second / 2, second / 2);
    const double late = measure::rms(sweep.left.data() + 3 * second, second);
    EXPECT_GT(measure::db(late) - measure::db(early), 20.0);
    EXPECT_NE(sweep.left, sweep.right);
}

TEST(Drums, RenderingStopsAtTheEndOfTheGivenBuffer) {
    const DrumHit h{1.0f, 1.0, 1};
    StereoBuffer out(1000);
    // 1000 frames are a small part of the Crash's 3 s, so the returned count must come from the
    // buffer and not from the drum.
    EXPECT_EQ(renderDrum(Drum::Crash, h, viewOf(out)), 1000u);
}
