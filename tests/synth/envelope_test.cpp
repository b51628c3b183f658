/*
 * Steps an ADSR envelope sample by sample and checks the levels against the attack, decay, sustain
 * and release it was given. run() plays one note and records it, so an index into its result is
 * the number of samples since note-on and its size is the envelope's whole life. samples() turns
 * seconds into such indices.
 */
#include "synth/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "synth/timing.h"

using namespace synth;

namespace {

// Levels from note-on, with the gate closed after `gate` samples, until the envelope ends
// (at most `limit` samples).
std::vector<float> run(const AdsrShape& shape, std::size_t gate, std::size_t limit = 10 * sampleRate) {
    Adsr envelope(shape);
    std::vector<float> levels;
    // The gate closes before next(), so levels[gate] is the first level taken after noteOff(). An
    // envelope that is done earlier never gets a noteOff(), and the limit stops one that would
    // hold forever.
    for (std::size_t i = 0; i < limit && !envelope.done(); ++i) {
        if (i == gate) envelope.noteOff();
        levels.push_back(envelope.next());
    }
    return levels;
}

std::size_t samples(double seconds) { return static_cast<std::size_t>(seconds * sampleRate); }

}  // namespace

TEST(Adsr, RisesFromZeroLinearlyThenDecaysToTheSustainLevel) {
    const std::vector<float> levels = run({0.01f, 0.1f, 0.5f, 0.1f}, samples(1.0));
    // ASSERT, because the checks below index up to 0.9 s and would read past the end of a shorter
    // run.
    ASSERT_GT(levels.size(), samples(1.0));
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_NEAR(levels[samples(0.005)], 0.5f, 0.01f);
    EXPECT_NEAR(levels[samples(0.01)], 1.0f, 0.01f);
    // 60 dB of the distance to the sustain level are gone after the decay time.
    EXPECT_NEAR(levels[samples(0.01 + 0.1)], 0.5f, 0.001f);
    EXPECT_NEAR(levels[samples(0.9)], 0.5f, 1e-4f);
}

// From 0.8, the way down to -80 dB is about 78 dB. At 60 dB per 0.2 s that takes about 0.26 s,
// longer than the release time itself.
TEST(Adsr, ReleaseFallsSixtyDecibelsInItsTimeAndEndsAtZero) {
    const std::size_t gate = samples(0.5);
    const std::vector<float> levels = run({0.005f, 0.05f, 0.8f, 0.2f}, gate);
    EXPECT_NEAR(levels[gate + samples(0.2)], 0.8f * 0.001f, 0.8f * 0.0002f);
    // Ends where it passes -80 dB (78 dB below the sustain level of 0.8), and the last
    // level is tiny.
    EXPECT_NEAR(static_cast<double>(levels.size() - gate) / sampleRate, 0.2 * (80.0 + 20.0 * std::log10(0.8)) / 60.0,
                0.002);
    EXPECT_LT(levels.back(), 1.1e-4f);
    for (std::size_t i = gate + 1; i < levels.size(); ++i) ASSERT_LE(levels[i], levels[i - 1]);
}

TEST(Adsr, ClosingTheGateDuringTheAttackReleasesFromTheLevelReached) {
    const std::size_t gate = samples(0.05);
    const std::vector<float> levels = run({0.1f, 0.1f, 1.0f, 0.05f}, gate);
    EXPECT_NEAR(levels[gate], 0.5f, 0.01f);
    EXPECT_LT(levels[gate + 1], levels[gate]);
    // From 0.5 it is 74 dB down to -80 dB, about 0.062 s at 60 dB per 0.05 s.
    EXPECT_LT(levels.size(), gate + samples(0.1));
}

TEST(Adsr, WithoutSustainTheEnvelopeEndsOnItsOwnWhileTheGateIsOpen) {
    const std::vector<float> levels = run({0.001f, 0.2f, 0.0f, 1.0f}, samples(5.0));
    // The gate would close only at 5 s. Decaying 80 dB at 60 dB per 0.2 s takes about 0.27 s.
    EXPECT_LT(levels.size(), samples(0.4));
    EXPECT_LT(levels.back(), 1.1e-4f);
}

TEST(Adsr, ZeroTimesAreStretchedSoNothingSteps) {
    const std::size_t gate = samples(0.1);
    const std::vector<float> levels = run({0.0f, 0.1f, 1.0f, 0.0f}, gate);
    EXPECT_EQ(levels[0], 0.0f);
    // A level below 0.05 after one sample rules out a jump to full level.
    EXPECT_LT(levels[1], 0.05f);
    EXPECT_GE(levels.size(), gate + samples(0.005));
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        largestStep = std::max(largestStep, std::fabs(levels[i] - levels[i - 1]));
    }
    EXPECT_LT(largestStep, 0.05f);
}
