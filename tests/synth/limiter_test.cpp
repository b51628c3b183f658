/*
 * Checks the two stages that hold a signal under a ceiling: softClip(), which bends single
 * samples, and limit(), which turns the gain down ahead of a peak. Both change the buffer in
 * place, so the tests keep a copy from before the call and compare against it or divide by it to
 * recover the gain. limit() also returns the smallest gain it used.
 */
#include "synth/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth/prng.h"
#include "synth/timing.h"

using namespace synth;

namespace {

// A 0.5 sine at 220 Hz for two seconds with a 10 ms burst of amplitude 2 at one second.
StereoBuffer sineWithBurst() {
    StereoBuffer x(2 * sampleRate);
    for (std::size_t i = 0; i < x.frames(); ++i) {
        const bool burst = i >= sampleRate && i < sampleRate + sampleRate / 100;
        const float amplitude = burst ? 2.0f : 0.5f;
        x.left[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * i / sampleRate));
        // The right channel is inverted and half as loud. On its own its burst peak of 1 would
        // need a gain of 0.8, not 0.4, so separate gains per channel would show.
        x.right[i] = -x.left[i] * 0.5f;
    }
    return x;
}

}  // namespace

TEST(SoftClip, LeavesTheSignalBelowTheKneeAndBendsTheRestUnderTheCeiling) {
    StereoBuffer x(4001);
    // A ramp from -4 to 4 in steps of 0.002, so that neighbouring outputs can be compared for
    // order.
    for (std::size_t i = 0; i < x.frames(); ++i) x.left[i] = x.right[i] = -4.0f + 0.002f * static_cast<float>(i);
    const StereoBuffer before = x;
    softClip(x, 0.5f, 0.9f);
    for (std::size_t i = 0; i < x.frames(); ++i) {
        if (std::fabs(before.left[i]) <= 0.5f) {
            ASSERT_EQ(x.left[i], before.left[i]);
        }
        ASSERT_LE(std::fabs(x.left[i]), 0.9f);
        ASSERT_EQ(std::signbit(x.left[i]), std::signbit(before.left[i]));
        if (i > 0) {
            ASSERT_GE(x.left[i], x.left[i - 1]) << "the curve keeps rising";
        }
    }
    EXPECT_NEAR(x.left.back(), 0.9f, 1e-6f);
}

TEST(Limiter, KeepsEveryPeakUnderTheCeilingWithAGainThatGlides) {
    StereoBuffer x = sineWithBurst();
    const StereoBuffer before = x;
    const float smallest = limit(x, LimiterSettings{0.8f, 0.002, 0.1});
    // The burst's peak of 2 needs 0.8 / 2 = 0.4 to meet the ceiling.
    EXPECT_NEAR(smallest, 0.4f, 0.01f);
    double largestStep = 0.0;
    double previousGain = 1.0;
    for (std::size_t i = 0; i < x.frames(); ++i) {
        ASSERT_LE(std::fabs(x.left[i]), 0.8f + 1e-6f) << i;
        ASSERT_LE(std::fabs(x.right[i]), 0.8f + 1e-6f) << i;
        // Near the sine's zero crossings the quotient would be mostly rounding error. previousGain
        // carries over the skipped samples.
        if (std::fabs(before.left[i]) > 0.01f) {
            const double gain = x.left[i] / before.left[i];
            ASSERT_NEAR(x.right[i], before.right[i] * gain, 1e-5) << "both channels get one gain";
            largestStep = std::max(largestStep, std::fabs(gain - previousGain));
            previousGain = gain;
        }
    }
    // From 1 down to 0.4 over the 2 ms look-ahead, a little at a time.
    EXPECT_LT(largestStep, 0.03);
    // Untouched until the look-ahead reaches the burst; recovered half a second after it.
    const std::size_t lookahead = sampleRate * 2 / 1000;
    for (std::size_t i = 0; i + lookahead < sampleRate; ++i) ASSERT_EQ(x.left[i], before.left[i]) << i;
    const std::size_t later = sampleRate + sampleRate / 100 + sampleRate / 2;
    // The sine stands near 0.45 at this sample, large enough to divide by.
    EXPECT_GT(x.left[later + 25] / before.left[later + 25], 0.98f);
}

TEST(Limiter, LeavesQuietAudioUntouched) {
    StereoBuffer x(sampleRate);
    Prng noise(3);
    for (std::size_t i = 0; i < x.frames(); ++i) {
        x.left[i] = 0.7f * noise.bipolar();
        x.right[i] = 0.7f * noise.bipolar();
    }
    const StereoBuffer before = x;
    // The peaks stay within 0.7, below the ceiling, so the gain must be exactly 1 and the samples
    // identical, not just close.
    EXPECT_EQ(limit(x, LimiterSettings{0.8f}), 1.0f);
    EXPECT_EQ(x.left, before.left);
    EXPECT_EQ(x.right, before.right);
}

// The first frame has no earlier frames in which the gain could glide down, and the last has none
// after it to look ahead to. The peaks sit in different channels, so both must be watched.
TEST(Limiter, HandlesAPeakInTheVeryFirstAndLastFrames) {
    StereoBuffer x(1000);
    x.left.front() = 3.0f;
    x.right.back() = -3.0f;
    limit(x, LimiterSettings{0.5f});
    EXPECT_LE(std::fabs(x.left.front()), 0.5f);
    EXPECT_LE(std::fabs(x.right.back()), 0.5f);
}
