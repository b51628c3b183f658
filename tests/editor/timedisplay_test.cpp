/*
 * Checks where the time display's parts lie and what its readout says, without drawing: the
 * layouts come from plain window sizes and the text from a filled-in TimeDisplayInfo, so no GL
 * context is needed. The strip and the pass table are held to bounds and to relations between
 * their own fields, which leaves room for small shifts in layout. The readout is compared as a
 * whole string, so a changed separator, order or rounding fails its cases.
 */
#include "editor/overlay/timedisplay.h"

#include <gtest/gtest.h>

#include "score/tempomap.h"
#include "timeline/timeline.h"

namespace {

TEST(TimelineStrip, RunsAlongTheBottomOfTheWindow) {
    const TimelineStrip strip = TimelineStrip::inWindow(1280, 720, timeline::showStart, timeline::showEnd);
    // The strip has to lie within the lowest 60 pixels; the second window repeats that bound at
    // its own height, 400 - 60 = 340.
    EXPECT_GT(strip.y, 720.0f - 60.0f);
    EXPECT_LE(strip.y + strip.h, 720.0f);
    EXPECT_GE(strip.x, 0.0f);
    EXPECT_LE(strip.x + strip.w, 1280.0f);
    EXPECT_GT(strip.w, 1200.0f);
    // Follows a resize.
    const TimelineStrip wide = TimelineStrip::inWindow(1920, 400, timeline::showStart, timeline::showEnd);
    EXPECT_GT(wide.w, 1800.0f);
    EXPECT_GT(wide.y, 340.0f);
}

TEST(TimelineStrip, MapsItsWidthOntoTheWholeShow) {
    const TimelineStrip strip = TimelineStrip::inWindow(1280, 720, timeline::showStart, timeline::showEnd);
    EXPECT_DOUBLE_EQ(strip.timeAt(strip.x), timeline::showStart);
    EXPECT_NEAR(strip.timeAt(strip.x + strip.w), timeline::showEnd, 1e-9);
    // Positions beyond either end are held at the show's ends, not extrapolated.
    EXPECT_DOUBLE_EQ(strip.timeAt(strip.x - 50), timeline::showStart);
    EXPECT_DOUBLE_EQ(strip.timeAt(strip.x + strip.w + 50), timeline::showEnd);
    // With over 1200 pixels for 83 seconds a pixel is about 0.07 s, so this tolerance is a small
    // fraction of a pixel.
    for (double t : {-3.0, 0.0, 12.5, 40.0, 80.0}) EXPECT_NEAR(strip.timeAt(strip.xAt(t)), t, 1e-4) << t;
    // Show time 0 lies 3/83 of the way along.
    EXPECT_NEAR(strip.xAt(0.0), strip.x + strip.w * 3.0f / 83.0f, 1e-3);
}

TEST(TimelineStrip, TakesClicksOnlyInsideIt) {
    const TimelineStrip strip = TimelineStrip::inWindow(1280, 720, timeline::showStart, timeline::showEnd);
    EXPECT_TRUE(strip.contains(strip.x + 1, strip.y + 1));
    EXPECT_TRUE(strip.contains(strip.x + strip.w - 1, strip.y + strip.h - 1));
    EXPECT_FALSE(strip.contains(strip.x + 10, strip.y - 1));
    // The bottom edge is exclusive: a point at exactly y + h is already outside.
    EXPECT_FALSE(strip.contains(strip.x + 10, strip.y + strip.h));
    EXPECT_FALSE(strip.contains(strip.x - 1, strip.y + 5));
    EXPECT_FALSE(strip.contains(100, 100));
}

TEST(PassTableBox, LiesBelowTheReadoutAtTheRightEdgeClearOfTheSliderColumn) {
    for (const float width : {640.0f, 1280.0f, 1920.0f}) {
        const PassTableBox box = PassTableBox::inWindow(width, 8);
        // The readout's box is 22 pixels high, 8 from the top.
        EXPECT_GE(box.y, 30.0f) << width;
        EXPECT_LE(box.x + box.w, width) << width;
        // Together with the check before it, this holds the right edge within 20 pixels of the
        // window's.
        EXPECT_GT(box.x + box.w, width - 20.0f) << width;
        // The slider column is 200 pixels wide.
        EXPECT_GT(box.x, 200.0f) << width;
    }
    // One line per row.
    const PassTableBox eight = PassTableBox::inWindow(1280, 8);
    const PassTableBox nine = PassTableBox::inWindow(1280, 9);
    EXPECT_GT(nine.h, eight.h);
    // The top stays put, so a further row lengthens the table downwards.
    EXPECT_EQ(nine.y, eight.y);
}

// The cases fill `info` by position, so a member added among the first eight of TimeDisplayInfo
// would shift their values. The two defaults let a case leave out the preview size and the music
// text.
struct ReadoutCase {
    TimeDisplayInfo info;
    std::string text;
    float previewScale = 1.0f;
    std::string music = {};
};

class TimeReadout : public ::testing::TestWithParam<ReadoutCase> {};

// The bar and beat come from the editor's tempo map; here the default one's (120 beats a
// minute in bars of six from show time 0).
TEST_P(TimeReadout, ShowsTimeBarBeatFrameTimeAndState) {
    TimeDisplayInfo info = GetParam().info;
    // The readout takes bar and beat from `at`, so it is set from the case's time: 12.75 s is 0.75
    // s into the bar starting at 12 s, past one beat of 0.5 s, hence bar 5.2.
    info.at = TempoMap(defaultTempo()).barBeatAt(info.showTime);
    info.previewScale = GetParam().previewScale;
    info.music = GetParam().music;
    EXPECT_EQ(timeReadout(info), GetParam().text);
}

// Some expected texts pin down rounding: 41.25 is exact in binary and prints as 41.2, the tie
// going to the even digit; progress 0.426 is cut to 42 %, not rounded to 43, and 1.5 is held at
// 100 %. Empty texts leave no extra gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeReadout,
    ::testing::Values(
        ReadoutCase{{0.0, 41.25, EditorState::Paused, 0.0, {}, {}, {}, {}}, "0.00 s  bar 1.1  41.2 ms  paused"},
        ReadoutCase{{12.75, 38.0, EditorState::Playing, 0.0, {}, {}, {}, {}}, "12.75 s  bar 5.2  38.0 ms  playing"},
        ReadoutCase{{-2.5, 5.0, EditorState::Paused, 0.0, {}, {}, {}, {}}, "-2.50 s  bar 0.2  5.0 ms  paused"},
        ReadoutCase{{13.0, 40.0, EditorState::Looping, 0.0, timegrid::LoopSpan{12.0, 15.0}, {}, {}, {}},
                    "13.00 s  bar 5.3  40.0 ms  looping 12-15 s"},
        ReadoutCase{{13.0, 40.0, EditorState::Paused, 0.0, timegrid::LoopSpan{12.0, 15.0}, {}, {}, {}},
                    "13.00 s  bar 5.3  40.0 ms  paused, loop 12-15 s"},
        ReadoutCase{{60.0, 40.0, EditorState::Seeking, 0.426, {}, {}, {}, {}},
                    "60.00 s  bar 21.1  40.0 ms  seeking 42 %"},
        ReadoutCase{{80.0, 40.0, EditorState::Seeking, 1.5, {}, {}, {}, {}},
                    "80.00 s  bar 27.5  40.0 ms  seeking 100 %"},
        ReadoutCase{{0.0, 41.25, EditorState::Paused, 0.0, {}, {}, "shader errors", {}},
                    "0.00 s  bar 1.1  41.2 ms  paused  shader errors"},
        ReadoutCase{{0.0, 41.25, EditorState::Paused, 0.0, {}, {}, "shaders ok", "score file"},
                    "0.00 s  bar 1.1  41.2 ms  paused  shaders ok  score file"},
        ReadoutCase{{0.0, 41.25, EditorState::Playing, 0.0, {}, {}, "", "built-in score, score errors"},
                    "0.00 s  bar 1.1  41.2 ms  playing  built-in score, score errors"},
        // A preview's size, as the key offers them and as set otherwise; the full picture
        // says none (above).
        ReadoutCase{{12.75, 14.0, EditorState::Playing, 0.0, {}, {}, {}, {}}, "12.75 s  bar 5.2  14.0 ms  1/2 size  playing",
                    0.5f},
        ReadoutCase{{12.75, 9.5, EditorState::Paused, 0.0, {}, {}, "shaders ok", {}},
                    "12.75 s  bar 5.2  9.5 ms  1/4 size  paused  shaders ok", 0.25f},
        ReadoutCase{{0.0, 20.0, EditorState::Paused, 0.0, {}, {}, {}, {}}, "0.00 s  bar 1.1  20.0 ms  0.3 size  paused",
                    0.3f},
        // The song's state last, with or without the others.
        ReadoutCase{{0.0, 41.25, EditorState::Playing, 0.0, {}, {}, "shaders ok", "score file"},
                    "0.00 s  bar 1.1  41.2 ms  playing  shaders ok  score file  music errors", 1.0f, "music errors"},
        ReadoutCase{{0.0, 41.25, EditorState::Paused, 0.0, {}, {}, {}, {}}, "0.00 s  bar 1.1  41.2 ms  paused  rendering",
                    1.0f, "rendering"}));

}  // namespace
