// The editor's per-pass figures: which frames the means cover as frames arrive and age, and
// the lines the time display is given for them.
#include "editor/overlay/passfigures.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A pass that did not run in a frame.
constexpr double notRun = -1.0;

// One frame's figures arriving: its number, milliseconds per pass in the timer's order
// (notRun for a pass that did not run), and when it arrived.
struct Arrival {
    uint64_t frame;
    std::array<double, passCount> ms;
    double at;
};

PassTimes timesOf(const Arrival& arrival) {
    PassTimes times;
    times.frame = arrival.frame;
    for (size_t k = 0; k < passCount; ++k) {
        times.ran[k] = arrival.ms[k] != notRun;
        if (times.ran[k]) times.ms[k] = arrival.ms[k];
    }
    return times;
}

std::vector<std::string> valuesOf(const std::vector<PassRow>& rows) {
    std::vector<std::string> values;
    for (const PassRow& row : rows) values.push_back(row.value);
    return values;
}

struct FiguresCase {
    const char* name;
    std::vector<Arrival> arrivals;
    // A frame drawn later with no new figures: the window moves on without them.
    std::optional<double> expireAt;
    // Title's frame count, the seven passes, total.
    std::vector<std::string> values;
};

void PrintTo(const FiguresCase& c, std::ostream* out) { *out << c.name; }

class PassFiguresCases : public ::testing::TestWithParam<FiguresCase> {};

TEST_P(PassFiguresCases, MeansOverTheFramesOfTheLastHalfSecond) {
    const FiguresCase& c = GetParam();
    PassFigures figures(0.5);
    for (const Arrival& arrival : c.arrivals) figures.add(timesOf(arrival), arrival.at);
    if (c.expireAt) figures.expire(*c.expireAt);
    EXPECT_EQ(valuesOf(passRows(figures, "cpu")), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassFiguresCases,
    ::testing::Values(
        FiguresCase{"NoFrameYet", {}, std::nullopt, {"no frame", "-", "-", "-", "-", "-", "-", "-", "-"}},
        FiguresCase{"FirstFrame",
                    {{0, {1.0, 2.0, 0.5, 4.25, 3.0, 0.75, notRun}, 10.0}},
                    std::nullopt,
                    {"1 frame", "1.00 ms", "2.00 ms", "0.50 ms", "4.25 ms", "3.00 ms", "0.75 ms", "-", "11.50 ms"}},
        // A layer whose target could not be completed gets no pass; nor does anything not
        // drawn. The total adds what ran.
        FiguresCase{"PassesMissing",
                    {{0, {notRun, 2.0, 0.5, 4.25, 3.0, notRun, notRun}, 10.0}},
                    std::nullopt,
                    {"1 frame", "-", "2.00 ms", "0.50 ms", "4.25 ms", "3.00 ms", "-", "-", "9.75 ms"}},
        // A pass's mean covers only the frames it ran in; the total is the frames' mean.
        FiguresCase{"PassMissingInSomeFrames",
                    {{0, {1.0, 1.0, 1.0, 1.0, 1.0, 2.0, notRun}, 10.0}, {1, {3.0, 1.0, 1.0, 1.0, 1.0, notRun, notRun}, 10.125}},
                    std::nullopt,
                    {"2 frames", "2.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "2.00 ms", "-", "7.00 ms"}},
        FiguresCase{"MeanOfFramesWithinTheWindow",
                    {{0, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.0},
                     {1, {2.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.125},
                     {2, {6.0, 1.0, 1.0, 1.0, 1.0, 4.0, notRun}, 10.25}},
                    std::nullopt,
                    {"3 frames", "3.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "2.00 ms", "-", "9.00 ms"}},
        // At 10.75 the frames of 10.0 and 10.25 are half a second old or more: gone.
        FiguresCase{"WindowRollsOver",
                    {{0, {8.0, 8.0, 8.0, 8.0, 8.0, 8.0, notRun}, 10.0},
                     {1, {4.0, 4.0, 4.0, 4.0, 4.0, 4.0, notRun}, 10.25},
                     {2, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.5},
                     {3, {2.0, 3.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.75}},
                    std::nullopt,
                    {"2 frames", "1.50 ms", "2.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "-", "7.50 ms"}},
        // The same latest figures handed in on every drawn frame count once.
        FiguresCase{"SameFrameHandedInAgain",
                    {{7, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.0},
                     {7, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.125},
                     {8, {3.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.25},
                     {8, {3.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.375}},
                    std::nullopt,
                    {"2 frames", "2.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "-", "7.00 ms"}},
        FiguresCase{"AnEarlierFrameAfterALaterOneIsIgnored",
                    {{5, {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, notRun}, 10.0}, {4, {9.0, 9.0, 9.0, 9.0, 9.0, 9.0, notRun}, 10.125}},
                    std::nullopt,
                    {"1 frame", "2.00 ms", "2.00 ms", "2.00 ms", "2.00 ms", "2.00 ms", "2.00 ms", "-", "12.00 ms"}},
        // Frames drawn without new figures (late timer queries): the old ones age out and
        // the display says it has none rather than showing them.
        // The editor's own drawing is a pass like the others: its mean, and in the total.
        FiguresCase{"TheEditorsDrawing",
                    {{0, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 2.5}, 10.0}, {1, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.125},
                     {2, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.5}, 10.25}},
                    std::nullopt,
                    {"3 frames", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "2.00 ms",
                     "7.33 ms"}},
        FiguresCase{"NoNewFiguresForHalfASecond",
                    {{0, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.0}, {1, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.25}},
                    10.75,
                    {"no frame", "-", "-", "-", "-", "-", "-", "-", "-"}},
        FiguresCase{"NoNewFiguresForLessThanTheWindow",
                    {{0, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.0}, {1, {3.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 10.25}},
                    10.625,
                    {"1 frame", "3.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "1.00 ms", "-", "8.00 ms"}}),
    [](const ::testing::TestParamInfo<FiguresCase>& info) { return std::string(info.param.name); });

TEST(PassRows, NameTheMethodEveryPassInTheTimersOrderAndTheTotal) {
    const std::vector<PassRow> rows = passRows(PassFigures(), "GPU");
    std::vector<std::string> labels;
    for (const PassRow& row : rows) labels.push_back(row.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"passes (GPU)", "layer A", "layer B", "pt update", "pt draw", "filter",
                                                "UI", "editor", "total"}));
}

TEST(PassFigures, ClearForgetsTheFramesAndTheirNumbers) {
    PassFigures figures(0.5);
    figures.add(timesOf({9, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 0.0}), 10.0);
    figures.clear();
    EXPECT_EQ(figures.frames(), 0u);
    EXPECT_FALSE(figures.mean(Pass::LayerA).has_value());
    EXPECT_FALSE(figures.total().has_value());
    // A new timer counts its frames from 0 again.
    figures.add(timesOf({0, {2.0, 1.0, 1.0, 1.0, 1.0, 1.0, notRun}, 0.0}), 10.125);
    EXPECT_EQ(figures.frames(), 1u);
    EXPECT_DOUBLE_EQ(*figures.mean(Pass::LayerA), 2.0);
}

}  // namespace
