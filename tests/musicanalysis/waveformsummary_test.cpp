// The waveform summary against the samples themselves: any span answered from the pyramid
// gives the same lowest and highest sample and RMS level as reading every sample of it.
#include "musicanalysis/waveformsummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "musicanalysis/monomix.h"
#include "soundsignals.h"

using musicanalysis::WaveformColumn;
using musicanalysis::WaveformSummary;

namespace {

constexpr int rate = 44100;
constexpr int bucket = WaveformSummary::finestBucket;

// Noise with a few louder peaks of both signs, in stereo with different channels.
DecodedSound testMusic(double seconds) {
    DecodedSound sound = soundsignals::silence(seconds, rate);
    soundsignals::addNoise(sound, 0.2f);
    // The right channel a quarter of the left's, so that the mono mix is no channel.
    for (int64_t f = 0; f < sound.frames(); ++f) sound.samples[static_cast<size_t>(2 * f + 1)] *= 0.25f;
    for (double t : {0.5, 1.25, 2.0625}) soundsignals::addAt(sound, std::llround(t * rate), 1.4f);
    soundsignals::addAt(sound, std::llround(1.7 * rate), -1.6f);
    return sound;
}

// Every mono sample of the frames [first, last).
WaveformColumn readEverySample(const DecodedSound& sound, int64_t first, int64_t last) {
    std::vector<float> mono(static_cast<size_t>(last - first));
    musicanalysis::mixMono(sound, first, static_cast<int>(mono.size()), mono.data());
    double squares = 0.0;
    for (float v : mono) squares += static_cast<double>(v) * v;
    return {*std::min_element(mono.begin(), mono.end()), *std::max_element(mono.begin(), mono.end()),
            static_cast<float>(std::sqrt(squares / static_cast<double>(mono.size())))};
}

struct SpanCase {
    const char* what;
    int64_t firstBucket;
    int64_t buckets;
};

void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.what; }

class WaveformSpans : public ::testing::TestWithParam<SpanCase> {};

// Spans that start and end on bucket edges, of every size from one bucket to the whole
// music, placed so that they cross the pyramid's edges at every level.
TEST_P(WaveformSpans, AnswerAsEverySampleOfTheSpanDoes) {
    static const DecodedSound sound = testMusic(2.5);
    static const WaveformSummary summary = *WaveformSummary::of(sound);
    const SpanCase& c = GetParam();
    const int64_t buckets = (sound.frames() + bucket - 1) / bucket;
    const int64_t lastBucket = std::min(c.firstBucket + c.buckets, buckets);
    const int64_t first = c.firstBucket * bucket;
    const int64_t last = std::min(lastBucket * bucket, sound.frames());
    const std::optional<WaveformColumn> column =
        summary.column(static_cast<double>(first) / rate, static_cast<double>(lastBucket * bucket) / rate);
    ASSERT_TRUE(column);
    const WaveformColumn expected = readEverySample(sound, first, last);
    EXPECT_EQ(column->minimum, expected.minimum);
    EXPECT_EQ(column->maximum, expected.maximum);
    EXPECT_NEAR(column->rms, expected.rms, 1e-4f * expected.rms);
}

INSTANTIATE_TEST_SUITE_P(Spans, WaveformSpans,
                         ::testing::Values(SpanCase{"the first bucket", 0, 1}, SpanCase{"one bucket inside", 1234, 1},
                                           SpanCase{"three buckets across a group of four", 3, 3},
                                           SpanCase{"a peak's bucket and its neighbours", 689 - 1, 3},
                                           SpanCase{"seven buckets off every edge", 1001, 7},
                                           SpanCase{"a pixel of a long view", 517, 93},
                                           SpanCase{"a second from an odd bucket", 777, 1378},
                                           SpanCase{"the whole music", 0, 1 << 20},
                                           SpanCase{"the last buckets, the final one partial", 3440, 100},
                                           SpanCase{"all but the first bucket", 1, 1 << 20}));

