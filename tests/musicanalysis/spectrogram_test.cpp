// The spectrum of sines and silence: each sine shows in the band of its frequency at its
// level against a full-scale sine, and nowhere far from it.
#include "musicanalysis/spectrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "soundsignals.h"

using musicanalysis::Spectrogram;

namespace {

constexpr int bands = Spectrogram::bandCount;

// The band that holds `hz`.
int bandOf(const Spectrogram& spectrum, double hz) {
    for (int band = 0; band < bands; ++band)
        if (hz >= spectrum.bandEdgeHz(band) && hz < spectrum.bandEdgeHz(band + 1)) return band;
    return -1;
}

Spectrogram spectrumOf(const DecodedSound& sound) {
    std::string failure;
    std::optional<Spectrogram> spectrum = Spectrogram::of(sound, failure);
    EXPECT_TRUE(spectrum) << failure;
    return spectrum ? std::move(*spectrum) : Spectrogram{};
}

struct SineCase {
    double hz;
    float amplitude;
    int rate;
};

void PrintTo(const SineCase& c, std::ostream* out) {
    *out << c.hz << " Hz at " << c.amplitude << ", " << c.rate << " Hz";
}

class Sines : public ::testing::TestWithParam<SineCase> {};

TEST_P(Sines, ShowInTheirBandAtTheirLevelAndNotFarFromIt) {
    const SineCase& c = GetParam();
    // The sine over the second half of two seconds.
    DecodedSound sound = soundsignals::silence(2.0, c.rate);
    soundsignals::addSine(sound, 1.0, 2.0, c.hz, c.amplitude);
    const Spectrogram spectrum = spectrumOf(sound);
    const int band = bandOf(spectrum, c.hz);
    ASSERT_GE(band, 0);

    const std::vector<float> levels = *spectrum.column(1.3, 1.7);
    const float expected = 20.0f * std::log10(c.amplitude);
    // A sine near a band's edge leaves part of its energy in the next band.
    const float inBand = std::max(levels[static_cast<size_t>(band)],
                                  std::max(levels[static_cast<size_t>(std::max(band - 1, 0))],
                                           levels[static_cast<size_t>(std::min(band + 1, bands - 1))]));
    // Where the bands are narrower than the transform's bins (below about 150 Hz), a band
    // reads one bin, which holds less than the sine's whole energy when the sine lies
    // between bins.
    const bool narrow = spectrum.bandEdgeHz(band + 1) - spectrum.bandEdgeHz(band) <
                        static_cast<double>(c.rate) / Spectrogram::windowFrames;
    EXPECT_NEAR(levels[static_cast<size_t>(band)], expected, narrow ? 4.0f : 3.0f);
    EXPECT_NEAR(inBand, expected, narrow ? 4.0f : 1.0f);
    EXPECT_LE(std::abs(std::max_element(levels.begin(), levels.end()) - levels.begin() - band), narrow ? 1 : 0);
    // Two octaves and more away, the window's leakage is far down.
    for (int other = 0; other < bands; ++other) {
        const double middle = std::sqrt(spectrum.bandEdgeHz(other) * spectrum.bandEdgeHz(other + 1));
        if (std::abs(std::log2(middle / c.hz)) >= 2.0) {
            EXPECT_LT(levels[static_cast<size_t>(other)], expected - 60.0f) << "band " << other;
        }
    }
    // In the silent first half, every band reads the floor.
    const std::vector<float> quiet = *spectrum.column(0.1, 0.9);
    for (float level : quiet) EXPECT_EQ(level, Spectrogram::floorDb);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Sines,
                         ::testing::Values(SineCase{1000.0, 1.0f, 44100}, SineCase{100.0, 0.5f, 44100},
                                           SineCase{440.0, 0.1f, 48000}, SineCase{5000.0, 0.25f, 44100},
                                           SineCase{12000.0, 0.5f, 44100}, SineCase{3000.0, 0.01f, 22050}));

TEST(Spectrogram, BandsRunFromThirtyHertzUpToSixteenKilohertzOrHalfTheRate) {
    struct Case {
        int rate;
        double top;
    };
    for (const Case& c : {Case{44100, 16000.0}, Case{48000, 16000.0}, Case{22050, 11025.0}}) {
        const Spectrogram spectrum = spectrumOf(soundsignals::silence(0.1, c.rate));
        EXPECT_DOUBLE_EQ(spectrum.bandEdgeHz(0), 30.0);
        EXPECT_NEAR(spectrum.bandEdgeHz(bands), c.top, 1e-6);
        // Evenly spaced in log frequency.
        const double ratio = spectrum.bandEdgeHz(1) / spectrum.bandEdgeHz(0);
        for (int band = 1; band < bands; ++band)
            EXPECT_NEAR(spectrum.bandEdgeHz(band + 1) / spectrum.bandEdgeHz(band), ratio, 1e-9);
    }
}

TEST(Spectrogram, ColumnsTakeTheLoudestSliceCentredInThemAndTheNearestWhenNoneIs) {
    // A burst of 1 kHz 50 ms long at 1 s, in 3 s of silence.
    DecodedSound sound = soundsignals::silence(3.0, 44100);
    soundsignals::addSine(sound, 1.0, 1.05, 1000.0, 1.0f);
    const Spectrogram spectrum = spectrumOf(sound);
    const int band = bandOf(spectrum, 1000.0);
    auto level = [&](double from, double to) { return (*spectrum.column(from, to))[static_cast<size_t>(band)]; };
    // A wide column over the burst shows it at full level, as a column of only it does.
    EXPECT_GT(level(0.0, 3.0), -3.0f);
    EXPECT_GT(level(1.0, 1.05), -3.0f);
    // Columns well clear of it (a window's half is 23 ms) read silence.
    EXPECT_EQ(level(0.0, 0.9), Spectrogram::floorDb);
    EXPECT_EQ(level(1.2, 3.0), Spectrogram::floorDb);
    // A column much narrower than a slice still reads the slice nearest to it.
    EXPECT_GT(level(1.025, 1.0251), -3.0f);
    EXPECT_EQ(level(2.0, 2.0001), Spectrogram::floorDb);
    // Outside the music: nothing.
    EXPECT_FALSE(spectrum.column(-1.0, -0.1));
    EXPECT_FALSE(spectrum.column(3.1, 4.0));
    EXPECT_EQ(spectrum.slices(), static_cast<int>(std::ceil(3.0 * 44100 / Spectrogram::hopFrames)));
}

TEST(Spectrogram, StopsWhenTheReportSaysSo) {
    const DecodedSound sound = soundsignals::silence(10.0, 44100);
    std::string failure;
    int told = 0;
    EXPECT_FALSE(Spectrogram::of(sound, failure, [&](double) { return ++told < 2; }));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(failure, "");
}

}  // namespace
