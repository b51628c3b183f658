#include "score/tempomap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 120 beats a minute in bars of six from show time 0 (the default), then from 12 s 128
// beats a minute in 4/4, then from 20.3 s (in the middle of a beat of the second part)
// 90 beats a minute in bars of three.
TempoMap changing() {
    return TempoMap({{0.0f, 120.0f, 6, {}}, {12.0f, 128.0f, 4, {}}, {20.3f, 90.0f, 3, {}}});
}

constexpr double beat128 = 60.0 / 128.0;
const double third = static_cast<double>(20.3f);

struct BarBeatCase {
    double time;
    BarBeat at;
};

void PrintTo(const BarBeatCase& c, std::ostream* out) { *out << "at " << c.time; }

class BarsAndBeats : public ::testing::TestWithParam<BarBeatCase> {};

TEST_P(BarsAndBeats, CountOnAcrossTheChanges) { EXPECT_EQ(changing().barBeatAt(GetParam().time), GetParam().at); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BarsAndBeats,
    ::testing::Values(
        // The first tempo rules before its change too: bar 0 is the bar before show time 0.
        BarBeatCase{-3.0, {0, 1}}, BarBeatCase{-0.01, {0, 6}}, BarBeatCase{0.0, {1, 1}}, BarBeatCase{2.99, {1, 6}},
        BarBeatCase{3.0, {2, 1}}, BarBeatCase{11.99, {4, 6}},
        // A change starts a bar: bar 5 in 4/4 at 128.
        BarBeatCase{12.0, {5, 1}}, BarBeatCase{12.0 + beat128, {5, 2}}, BarBeatCase{12.0 + 4 * beat128, {6, 1}},
        BarBeatCase{12.0 + 7.5 * beat128, {6, 4}},
        // 8.3 s at 128 is 17.7 beats: bars 5..9, the last one cut short after its second
        // beat (of which a part is played). 90 in 3/4 starts bar 10.
        BarBeatCase{third - 0.01, {9, 2}}, BarBeatCase{third, {10, 1}}, BarBeatCase{third + 2.0 / 3.0, {10, 2}},
        BarBeatCase{third + 2.0, {11, 1}},
        // A hair (a billionth of a beat) short of a line counts as on it.
        BarBeatCase{3.0 - 1e-10, {2, 1}}));

