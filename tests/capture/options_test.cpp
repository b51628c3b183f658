// The capture command line: accepted requests and every refusal, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/options.h"

namespace {

capture::ParseOutcome parse(std::vector<std::string> args, capture::Options& options) {
    args.insert(args.begin(), "capture");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return capture::parseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
}

}  // namespace

TEST(CaptureOptions, DefaultsAreTheWholeShowAt720p60) {
    capture::Options options;
    const capture::ParseOutcome outcome = parse({"show.mp4"}, options);
    ASSERT_TRUE(outcome.run) << outcome.message;
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.from, -3.0);
    EXPECT_EQ(options.to, 80.0);
    EXPECT_EQ(options.quality, 18);
    EXPECT_EQ(options.output, "show.mp4");
    EXPECT_EQ(options.container, capture::Container::Mp4);
}

TEST(CaptureOptions, EveryOptionIsTaken) {
    capture::Options options;
    const capture::ParseOutcome outcome =
        parse({"--size", "320x180", "--fps", "30", "--from", "-2.5", "--to", "12", "--quality", "0", "out/Show.MKV"},
              options);
    ASSERT_TRUE(outcome.run) << outcome.message;
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 180);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.from, -2.5);
    EXPECT_EQ(options.to, 12.0);
    EXPECT_EQ(options.quality, 0);
    EXPECT_EQ(options.output, "out/Show.MKV");
    EXPECT_EQ(options.container, capture::Container::Matroska);
}

TEST(CaptureOptions, HelpStopsWithSuccessAndNamesEveryOption) {
    capture::Options options;
    const capture::ParseOutcome outcome = parse({"--help"}, options);
    EXPECT_FALSE(outcome.run);
    EXPECT_EQ(outcome.exitCode, 0);
    for (const char* name : {"--size", "--fps", "--from", "--to", "--quality", "OUT"}) {
        EXPECT_NE(outcome.message.find(name), std::string::npos) << name;
    }
}

struct Refusal {
    std::vector<std::string> args;
    const char* says;  // part of the message
};

TEST(CaptureOptions, BadRequestsAreRefusedWithExitTwoAndAReason) {
    const Refusal cases[] = {
        {{}, "OUT"},
        {{"a.mp4", "b.mp4"}, ""},
        {{"--frobnicate", "a.mp4"}, "frobnicate"},
        {{"--size", "1280", "a.mp4"}, "expected WxH"},
        {{"--size", "1280x", "a.mp4"}, "expected WxH"},
        {{"--size", "x720", "a.mp4"}, "expected WxH"},
        {{"--size", "12.5x720", "a.mp4"}, "expected WxH"},
        {{"--size", "321x180", "a.mp4"}, "even"},
        {{"--size", "320x181", "a.mp4"}, "even"},
        {{"--size", "8x8", "a.mp4"}, "at least"},
        {{"--size", "-320x180", "a.mp4"}, "at least"},
        {{"--fps", "0", "a.mp4"}, "frame rate"},
        {{"--fps", "-30", "a.mp4"}, "frame rate"},
        {{"--fps", "241", "a.mp4"}, "frame rate"},
        {{"--fps", "29.97", "a.mp4"}, "frame rate"},
        {{"--fps", "thirty", "a.mp4"}, "frame rate"},
        {{"--from", "-3.5", "a.mp4"}, "outside the show"},
        {{"--to", "80.5", "a.mp4"}, "outside the show"},
        {{"--from", "nan", "a.mp4"}, "start time"},
        {{"--to", "inf", "a.mp4"}, "end time"},
        {{"--from", "5", "--to", "5", "a.mp4"}, "empty span"},
        {{"--from", "6", "--to", "5", "a.mp4"}, "empty span"},
        {{"--fps", "1", "--from", "0.2", "--to", "0.7", "a.mp4"}, "no frame"},
        {{"--quality", "52", "a.mp4"}, "quality"},
        {{"--quality", "-1", "a.mp4"}, "quality"},
        {{"--quality", "18.5", "a.mp4"}, "quality"},
        {{"show.avi"}, "unknown container"},
        {{"show"}, "unknown container"},
        {{"show.mp4.tmp"}, "unknown container"},
        {{".mp4"}, "unknown container"},
        {{"dir.mkv/show"}, "unknown container"},
    };
    for (const Refusal& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        capture::Options options;
        const capture::ParseOutcome outcome = parse(c.args, options);
        EXPECT_FALSE(outcome.run) << line;
        EXPECT_EQ(outcome.exitCode, 2) << line;
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << line << "-> " << outcome.message;
    }
}

TEST(CaptureOptions, NegativeTimesAreValuesNotOptions) {
    capture::Options options;
    const capture::ParseOutcome outcome = parse({"--from", "-3", "--to", "-1", "a.mkv"}, options);
    ASSERT_TRUE(outcome.run) << outcome.message;
    EXPECT_EQ(options.from, -3.0);
    EXPECT_EQ(options.to, -1.0);
}
