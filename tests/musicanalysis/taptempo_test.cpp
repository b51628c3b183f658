// Tap tempo: the tempo and phase of a few taps, pauses that start a new count, and a tap
// back in time.
#include "musicanalysis/taptempo.h"

#include <gtest/gtest.h>

#include <optional>

using musicanalysis::TapTempo;

namespace {

struct TapCase {
    const char* what;
    std::vector<double> taps;
    // Nothing when no tempo is expected.
    std::optional<double> bpm;
    // The fitted time of the latest tap.
    double latest;
    // Taps in the current count, not all those given: six taps, a pause and two more make 2.
    int count;
};

void PrintTo(const TapCase& c, std::ostream* out) { *out << c.what; }

class Taps : public ::testing::TestWithParam<TapCase> {};

TEST_P(Taps, GiveTheTempoAndPhaseOfTheCurrentCount) {
    const TapCase& c = GetParam();
    TapTempo tempo;
    for (double t : c.taps) tempo.tap(t);
    EXPECT_EQ(tempo.count(), c.count);
    const std::optional<musicanalysis::BeatGrid> grid = tempo.grid();
    // Both must be present or both absent. After this, a missing grid means that none was
    // expected, and past the return both can be dereferenced.
    ASSERT_EQ(grid.has_value(), c.bpm.has_value());
    if (!grid) return;
    EXPECT_NEAR(grid->beatsPerMinute(), *c.bpm, 0.01);
    // The origin is compared with the latest tap's place on the fitted line, which for uneven taps
    // is not the tap itself.
    EXPECT_NEAR(grid->origin, c.latest, 1e-3);
}

std::vector<double> steady(double first, double period, int taps) {
    std::vector<double> times;
    // Each time is worked out from the first, so rounding errors don't add up along the taps.
    for (int i = 0; i < taps; ++i) times.push_back(first + i * period);
    return times;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, Taps,
    ::testing::Values(
        TapCase{"no taps", {}, std::nullopt, 0.0, 0},
        TapCase{"three taps are too few", steady(1.0, 0.5, 3), std::nullopt, 0.0, 3},
        TapCase{"four taps at 120", steady(1.0, 0.5, 4), 120.0, 2.5, 4},
        TapCase{"eight taps at 128", steady(10.0, 0.46875, 8), 128.0, 10.0 + 7 * 0.46875, 8},
        // Early and late by 10 ms in turn: the least-squares line through them.
        TapCase{"uneven taps near 100", {0.0, 0.61, 1.2, 1.81, 2.4, 3.01}, 60.0 / (10.515 / 17.5), 3.0071429, 6},
        TapCase{"a pause starts a new count", joined(steady(0.0, 0.4, 6), steady(10.0, 0.5, 4)), 120.0, 11.5, 4},
        TapCase{"a pause, then too few taps", joined(steady(0.0, 0.5, 6), steady(10.0, 0.5, 2)), std::nullopt, 0.0, 2},
        TapCase{"a tap back in time starts a new count", joined(steady(5.0, 0.5, 6), steady(1.0, 0.6, 5)), 100.0, 3.4,
                5},
        TapCase{"only the latest taps count", joined(steady(0.0, 0.6, 20), steady(12.0, 0.5, 16)), 120.0, 19.5, 16},
        TapCase{"just under the pause keeps the count", {0.0, 1.9, 3.8, 5.7}, 60.0 / 1.9, 5.7, 4}));

TEST(TapTempo, ClearForgetsEveryTap) {
    TapTempo tempo;
    for (double t : steady(0.0, 0.5, 6)) tempo.tap(t);
    tempo.clear();
    EXPECT_EQ(tempo.count(), 0);
    EXPECT_FALSE(tempo.grid());
    for (double t : steady(7.0, 0.25, 4)) tempo.tap(t);
    // Four taps 0.25 s apart give 60 / 0.25 = 240, with nothing left of the earlier 0.5 s spacing.
    EXPECT_NEAR(tempo.grid()->beatsPerMinute(), 240.0, 1e-9);
}

}  // namespace
