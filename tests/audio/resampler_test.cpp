// Resampling and channel matching: with either converter a tone keeps its frequency and
// level at every rate change the soundtrack may need, the length is the input's in
// seconds, a click stays at its time; the draft converter keeps less of the top of the
// band; a sound already at the rate passes through untouched.
#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "soundfixtures.h"

namespace {

using namespace soundfixtures;

const std::pair<ResampleQuality, std::string> qualities[] = {{ResampleQuality::Fine, "fine"},
                                                             {ResampleQuality::Draft, "draft"}};

// Up, down, small and large steps: 44.1 kHz music on a 48 kHz device and back, a 22.05 kHz
// file on a fast device, a 96 or 192 kHz master on an ordinary one. A tone of 1 kHz (and
// 1.5 kHz on channel 1) keeps its frequency within 0.01 % (a misread ratio is off by
// percents) and its level within 0.05 dB (the converter's passband ripple is far smaller),
// measured away from the ends.
TEST(Resample, KeepsEachChannelsToneAndTheLengthInSeconds) {
    struct Case {
        int from;
        int to;
        int channels;
    };
    const Case cases[] = {
        {44100, 48000, 2}, {48000, 44100, 2},  {22050, 192000, 1},
        {96000, 44100, 2}, {192000, 48000, 1}, {8000, 44100, 2},
    };
    for (const auto& [quality, name] : qualities)
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ", " + std::to_string(c.from) + " Hz to " + std::to_string(c.to) + " Hz");
            const DecodedSound source = sines(c.from, c.channels, 0.5, 1000.0, 0.5);
            const SoundResult result = resample(source, c.to, quality);
            ASSERT_TRUE(result.sound) << result.error;
            const DecodedSound& sound = *result.sound;
            EXPECT_EQ(sound.rate, c.to);
            ASSERT_EQ(sound.channels, c.channels);
            EXPECT_EQ(sound.frames(), std::llround(static_cast<double>(source.frames()) * c.to / c.from));
            EXPECT_DOUBLE_EQ(sound.seconds(), 0.5);
            for (int ch = 0; ch < c.channels; ++ch) {
                SCOPED_TRACE("channel " + std::to_string(ch));
                const std::vector<double> got = channelOf(sound, ch, sound.frames() / 8, sound.frames() * 7 / 8);
                const std::vector<double> want = channelOf(source, ch, source.frames() / 8, source.frames() * 7 / 8);
                const double hertz = 1000.0 * (1.0 + ch / 2.0);
                EXPECT_NEAR(frequencyOf(got, c.to), hertz, 1e-4 * hertz);
                EXPECT_NEAR(decibels(rmsOf(got) / rmsOf(want)), 0.0, 0.05);
            }
        }
}

// The converter's output is aligned with its input: a click at 0.3 s is at 0.3 s after
// resampling, within a sample of the new rate, in either direction.
TEST(Resample, AClickStaysAtItsTime) {
    for (const auto& [quality, name] : qualities)
        for (const auto& [from, to] : {std::pair{44100, 48000}, std::pair{48000, 44100}, std::pair{22050, 96000}}) {
            SCOPED_TRACE(name + ", " + std::to_string(from) + " Hz to " + std::to_string(to) + " Hz");
            DecodedSound click;
            click.rate = from;
            click.channels = 1;
            click.samples.assign(static_cast<size_t>(from), 0.0f);
            click.samples[static_cast<size_t>(std::llround(0.3 * from))] = 1.0f;
            const SoundResult result = resample(click, to, quality);
            ASSERT_TRUE(result.sound) << result.error;
            const std::vector<float>& samples = result.sound->samples;
            const auto peak = std::max_element(samples.begin(), samples.end());
            EXPECT_NEAR(static_cast<double>(peak - samples.begin()), 0.3 * to, 1.0);
        }
}

// The draft converter is the cheaper one that keeps less of the band: a 19 kHz tone in
// 44.1 kHz music (86 % of the band) comes through the fine converter within half a dB and
// is cut by more than 6 dB by the draft one, while both keep a 15 kHz tone within half a dB.
TEST(Resample, TheDraftConverterKeepsLessOfTheTopOfTheBand) {
    for (const double hertz : {15000.0, 19000.0}) {
        SCOPED_TRACE(std::to_string(hertz) + " Hz");
        const DecodedSound source = sines(44100, 1, 0.5, hertz, 0.5);
        const std::vector<double> want = channelOf(source, 0, source.frames() / 8, source.frames() * 7 / 8);
        double level[2] = {};
        for (const auto& [quality, name] : qualities) {
            const SoundResult result = resample(source, 48000, quality);
            ASSERT_TRUE(result.sound) << result.error;
            const DecodedSound& sound = *result.sound;
            level[quality == ResampleQuality::Draft] =
                decibels(rmsOf(channelOf(sound, 0, sound.frames() / 8, sound.frames() * 7 / 8)) / rmsOf(want));
        }
        EXPECT_NEAR(level[0], 0.0, 0.5) << "fine";
        if (hertz < 16000.0) {
            EXPECT_NEAR(level[1], 0.0, 0.5) << "draft";
        } else {
            EXPECT_LT(level[1], -6.0) << "draft";
        }
    }
}

TEST(Resample, ASoundAtTheRateAlreadyPassesThroughUntouched) {
    const DecodedSound source = sines(44100, 2, 0.1, 440.0, 0.7);
    const SoundResult result = resample(source, 44100);
    ASSERT_TRUE(result.sound);
    EXPECT_EQ(result.sound->samples, source.samples);
    EXPECT_EQ(result.sound->rate, 44100);
}

TEST(Resample, RatesTooFarApartAreRefusedSayingSo) {
    const DecodedSound source = sines(1000, 1, 0.1, 100.0, 0.5);
    const SoundResult result = resample(source, 384000);
    EXPECT_FALSE(result.sound);
    EXPECT_EQ(result.error, "cannot resample 1000 Hz to 384000 Hz: too far apart");
}

TEST(WithChannels, MonoGoesToBothSidesAndStereoIsAveraged) {
    DecodedSound mono;
    mono.rate = 8000;
    mono.channels = 1;
    mono.samples = {0.5f, -0.25f};
    const DecodedSound stereo = withChannels(mono, 2);
    EXPECT_EQ(stereo.channels, 2);
    EXPECT_EQ(stereo.rate, 8000);
    EXPECT_EQ(stereo.samples, (std::vector<float>{0.5f, 0.5f, -0.25f, -0.25f}));

    DecodedSound pair;
    pair.rate = 8000;
    pair.channels = 2;
    pair.samples = {0.5f, -0.25f, 1.0f, 0.0f};
    EXPECT_EQ(withChannels(pair, 1).samples, (std::vector<float>{0.125f, 0.5f}));
    EXPECT_EQ(withChannels(pair, 2).samples, pair.samples);
}

TEST(ConvertSound, MatchesChannelsAndRate) {
    const DecodedSound mono = sines(22050, 1, 0.2, 500.0, 0.5);
    const SoundResult result = convertSound(mono, {44100, 2});
    ASSERT_TRUE(result.sound) << result.error;
    EXPECT_EQ(formatOf(*result.sound), (SoundFormat{44100, 2}));
    EXPECT_EQ(result.sound->frames(), 2 * mono.frames());
    // Both sides the same music.
    for (int64_t f = 0; f < result.sound->frames(); ++f)
        ASSERT_EQ(result.sound->samples[static_cast<size_t>(2 * f)],
                  result.sound->samples[static_cast<size_t>(2 * f + 1)]);
}

}  // namespace
