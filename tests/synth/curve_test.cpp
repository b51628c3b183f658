/*
 * Checks one shared curve at chosen times, covering its linear, smooth and held segments, its jump
 * and both ends, and then curves that have no points.
 */
#include "synth/curve.h"

#include <gtest/gtest.h>

#include <string>

using namespace synth;

namespace {

// The name also becomes the test's name, so it must be unique and free of spaces and punctuation.
struct CurveCase {
    const char* name;
    double time;
    double expected;
};

// Shown in test names and messages.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

// 0 at 1, rising linearly to 10 at 3, easing smoothly to 20 at 5, holding 20 until 7,
// where it jumps to 30 and ramps down to 0 at 9.
const Curve curve{{1, 0}, {3, 10, Ease::Smooth}, {5, 20, Ease::Hold}, {7, 20}, {7, 30}, {9, 0}};

class CurveValues : public ::testing::TestWithParam<CurveCase> {};

}  // namespace

TEST_P(CurveValues, InterpolateBetweenTheirBreakpoints) {
    EXPECT_NEAR(curve.at(GetParam().time), GetParam().expected, 1e-9);
}

// At 3.5 the smooth segment is a quarter done: 0.5 - 0.5 * cos(45 degrees) is about 0.146, giving
// 11.46 where a straight line would give 12.5. At 8 the ramp from 30 to 0 is halfway, hence 15.
INSTANTIATE_TEST_SUITE_P(
    Segments, CurveValues,
    ::testing::Values(CurveCase{"BeforeTheFirstPointKeepsItsValue", -5.0, 0.0}, CurveCase{"LinearHalfway", 2.0, 5.0},
                      CurveCase{"LinearAtAPoint", 3.0, 10.0}, CurveCase{"SmoothHalfway", 4.0, 15.0},
                      CurveCase{"SmoothStartsGently", 3.5, 10.0 + 10.0 * (0.5 - 0.5 * 0.7071067811865476)},
                      CurveCase{"HoldKeepsTheValue", 6.9, 20.0}, CurveCase{"AJumpTakesTheLaterPoint", 7.0, 30.0},
                      CurveCase{"AfterAJump", 8.0, 15.0}, CurveCase{"AfterTheLastPointKeepsItsValue", 100.0, 0.0}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(Curve, WithoutPointsItIsTheFallback) {
    // The fallback is 1 unless the constructor is given another.
    EXPECT_EQ(Curve().at(3.0), 1.0);
    EXPECT_EQ(Curve(0.25).at(-3.0), 0.25);
}
