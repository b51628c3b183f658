// The progress line's text and how often it is written, on a terminal and elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "capture/progress.h"

TEST(ProgressText, FramesRateAndTimeLeft) {
    // No frame is done and no time has passed, so there is no rate to work from and both figures
    // are dashes.
    EXPECT_EQ(capture::progressText(0, 4980, 0.0), "frame 0/4980  -- fps  --:-- left");
    EXPECT_EQ(capture::progressText(50, 100, 10.0), "frame 50/100  5.0 fps  0:10 left");
    // The 4880 frames left at 100 / 4 = 25 fps take 195.2 s, shown as 3:15.
    EXPECT_EQ(capture::progressText(100, 4980, 4.0), "frame 100/4980  25.0 fps  3:15 left");
    EXPECT_EQ(capture::progressText(1, 4980, 1.0), "frame 1/4980  1.0 fps  1:22:59 left");
    EXPECT_EQ(capture::progressText(4980, 4980, 83.0), "frame 4980/4980  60.0 fps  0:00 left");
}

TEST(ProgressLine, ElsewherePlainLinesAFewAMinute) {
    std::ostringstream out;
    capture::ProgressLine line(out, 100, false);
    // 14.9 is too soon after 0.0, and 20.0 too soon after 15.0. At 15 s the 84 frames left at 16 /
    // 15 fps take 78.75 s: 1:19, from the unrounded rate.
    for (double t : {0.0, 1.0, 14.9, 15.0, 20.0, 31.0}) line.update(static_cast<int64_t>(t) + 1, t);
    EXPECT_EQ(out.str(),
              "frame 1/100  -- fps  --:-- left\n"
              "frame 16/100  1.1 fps  1:19 left\n"
              "frame 32/100  1.0 fps  1:06 left\n");
    // Written although only 9 s have passed since the last line.
    line.finish(100, 40.0);
    EXPECT_NE(out.str().find("frame 100/100  2.5 fps  0:00 left\n"), std::string::npos);
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
}

TEST(ProgressLine, OnATerminalOneLineRedrawnInPlace) {
    std::ostringstream out;
    capture::ProgressLine line(out, 100, true);
    line.update(0, 0.0);
    line.update(1, 0.1);  // too soon: not drawn
    line.update(2, 0.3);
    line.finish(100, 5.0);
    const std::string text = out.str();
    // The updates at 0.0 and 0.3, and finish.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("frame 1/"), std::string::npos);
    EXPECT_NE(text.find("\rframe 2/100"), std::string::npos);
    // Erases to the end of the line, so a shorter text leaves no tail.
    EXPECT_NE(text.find("\x1b[K"), std::string::npos);
}
