/*
 * Checks the oscillator's waves for period, level, offset and aliasing, and the fast sine against
 * the standard one. An Oscillator keeps its phase between calls, so setFrequency() comes first and
 * next() or render() then continue the wave from where it stopped. The spectral checks take 44100
 * samples, one second, in which every whole-number frequency fits complete cycles and can be
 * measured without leaking into the others.
 */
#include "synth/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "measure.h"

using namespace synth;

namespace {

// Takes the oscillator by value, so the caller's own does not advance.
std::vector<float> samples(Oscillator oscillator, std::size_t n) {
    std::vector<float> out(n);
    for (float& x : out) x = oscillator.next();
    return out;
}

// The amplitude of everything a 3001 Hz saw folds back below Nyquist: harmonics 8 to 40
// land on frequencies that are no harmonic of 3001 Hz.
double aliasAmplitude(const std::vector<float>& saw) {
    double sum = 0.0;
    // The 7th harmonic, 21007 Hz, is the last below Nyquist at 22050 Hz.
    for (int k = 8; k <= 40; ++k) {
        double f = std::fmod(3001.0 * k, sampleRate);
        // Harmonic 8 is at 24008 Hz and mirrors to 20092 Hz. Harmonic 15, at 45015 Hz, wraps to
        // 915 Hz and needs no mirroring.
        if (f > sampleRate / 2.0) f = sampleRate - f;
        const double a = measure::amplitudeAt(saw.data(), saw.size(), f, sampleRate);
        // Summing squares adds the power of the aliases, whatever their phases.
        sum += a * a;
    }
    return std::sqrt(sum);
}

}  // namespace

TEST(SineTurns, MatchesTheSineAtAnyPhase) {
    // The range covers negative phases and several turns. The step does not divide a turn evenly,
    // so each turn is probed at other points.
    for (double turns = -3.0; turns < 3.0; turns += 0.01237) {
        EXPECT_NEAR(sineTurns(turns), std::sin(2.0 * std::numbers::pi * turns), 2e-6) << turns;
    }
}

struct WaveCase {
    Waveform wave;
    const char* name;
};

// Shown in test names and messages.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class OscillatorWaves : public ::testing::TestWithParam<WaveCase> {};

TEST_P(OscillatorWaves, HasTheRightPeriodAmplitudeAndNoOffset) {
    Oscillator oscillator(GetParam().wave);
    oscillator.setFrequency(441.0);  // exactly 100 samples per period
    const std::vector<float> x = samples(oscillator, 44100);
    EXPECT_NEAR(measure::peak(x), 1.0, 0.1);
    double mean = 0.0;
    for (float v : x) mean += v;
    // The samples hold exactly 441 whole periods, so a part of a period cannot shift the mean.
    EXPECT_NEAR(mean / x.size(), 0.0, 1e-3);
    // Periodic with 100 samples, and not with half of that.
    double periodDifference = 0.0;
    double halfDifference = 0.0;
    for (std::size_t i = 0; i + 100 < x.size(); ++i) {
        periodDifference = std::max(periodDifference, static_cast<double>(std::fabs(x[i + 100] - x[i])));
        // A wave at twice the frequency would also repeat after 100 samples; only this comparison
        // tells it apart. The loop's bound for i + 100 covers i + 50 too.
        halfDifference = std::max(halfDifference, static_cast<double>(std::fabs(x[i + 50] - x[i])));
    }
    EXPECT_LT(periodDifference, 1e-3);
    EXPECT_GT(halfDifference, 0.5);
}

// A period is about 35.7 samples, so over the 200 blocks the wave wraps at changing places within
// a block, and render() must carry the phase from one block to the next. The tolerance allows the
// two paths to differ slightly.
TEST_P(OscillatorWaves, RenderingABlockGivesTheSameWaveAsSampleBySample) {
    Oscillator bySample(GetParam().wave, 0.3);
    Oscillator byBlock(GetParam().wave, 0.3);
    bySample.setFrequency(1234.5);
    byBlock.setFrequency(1234.5);
    std::vector<float> block(32);
    for (int b = 0; b < 200; ++b) {
        byBlock.render(block.data(), 32);
        for (int k = 0; k < 32; ++k) ASSERT_NEAR(block[k], bySample.next(), 2e-3) << "block " << b << " sample " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(All, OscillatorWaves,
                         ::testing::Values(WaveCase{Waveform::Sine, "Sine"}, WaveCase{Waveform::Saw, "Saw"},
                                           WaveCase{Waveform::Square, "Square"},
                                           WaveCase{Waveform::Triangle, "Triangle"}),
                         [](const ::testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(Oscillator, BandLimitedSawFoldsBackFarLessThanANaiveOne) {
    Oscillator saw(Waveform::Saw);
    saw.setFrequency(3001.0);
    const std::vector<float> blep = samples(saw, 44100);
    std::vector<float> naive(44100);
    double phase = 0.0;
    for (float& x : naive) {
        x = static_cast<float>(2.0 * phase - 1.0);
        phase += 3001.0 / sampleRate;
        // Keeps the phase in 0..1, so the ramp drops from near 1 back to near -1.
        phase -= std::floor(phase);
    }
    // The fundamental is the same, the aliases at least 10 dB lower.
    EXPECT_NEAR(measure::amplitudeAt(blep.data(), blep.size(), 3001.0, sampleRate),
                measure::amplitudeAt(naive.data(), naive.size(), 3001.0, sampleRate), 0.02);
    // Comparing aliases is fair only because the fundamentals matched: a quieter saw would have
    // quieter aliases too.
    EXPECT_LT(measure::db(aliasAmplitude(blep)), measure::db(aliasAmplitude(naive)) - 10.0);
}

TEST(Oscillator, FrequenciesAboveAQuarterOfTheRateAreClamped) {
    Oscillator high(Waveform::Saw);
    Oscillator quarter(Waveform::Saw);
    high.setFrequency(20000.0);
    quarter.setFrequency(sampleRate * 0.25);
    // 20000 Hz is above the limit of 11025 Hz, so both must run at the same clamped frequency and
    // agree exactly.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(high.next(), quarter.next());
}
