#include "editor/transport/timegrid.h"

#include <gtest/gtest.h>

#include <cmath>


namespace {

using namespace timegrid;

// The grid of a score that states no tempo or span: 120 beats a minute in bars of six from
// show time 0, the show from -3 to 80.
const MusicGrid& standard() {
    static const MusicGrid grid{Score{}};
    return grid;
}

struct MoveCase {
    double from;
    double previousBeat;
    double nextBeat;
    double previousBar;
    double nextBar;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << "from " << c.from; }

class GridMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(GridMoves, LandOnTheNeighbouringLines) {
    const MoveCase& c = GetParam();
    EXPECT_DOUBLE_EQ(standard().previousBeat(c.from), c.previousBeat);
    EXPECT_DOUBLE_EQ(standard().nextBeat(c.from), c.nextBeat);
    EXPECT_DOUBLE_EQ(standard().previousBar(c.from), c.previousBar);
    EXPECT_DOUBLE_EQ(standard().nextBar(c.from), c.nextBar);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridMoves,
                         ::testing::Values(
                             // On lines: move to the neighbours.
                             MoveCase{0.0, -0.5, 0.5, -3.0, 3.0}, MoveCase{12.0, 11.5, 12.5, 9.0, 15.0},
                             MoveCase{12.5, 12.0, 13.0, 12.0, 15.0},
                             // Between lines: back to the line of the current beat or bar, on to the next one.
                             MoveCase{1.2, 1.0, 1.5, 0.0, 3.0}, MoveCase{-1.7, -2.0, -1.5, -3.0, 0.0},
                             // A float a hair off a line counts as on it.
                             MoveCase{12.000001, 11.5, 12.5, 9.0, 15.0}, MoveCase{11.999999, 11.5, 12.5, 9.0, 15.0},
                             // Held within the show.
                             MoveCase{-3.0, -3.0, -2.5, -3.0, 0.0}, MoveCase{80.0, 79.5, 80.0, 78.0, 80.0},
                             MoveCase{79.9, 79.5, 80.0, 78.0, 80.0}, MoveCase{78.5, 78.0, 79.0, 78.0, 80.0}));

TEST(TimeGrid, BarsCountFromShowTimeZeroAsBarOne) {
    // The grid lines the moves land on are those of the timeline's bar.beat numbering.
    EXPECT_EQ(standard().tempo().barBeatAt(standard().nextBar(0.1)).bar, 2);
    EXPECT_EQ(standard().tempo().barBeatAt(standard().nextBar(0.1)).beat, 1);
    EXPECT_EQ(standard().tempo().barBeatAt(standard().nextBeat(0.1)).beat, 2);
    EXPECT_EQ(standard().tempo().barBeatAt(standard().previousBar(0.0)).bar, 0);
}

struct LoopCase {
    double at;
    double start;
    double end;
};

class LoopOver : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopOver, CoversTheCurrentBar) {
    const LoopSpan span = standard().loopOver(GetParam().at);
    EXPECT_DOUBLE_EQ(span.start, GetParam().start);
    EXPECT_DOUBLE_EQ(span.end, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopOver,
                         ::testing::Values(LoopCase{0.0, 0.0, 3.0}, LoopCase{2.999, 0.0, 3.0},
                                           LoopCase{12.7, 12.0, 15.0}, LoopCase{11.99999, 12.0, 15.0},
                                           LoopCase{-3.0, -3.0, 0.0}, LoopCase{-0.1, -3.0, 0.0},
                                           LoopCase{79.0, 78.0, 80.0}, LoopCase{80.0, 78.0, 80.0}));

TEST(LoopSpan, FoldMapsEveryRepetitionBackIntoTheBar) {
    const LoopSpan span{12.0, 15.0};
    EXPECT_DOUBLE_EQ(span.fold(12.0), 12.0);
    EXPECT_DOUBLE_EQ(span.fold(14.5), 14.5);
    EXPECT_DOUBLE_EQ(span.fold(15.0), 12.0);
    EXPECT_DOUBLE_EQ(span.fold(16.25), 13.25);
    EXPECT_DOUBLE_EQ(span.fold(21.5), 12.5);
    EXPECT_DOUBLE_EQ(span.fold(11.0), 14.0);
    const LoopSpan empty{80.0, 80.0};
    EXPECT_DOUBLE_EQ(empty.fold(81.0), 80.0);
}

TEST(StepGrid, StepsStartAtTheShowsStart) {
    const StepGrid grid(30.0);
    EXPECT_DOUBLE_EQ(grid.timeOf(0), -3.0);
    EXPECT_DOUBLE_EQ(grid.timeOf(90), 0.0);
    EXPECT_DOUBLE_EQ(grid.timeOf(45), -1.5);
    EXPECT_EQ(grid.stepAtOrBefore(-3.0), 0);
    EXPECT_EQ(grid.stepAtOrBefore(-3.01), -1);
    EXPECT_EQ(grid.stepAtOrBefore(0.0), 90);
    EXPECT_EQ(grid.stepAtOrBefore(0.03), 90);
    EXPECT_EQ(grid.stepAtOrBefore(1.0 / 30.0 - 1e-7), 91);
    EXPECT_EQ(grid.stepAtOrBefore(12.0), 450);
    EXPECT_EQ(grid.stepAtOrBefore(80.0), 2490);
    // Every step time maps back to its own step.
    for (int64_t k = 0; k <= 2490; ++k) ASSERT_EQ(grid.stepAtOrBefore(grid.timeOf(k)), k) << k;
}

TEST(MusicGrid, TheDefaultBeatsFallOnWholeStepsAndCountBarsFromShowTimeZero) {
    const StepGrid grid(30.0);
    const TempoMap& tempo = standard().tempo();
    // Beat -6 is show time -3, the start of bar 0; every sixth beat starts a bar.
    for (int64_t beat = -6; beat <= 160; ++beat) {
        const double time = tempo.beatTime(beat);
        EXPECT_DOUBLE_EQ(time, 0.5 * static_cast<double>(beat)) << beat;
        EXPECT_DOUBLE_EQ(grid.timeOf(grid.stepAtOrBefore(time)), time) << beat;
        EXPECT_EQ(tempo.beatIndexAt(time), beat);
        const int64_t fromBarZero = beat + 6;
        EXPECT_EQ(tempo.barBeatAt(time), (BarBeat{fromBarZero / 6, static_cast<int>(fromBarZero % 6) + 1})) << beat;
    }
}

}  // namespace