struct LineCase {
    double time;
    GridLines lines;
    double atOrBefore;
    double after;
    double before;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << "at " << c.time << " kind " << static_cast<int>(c.lines); }

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, AreFoundOnBothSides) {
    const TempoMap map = changing();
    const LineCase& c = GetParam();
    EXPECT_NEAR(map.lineAtOrBefore(c.time, c.lines), c.atOrBefore, 1e-9);
    EXPECT_NEAR(map.lineAfter(c.time, c.lines), c.after, 1e-9);
    EXPECT_NEAR(map.lineBefore(c.time, c.lines), c.before, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    ::testing::Values(
        LineCase{1.2, GridLines::Beat, 1.0, 1.5, 1.0}, LineCase{1.5, GridLines::Beat, 1.5, 2.0, 1.0},
        LineCase{-2.7, GridLines::Bar, -3.0, 0.0, -3.0}, LineCase{0.0, GridLines::Bar, 0.0, 3.0, -3.0},
        LineCase{1.2, GridLines::QuarterBeat, 1.125, 1.25, 1.125},
        // The beat before the change is a whole one; across it the beats of 128 begin.
        LineCase{11.8, GridLines::Beat, 11.5, 12.0, 11.5}, LineCase{12.0, GridLines::Beat, 12.0, 12.0 + beat128, 11.5},
        LineCase{12.1, GridLines::Beat, 12.0, 12.0 + beat128, 12.0},
        LineCase{12.0, GridLines::Bar, 12.0, 12.0 + 4 * beat128, 9.0},
        LineCase{13.0, GridLines::QuarterBeat, 12.0 + 8 * beat128 / 4, 12.0 + 9 * beat128 / 4, 12.0 + 8 * beat128 / 4},
        // The cut-short beat and bar before 20.3 end at the change.
        LineCase{20.2, GridLines::Beat, 12.0 + 17 * beat128, third, 12.0 + 17 * beat128},
        LineCase{20.2, GridLines::Bar, 12.0 + 16 * beat128, third, 12.0 + 16 * beat128},
        LineCase{third, GridLines::Beat, third, third + 2.0 / 3.0, 12.0 + 17 * beat128},
        LineCase{third, GridLines::Bar, third, third + 2.0, 12.0 + 16 * beat128},
        LineCase{third + 5.0, GridLines::Bar, third + 4.0, third + 6.0, third + 4.0}));

TEST(TempoMap, NumbersBeatsThroughTheWholeMap) {
    const TempoMap map = changing();
    // 24 beats before 12 s, 18 (the last cut short) before 20.3 s.
    const std::vector<std::pair<int64_t, double>> beats = {
        {-6, -3.0}, {0, 0.0}, {23, 11.5}, {24, 12.0}, {25, 12.0 + beat128}, {41, 12.0 + 17 * beat128}, {42, third},
        {43, third + 2.0 / 3.0}};
    for (const auto& [beat, time] : beats) {
        EXPECT_NEAR(map.beatTime(beat), time, 1e-9) << beat;
        EXPECT_EQ(map.beatIndexAt(time), beat) << beat;
        // Within timeline::onLine short of a beat line counts as on it.
        EXPECT_EQ(map.beatIndexAt(time - 5e-5), beat) << beat;
        EXPECT_EQ(map.beatIndexAt(time + 0.01), beat) << beat;
    }
}

TEST(TempoMap, NumbersBarsThroughTheWholeMap) {
    const TempoMap map = changing();
    // Bars of three seconds from 0 (bar 0 before it), of four beats of 128 from 12; the bar
    // cut short at 20.3 still counts, so the bars of the last change start at `third`.
    const std::vector<std::pair<int64_t, double>> bars = {
        {-1, -6.0}, {0, -3.0}, {1, 0.0}, {4, 9.0}, {5, 12.0}, {6, 12.0 + 4 * beat128},
        {9, 12.0 + 16 * beat128}, {10, third}, {12, third + 4.0}};
    for (const auto& [bar, time] : bars) {
        EXPECT_NEAR(map.barTime(bar), time, 1e-9) << bar;
        EXPECT_EQ(map.barBeatAt(time), (BarBeat{bar, 1})) << bar;
    }
}

TEST(TempoMap, NearestLineIsWhereKeysSnap) {
    const TempoMap map = changing();
    EXPECT_DOUBLE_EQ(map.nearestLine(1.3, GridLines::QuarterBeat), 1.25);
    EXPECT_DOUBLE_EQ(map.nearestLine(1.32, GridLines::QuarterBeat), 1.375);
    EXPECT_NEAR(map.nearestLine(12.0 + beat128 * 1.3, GridLines::QuarterBeat), 12.0 + beat128 * 1.25, 1e-9);
    EXPECT_NEAR(map.nearestLine(11.9, GridLines::Beat), 12.0, 1e-9);
}

TEST(TempoMap, ListsTheLinesOfASpanForDrawing) {
    const TempoMap map = changing();
    const std::vector<TempoMap::Line> lines = map.linesIn(10.0, 13.0, GridLines::Beat, 100);
    // 10, 10.5, 11, 11.5, then 12 (a bar) and the beats of 128 up to 13.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_DOUBLE_EQ(lines[0].time, 10.0);
    EXPECT_FALSE(lines[0].bar);
    EXPECT_DOUBLE_EQ(lines[4].time, 12.0);
    EXPECT_TRUE(lines[4].bar);
    EXPECT_NEAR(lines[6].time, 12.0 + 2 * beat128, 1e-9);
    EXPECT_EQ(map.linesIn(10.0, 13.0, GridLines::Beat, 3).size(), 3u);
    const std::vector<TempoMap::Line> bars = map.linesIn(-3.0, 12.0, GridLines::Bar, 100);
    ASSERT_EQ(bars.size(), 6u);
    for (const TempoMap::Line& bar : bars) EXPECT_TRUE(bar.bar);
}

TEST(TempoMap, AScoreWithoutTempoLinesHasTheDefaultOne) {
    const TempoMap map = tempoMapOf(Score{});
    ASSERT_EQ(map.changes().size(), 1u);
    EXPECT_EQ(map.changes().front(), defaultTempo().front());
    EXPECT_DOUBLE_EQ(map.beatSecondsAt(40.0), 0.5);
    EXPECT_EQ(map.barBeatAt(12.75), (BarBeat{5, 2}));
}

}  // namespace
