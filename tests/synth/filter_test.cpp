#include "synth/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "measure.h"
#include "synth/timing.h"

using namespace synth;

namespace {

// The gain of a filter for a sine at `hz`, measured after it has settled.
template <typename Process>
double gainAt(double hz, Process process) {
    std::vector<float> out(sampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = process(static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / sampleRate)));
    }
    const std::size_t settled = out.size() / 2;
    return measure::amplitudeAt(out.data() + settled, out.size() - settled, hz, sampleRate);
}

struct ResponseCase {
    const char* name;
    FilterMode mode;
    double hz;          // probe frequency, for a cutoff of 1 kHz and Q 0.707
    double expectedDb;  // of the analogue prototype at the frequency the bilinear map warps to
    double toleranceDb;
};

// Shown in test names and messages.
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class SvFilterResponse : public ::testing::TestWithParam<ResponseCase> {};

}  // namespace

TEST_P(SvFilterResponse, FollowsTheTwelveDecibelPerOctaveShape) {
    SvFilter filter(GetParam().mode);
    filter.setup(1000.0, 0.707);
    const double gain = gainAt(GetParam().hz, [&](float x) { return filter.process(x); });
    EXPECT_NEAR(measure::db(gain), GetParam().expectedDb, GetParam().toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SvFilterResponse,
    ::testing::Values(ResponseCase{"LowpassPassesLows", FilterMode::Lowpass, 50.0, 0.0, 0.1},
                      ResponseCase{"LowpassIsThreeDecibelsDownAtCutoff", FilterMode::Lowpass, 1000.0, -3.0, 0.2},
                      ResponseCase{"LowpassFallsTwelveDecibelsPerOctave", FilterMode::Lowpass, 8000.0, -38.1, 0.5},
                      ResponseCase{"HighpassPassesHighs", FilterMode::Highpass, 15000.0, 0.0, 0.2},
                      ResponseCase{"HighpassBlocksLows", FilterMode::Highpass, 125.0, -36.0, 1.0},
                      ResponseCase{"BandpassPeaksAtCutoff", FilterMode::Bandpass, 1000.0, -3.0, 0.2},
                      ResponseCase{"BandpassBlocksBothSides", FilterMode::Bandpass, 100.0, -20.0, 0.5}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) { return std::string(info.param.name); });

TEST(SvFilter, ResonanceRaisesThePeakAtTheCutoff) {
    SvFilter flat(FilterMode::Lowpass);
    SvFilter resonant(FilterMode::Lowpass);
    flat.setup(2000.0, 0.707);
    resonant.setup(2000.0, 4.0);
    const double flatGain = gainAt(2000.0, [&](float x) { return flat.process(x); });
    const double resonantGain = gainAt(2000.0, [&](float x) { return resonant.process(x); });
    // The gain at the cutoff equals Q.
    EXPECT_NEAR(measure::db(resonantGain) - measure::db(flatGain), measure::db(4.0 / 0.707), 0.3);
}

TEST(SvFilter, CutoffsBeyondNyquistAreClampedAndStayStable) {
    SvFilter filter(FilterMode::Lowpass);
    filter.setup(1e6, 0.707);
    float last = 0.0f;
    for (int i = 0; i < 10000; ++i) last = filter.process(i % 2 ? 1.0f : -1.0f);
    EXPECT_TRUE(std::isfinite(last));
    EXPECT_LT(std::fabs(last), 2.0f);
}

TEST(OnePole, LowpassAndHighpassSplitTheSignal) {
    OnePole low;
    OnePole high;
    low.setup(500.0);
    high.setup(500.0);
    EXPECT_NEAR(measure::db(gainAt(500.0, [&](float x) { return low.lowpass(x); })), -3.0, 0.3);
    EXPECT_NEAR(measure::db(gainAt(20.0, [&](float x) { return low.lowpass(x); })), 0.0, 0.1);
    EXPECT_NEAR(measure::db(gainAt(20.0, [&](float x) { return high.highpass(x); })), -28.0, 1.0);
    EXPECT_NEAR(measure::db(gainAt(12000.0, [&](float x) { return high.highpass(x); })), -0.3, 0.2);
}
