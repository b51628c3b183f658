/*
 * Checks that the generator repeats for a seed, differs between seeds and gives evenly spread
 * noise.
 */
#include "synth/prng.h"

#include <gtest/gtest.h>

#include <set>

using namespace synth;

TEST(Prng, TheSameSeedGivesTheSameSequence) {
    Prng a(42);
    Prng b(42);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(), b.next());
}

TEST(Prng, NearbySeedsGiveUnrelatedSequences) {
    std::set<std::uint32_t> firsts;
    for (std::uint64_t seed = 0; seed < 100; ++seed) firsts.insert(Prng(seed).next());
    // Among 100 random 32-bit values a repeat has a chance of about one in a million.
    EXPECT_EQ(firsts.size(), 100u);
    EXPECT_NE(mixSeed(1, 2), mixSeed(2, 1));
    EXPECT_NE(mixSeed(1, 2), mixSeed(1, 3));
}

TEST(Prng, BipolarNoiseIsUniformInMinusOneToOne) {
    Prng noise(7);
    const int n = 200000;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const float x = noise.bipolar();
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        sum += x;
        squares += x * x;
    }
    // The mean of 200000 uniform values strays by about 0.0013, well inside 0.01.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(squares / n, 1.0 / 3.0, 0.01);  // variance of a uniform -1..1
}
