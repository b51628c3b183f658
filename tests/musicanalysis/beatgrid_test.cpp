// Beat grids: where their beats lie, and the grid fitted to beat times with missed beats,
// strays and jitter.
#include "musicanalysis/beatgrid.h"

#include <gtest/gtest.h>

#include <random>

using musicanalysis::BeatGrid;
using musicanalysis::beatRuns;
using musicanalysis::candidateGrids;
using musicanalysis::fitBeatGrid;
using musicanalysis::fitLine;
using musicanalysis::GridCandidate;
using musicanalysis::NumberedTime;
using musicanalysis::sharedPeriod;

namespace {

TEST(BeatGrid, FirstBeatFromATimeAndOffsetsFromTheNearestBeat) {
    const BeatGrid grid{0.5, 3.1};
    struct Case {
        double time;
        double firstBeat;
        double offset;
    };
    for (const Case& c :
         {Case{0.0, 0.1, -0.1}, Case{0.1, 0.1, 0.0}, Case{0.11, 0.6, 0.01}, Case{3.1, 3.1, 0.0}, Case{3.34, 3.6, 0.24},
          Case{3.36, 3.6, -0.24}, Case{-0.2, 0.1, 0.2}, Case{-0.5, -0.4, -0.1}, Case{100.0, 100.1, -0.1}}) {
        EXPECT_NEAR(grid.firstBeatFrom(c.time), c.firstBeat, 1e-9) << "from " << c.time;
        EXPECT_NEAR(grid.offset(c.time), c.offset, 1e-9) << "at " << c.time;
    }
    EXPECT_DOUBLE_EQ(grid.beatsPerMinute(), 120.0);
    EXPECT_DOUBLE_EQ(grid.beatAt(-2), 2.1);
}

TEST(BeatGrid, LineThroughExactBeatsIsTheirGridAndNeedsTwoNumbers) {
    std::vector<NumberedTime> times;
    for (int n : {3, 4, 7, 100}) times.push_back({n, 1.25 + n * 0.46875});
    const std::optional<BeatGrid> grid = fitLine(times);
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->period, 0.46875, 1e-12);
    EXPECT_NEAR(grid->origin, 1.25, 1e-9);

    EXPECT_FALSE(fitLine({}));
    EXPECT_FALSE(fitLine({{5, 1.0}, {5, 1.1}}));
    // Times that run backwards make no tempo.
    EXPECT_FALSE(fitLine({{0, 2.0}, {1, 1.0}}));
}

TEST(BeatGrid, RunsCountMissedBeatsAndBreakAtStraysAndJumps) {
    // Beats every 0.5 s: the one at 2.0 missed, a stray at 2.7, the one at 4.5 a little
    // late, then a jump to the off-beat from 5.25.
    const std::vector<std::vector<NumberedTime>> runs =
        beatRuns({1.0, 1.5, 2.5, 2.7, 3.2, 3.7, 4.53, 5.25, 5.75, 6.75}, 0.5);
    const std::vector<std::vector<std::pair<int64_t, double>>> expected = {
        {{0, 1.0}, {1, 1.5}, {3, 2.5}}, {{0, 2.7}, {1, 3.2}, {2, 3.7}}, {{0, 4.53}}, {{0, 5.25}, {1, 5.75}, {3, 6.75}}};
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(runs[r].size(), expected[r].size()) << "run " << r;
        for (size_t i = 0; i < expected[r].size(); ++i) {
            EXPECT_EQ(runs[r][i].number, expected[r][i].first) << "run " << r << " beat " << i;
            EXPECT_EQ(runs[r][i].time, expected[r][i].second) << "run " << r << " beat " << i;
        }
    }
}

TEST(BeatGrid, RunsShareTheirSlopeWhateverTheirPhases) {
    // Three runs at 0.48 s a beat, each with a phase of its own.
    std::vector<std::vector<NumberedTime>> runs(3);
    for (int n = 0; n < 10; ++n) {
        runs[0].push_back({n, 0.1 + 0.48 * n});
        runs[1].push_back({n, 20.33 + 0.48 * n});
        if (n % 3 != 1) runs[2].push_back({n, 41.0 + 0.48 * n});
    }
    EXPECT_NEAR(*sharedPeriod(runs), 0.48, 1e-12);
    EXPECT_FALSE(sharedPeriod({{{0, 1.0}}, {{0, 2.0}}}));
}

TEST(BeatGrid, CandidatesAreThePhasesTheBeatsFollowMostFirst) {
    // 30 beats on the beat of 120 BPM, then 20 on its off-beat, then 10 back on the beat.
    std::vector<double> times;
    for (int n = 0; n < 60; ++n) times.push_back(0.2 + 0.5 * n + (n >= 30 && n < 50 ? 0.25 : 0.0));
    const std::vector<GridCandidate> candidates = candidateGrids(times, 0.49);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].beats, 40);
    EXPECT_NEAR(candidates[0].grid.period, 0.5, 1e-9);
    EXPECT_NEAR(candidates[0].grid.offset(0.2), 0.0, 1e-9);
    EXPECT_EQ(candidates[1].beats, 20);
    EXPECT_NEAR(candidates[1].grid.offset(0.45), 0.0, 1e-9);
}

struct GridCase {
    const char* what;
    double period;
    double origin;
    int beats;
    // Uniform jitter, seconds either way.
    double jitter;
    // Every n-th beat missed (0: none).
    int missEvery;
    // Beats the tracker put half a beat off before it found its feet.
    int offBeatsFirst;
    // The tracker's times are whole hops of this many seconds (0: exact).
    double hop;
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.what; }

class GridFits : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridFits, FindTheGridTheBeatsWereMadeOn) {
    const GridCase& c = GetParam();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter);
    std::vector<double> times;
    for (int n = 0; n < c.beats; ++n) {
        if (c.missEvery && n % c.missEvery == c.missEvery - 1) continue;
        double t = c.origin + n * c.period + jitter(random);
        if (n < c.offBeatsFirst) t += 0.5 * c.period;
        if (c.hop > 0) t = std::round(t / c.hop) * c.hop;
        times.push_back(t);
    }
    const std::optional<BeatGrid> grid = fitBeatGrid(times);
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->beatsPerMinute(), 60.0 / c.period, 0.05);
    EXPECT_NEAR(grid->offset(c.origin), 0.0, 0.004);
}

INSTANTIATE_TEST_SUITE_P(
    Beats, GridFits,
    ::testing::Values(GridCase{"exact", 0.5, 3.0, 40, 0.0, 0, 0, 0.0},
                      GridCase{"jittered by 10 ms", 0.46875, 0.37, 120, 0.01, 0, 0, 0.0},
                      GridCase{"every fifth missed", 0.6, 1.0, 100, 0.005, 5, 0, 0.0},
                      GridCase{"four off-beats first", 0.5, 0.2, 80, 0.005, 0, 4, 0.0},
                      GridCase{"in hops of 5.8 ms over ten minutes", 0.46875, 0.1, 1280, 0.0, 0, 0, 256.0 / 44100},
                      GridCase{"slow, in hops of 11.6 ms", 1.0, 0.75, 60, 0.0, 0, 2, 512.0 / 44100}));

TEST(BeatGrid, NoGridWithoutEnoughBeatsOnOne) {
    EXPECT_FALSE(fitBeatGrid({}));
    EXPECT_FALSE(fitBeatGrid({1.0, 1.5, 2.0}));
    EXPECT_TRUE(fitBeatGrid({1.0, 1.5, 2.0, 2.5}));
}

}  // namespace
