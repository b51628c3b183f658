#include "synth/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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

// The one-pole's response from its formula: y[n] = y[n-1] + a (x[n] - y[n-1]) with
// a = 1 - exp(-2 pi fc / fs) has H(z) = a / (1 - (1 - a) z^-1) as its lowpass and 1 - H(z)
// as its highpass; evaluated on the unit circle at `hz`.
double onePoleDb(double cutoffHz, double hz, bool highpass) {
    const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / sampleRate);
    const std::complex<double> zInverse = std::polar(1.0, -2.0 * std::numbers::pi * hz / sampleRate);
    const std::complex<double> low = a / (1.0 - (1.0 - a) * zInverse);
    return measure::db(std::abs(highpass ? 1.0 - low : low));
}

TEST(OnePole, LowpassAndHighpassSplitTheSignal) {
    const struct {
        double hz;
        bool highpass;
    } cases[] = {{500.0, false}, {20.0, false}, {5000.0, false}, {20.0, true}, {500.0, true}, {12000.0, true}};
    for (const auto& c : cases) {
        OnePole filter;
        filter.setup(500.0);
        const double gain =
            gainAt(c.hz, [&](float x) { return c.highpass ? filter.highpass(x) : filter.lowpass(x); });
        EXPECT_NEAR(measure::db(gain), onePoleDb(500.0, c.hz, c.highpass), 0.05)
            << (c.highpass ? "highpass " : "lowpass ") << c.hz << " Hz";
    }
}
