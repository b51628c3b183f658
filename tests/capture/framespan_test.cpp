// Which frames a span holds, their show times and the sound that goes with them.
#include <gtest/gtest.h>

#include "capture/framespan.h"

TEST(FrameSpan, TheWholeShowAt60IsFrom0For4980Frames) {
    const capture::FrameSpan span = capture::frameSpan(-3.0, 80.0, 60);
    EXPECT_EQ(span.first, 0);
    EXPECT_EQ(span.count, 4980);
    EXPECT_DOUBLE_EQ(span.seconds(), 83.0);
    EXPECT_EQ(span.wavStart(), 0.0);
    EXPECT_EQ(span.firstSample(44100), 0);
    EXPECT_EQ(span.samplesFor(span.count, 44100), 83 * 44100);
}

TEST(FrameSpan, FrameKIsAtShowStartPlusKOverFpsExactly) {
    for (int fps : {1, 24, 25, 30, 60, 144, 240}) {
        const capture::FrameSpan span = capture::frameSpan(-3.0, 80.0, fps);
        for (int64_t k : {int64_t{0}, int64_t{1}, int64_t{7}, span.count / 3, span.count - 1}) {
            EXPECT_EQ(span.showTime(k), -3.0 + static_cast<double>(k) / fps) << fps << " " << k;
        }
    }
}

struct SpanCase {
    double from;
    double to;
    int fps;
    int64_t first;
    int64_t count;
};

TEST(FrameSpan, SpansKeepTheFramesTheyNameFromInclusiveToExclusive) {
    const SpanCase cases[] = {
        {0.0, 1.0, 60, 180, 60},     // a second from the show's start
        {0.1, 0.2, 30, 93, 3},       // decimal seconds that are frame times
        {0.01, 1.0, 60, 181, 59},    // a start between frames takes the next frame
        {0.0, 0.01, 60, 180, 1},     // an end between frames keeps the frame before it
        {79.5, 80.0, 60, 4950, 30},  // up to the end of the show
        {-3.0, -2.0, 25, 0, 25},    {1.0, 3.0, 30, 120, 60}, {0.2, 0.7, 1, 4, 0},  // no frame in the span
    };
    for (const SpanCase& c : cases) {
        const capture::FrameSpan span = capture::frameSpan(c.from, c.to, c.fps);
        EXPECT_EQ(span.first, c.first) << c.from << " " << c.to << " " << c.fps;
        EXPECT_EQ(span.count, c.count) << c.from << " " << c.to << " " << c.fps;
    }
}

TEST(FrameSpan, SoundStartsAtTheFirstFramesWavTimeAndCoversEveryFrame) {
    const capture::FrameSpan span = capture::frameSpan(1.0, 3.0, 30);
    EXPECT_DOUBLE_EQ(span.wavStart(), 4.0);
    EXPECT_EQ(span.firstSample(44100), 4 * 44100);
    EXPECT_EQ(span.firstSample(48000), 4 * 48000);
    // Per frame and in total, without drift: frame boundaries land on whole samples where
    // the rates allow and the total matches the length.
    EXPECT_EQ(span.samplesFor(1, 48000), 1600);
    EXPECT_EQ(span.samplesFor(span.count, 44100), 2 * 44100);
    const capture::FrameSpan odd = capture::frameSpan(0.0, 10.0, 7);
    int64_t previous = 0;
    for (int64_t k = 1; k <= odd.count; ++k) {
        const int64_t now = odd.samplesFor(k, 48000);
        EXPECT_GE(now - previous, 6857);
        EXPECT_LE(now - previous, 6858);
        previous = now;
    }
    EXPECT_EQ(previous, 10 * 48000);
}

TEST(FrameSpan, TheSimulationStepsOnEveryFrameAndAtLeast30TimesASecond) {
    const std::pair<int, double> cases[] = {{60, 60}, {30, 30}, {25, 50},     {24, 48},  {10, 30},
                                            {7, 35},  {1, 30},  {29, 29 * 2}, {240, 240}};
    for (const auto& [fps, rate] : cases) EXPECT_EQ(capture::simulationRate(fps), rate) << fps;
}