TEST(WaveformSummary, SpansBetweenBucketEdgesTakeTheBucketsStartingInThem) {
    DecodedSound sound = soundsignals::silence(1.0, rate, 1);
    // A peak in bucket 10, another in bucket 11.
    soundsignals::addAt(sound, 10 * bucket + 5, 0.5f);
    soundsignals::addAt(sound, 11 * bucket + 5, -0.75f);
    const WaveformSummary summary = *WaveformSummary::of(sound);
    auto at = [&](double fromBucket, double toBucket) {
        return summary.column(fromBucket * bucket / rate, toBucket * bucket / rate);
    };
    // Bucket 10 starts in [9.5, 10.5): only it.
    EXPECT_EQ(at(9.5, 10.5)->maximum, 0.5f);
    EXPECT_EQ(at(9.5, 10.5)->minimum, 0.0f);
    // Buckets 10 and 11 start in [10, 11.9).
    EXPECT_EQ(at(10, 11.9)->minimum, -0.75f);
    // A span narrower than a bucket, starting in bucket 11, takes bucket 11.
    EXPECT_EQ(at(11.2, 11.4)->minimum, -0.75f);
    EXPECT_EQ(at(11.2, 11.4)->maximum, 0.0f);
    // Adjacent spans share no bucket: the peak of bucket 11 shows in one of them only.
    EXPECT_EQ(at(10.5, 11.0)->minimum, 0.0f);
    EXPECT_EQ(at(11.0, 11.5)->minimum, -0.75f);
}

TEST(WaveformSummary, SpansOutsideTheMusicAnswerNothingAndSpansOverItsEdgesTheirPartInIt) {
    DecodedSound sound = soundsignals::silence(1.0, rate, 1);
    soundsignals::addAt(sound, 0, 0.3f);
    soundsignals::addAt(sound, sound.frames() - 1, -0.6f);
    const WaveformSummary summary = *WaveformSummary::of(sound);
    EXPECT_FALSE(summary.column(-0.5, -0.01));
    EXPECT_FALSE(summary.column(1.001, 2.0));
    EXPECT_FALSE(summary.column(0.5, 0.5));
    EXPECT_FALSE(summary.column(0.6, 0.5));
    EXPECT_EQ(summary.column(-0.5, 0.01)->maximum, 0.3f);
    EXPECT_EQ(summary.column(0.99, 1.5)->minimum, -0.6f);
    EXPECT_EQ(summary.column(-10.0, 10.0)->maximum, 0.3f);
    EXPECT_EQ(summary.column(-10.0, 10.0)->minimum, -0.6f);
}

TEST(WaveformSummary, SummarisesTheMeanOfTheChannels) {
    DecodedSound sound = soundsignals::silence(0.1, rate, 2);
    for (int64_t f = 0; f < sound.frames(); ++f) {
        sound.samples[static_cast<size_t>(2 * f)] = 0.8f;
        sound.samples[static_cast<size_t>(2 * f + 1)] = f < sound.frames() / 2 ? -0.8f : 0.0f;
    }
    const WaveformSummary summary = *WaveformSummary::of(sound);
    // Opposite channels cancel; one channel alone shows at half its level.
    const WaveformColumn cancelled = *summary.column(0.0, 0.04);
    EXPECT_EQ(cancelled.maximum, 0.0f);
    EXPECT_EQ(cancelled.rms, 0.0f);
    const WaveformColumn alone = *summary.column(0.06, 0.1);
    EXPECT_FLOAT_EQ(alone.minimum, 0.4f);
    EXPECT_FLOAT_EQ(alone.rms, 0.4f);
}

TEST(WaveformSummary, BuildsLevelsUntilOneBucketHoldsTheMusic) {
    struct Case {
        int64_t frames;
        int levels;
    };
    for (const Case& c : {Case{1, 1}, Case{bucket, 1}, Case{bucket + 1, 2}, Case{4 * bucket, 2},
                          Case{4 * bucket + 1, 3}, Case{64 * bucket, 4}, Case{44100 * 60, 10}}) {
        DecodedSound sound;
        sound.rate = rate;
        sound.channels = 1;
        sound.samples.assign(static_cast<size_t>(c.frames), 0.1f);
        const WaveformSummary summary = *WaveformSummary::of(sound);
        EXPECT_EQ(summary.levels(), c.levels) << c.frames << " frames";
        EXPECT_FLOAT_EQ(summary.column(0.0, 1e6)->rms, 0.1f) << c.frames << " frames";
    }
}

TEST(WaveformSummary, MusicWithoutFramesAnswersNothing) {
    const WaveformSummary summary = *WaveformSummary::of(soundsignals::silence(0.0, rate));
    EXPECT_EQ(summary.levels(), 0);
    EXPECT_FALSE(summary.column(0.0, 1.0));
}

TEST(WaveformSummary, StopsWhenTheReportSaysSoAndToldItsProgressOnTheWay) {
    const DecodedSound sound = soundsignals::silence(5.0, rate);
    std::vector<double> told;
    const std::optional<WaveformSummary> stopped = WaveformSummary::of(sound, [&](double done) {
        told.push_back(done);
        return done < 0.5;
    });
    EXPECT_FALSE(stopped);
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), 0.0);
    EXPECT_GE(told.back(), 0.5);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

}  // namespace
