// The capture command line: accepted requests and every refusal, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/options.h"

namespace {

// Runs the parser as a shell would call it, filling `options` and returning the outcome. `args` is
// taken by value, so the insertion below leaves the caller's list alone; the tests pass only what
// follows the program name.
commandline::Outcome parse(std::vector<std::string> args, capture::Options& options) {
    args.insert(args.begin(), "capture");
    std::vector<const char*> argv;
    // The pointers refer to the strings inside `args`, so they are taken after the insertion,
    // which may move those strings, and stay valid until this function returns. No null pointer
    // ends the list; its length goes along as the count.
    for (const std::string& a : args) argv.push_back(a.c_str());
    return capture::parseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
}

}  // namespace

TEST(CaptureOptions, DefaultsAreTheWholeShowAt720p60) {
    capture::Options options;
    const commandline::Outcome outcome = parse({"show.mp4"}, options);
    // An assertion that ends the test here, since the values below mean nothing unless the request
    // was accepted.
    ASSERT_EQ(outcome.action, commandline::Outcome::Action::Run) << outcome.error;
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.from, -3.0);
    EXPECT_EQ(options.to, 80.0);
    EXPECT_EQ(options.quality, 18);
    EXPECT_EQ(options.output, "show.mp4");
    EXPECT_EQ(options.container, capture::Container::Mp4);
}

// Each value given differs from its default, so an option that was parsed but not stored would
// show. Quality 0 is the lowest accepted value, and the upper-case extension must still select
// Matroska while the path keeps its spelling.
TEST(CaptureOptions, EveryOptionIsTaken) {
    capture::Options options;
    const commandline::Outcome outcome =
        parse({"--size", "320x180", "--fps", "30", "--from", "-2.5", "--to", "12", "--quality", "0", "out/Show.MKV"},
              options);
    ASSERT_EQ(outcome.action, commandline::Outcome::Action::Run) << outcome.error;
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 180);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.from, -2.5);
    EXPECT_EQ(options.to, 12.0);
    EXPECT_EQ(options.quality, 0);
    EXPECT_EQ(options.output, "out/Show.MKV");
    EXPECT_EQ(options.container, capture::Container::Matroska);
}

// Help is asked for without an output name, which on its own is refused with "OUT is required", so
// the request for help has to win over that check.
TEST(CaptureOptions, HelpStopsWithSuccessAndNamesEveryOption) {
    capture::Options options;
    const commandline::Outcome outcome = parse({"--help"}, options);
    EXPECT_EQ(outcome.action, commandline::Outcome::Action::Help);
    for (const char* name : {"--size", "--fps", "--from", "--to", "--quality", "OUT"}) {
        EXPECT_NE(outcome.usage.find(name), std::string::npos) << name;
    }
}

struct Refusal {
    std::vector<std::string> args;
    const char* says;  // part of the message
};

TEST(CaptureOptions, BadRequestsAreRefusedWithOneLineNamingTheFault) {
    // Sizes isolate one rule at a time: 321x180 and 320x181 each have one odd side, while 8x8 is
    // even and so fails on range alone. 241 and 52 lie just past their upper limits. At 1 fps
    // frames fall on whole seconds from -3, so 0.2 to 0.7 lies between the frames at 0 and 1. In
    // the last case the extension belongs to the directory, not the file.
    const Refusal cases[] = {
        {{}, "OUT is required"},
        {{"a.mp4", "b.mp4"}, "not expected: b.mp4"},
        {{"--frobnicate", "a.mp4"}, "frobnicate"},
        {{"--fps", "30", "--fps", "60", "a.mp4"}, "--fps"},
        {{"--size", "1280", "a.mp4"}, "bad --size 1280: expected WIDTHxHEIGHT"},
        {{"--size", "1280x", "a.mp4"}, "bad --size 1280x: expected WIDTHxHEIGHT"},
        {{"--size", "x720", "a.mp4"}, "bad --size x720"},
        {{"--size", "12.5x720", "a.mp4"}, "bad --size 12.5x720"},
        {{"--size", "321x180", "a.mp4"}, "bad --size 321x180: width and height must be even"},
        {{"--size", "320x181", "a.mp4"}, "bad --size 320x181: width and height must be even"},
        {{"--size", "8x8", "a.mp4"}, "bad --size 8x8: each side must lie between 16 and"},
        {{"--size", "20000x180", "a.mp4"}, "bad --size 20000x180: each side"},
        {{"--fps", "0", "a.mp4"}, "bad --fps 0: expected a whole number from 1 to 240"},
        {{"--fps", "-30", "a.mp4"}, "bad --fps -30"},
        {{"--fps", "241", "a.mp4"}, "bad --fps 241"},
        {{"--fps", "29.97", "a.mp4"}, "bad --fps 29.97"},
        {{"--fps", "thirty", "a.mp4"}, "bad --fps thirty"},
        {{"--from", "-3.5", "a.mp4"}, "bad --from -3.5: expected seconds of show time from -3 to 80"},
        {{"--to", "80.5", "a.mp4"}, "bad --to 80.5"},
        {{"--from", "nan", "a.mp4"}, "bad --from nan"},
        {{"--to", "inf", "a.mp4"}, "bad --to inf"},
        {{"--from", "5", "--to", "5", "a.mp4"}, "empty span: --from 5 is not before --to 5"},
        {{"--from", "6", "--to", "5", "a.mp4"}, "empty span"},
        {{"--fps", "1", "--from", "0.2", "--to", "0.7", "a.mp4"}, "no frame lies in [0.2, 0.7) at 1 fps"},
        {{"--quality", "52", "a.mp4"}, "bad --quality 52: expected a whole number from 0 to 51"},
        {{"--quality", "-1", "a.mp4"}, "bad --quality -1"},
        {{"--quality", "18.5", "a.mp4"}, "bad --quality 18.5"},
        {{"show.avi"}, "unknown container for show.avi"},
        {{"show"}, "unknown container"},
        {{"show.mp4.tmp"}, "unknown container"},
        {{".mp4"}, "unknown container"},
        {{"dir.mkv/show"}, "unknown container"},
    };
    for (const Refusal& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        // Fresh options for every case, so nothing stored by one refused request can reach the
        // next.
        capture::Options options;
        const commandline::Outcome outcome = parse(c.args, options);
        EXPECT_EQ(outcome.action, commandline::Outcome::Action::Error) << line;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix.
        EXPECT_EQ(outcome.error.rfind("capture: ", 0), 0u) << outcome.error;
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
        EXPECT_NE(outcome.error.find(c.says), std::string::npos) << line << "-> " << outcome.error;
    }
}

// Both values begin with a dash, as option names do, yet must be read as numbers. -3 is also the
// earliest time accepted: -3.5 is refused above.
TEST(CaptureOptions, NegativeTimesAreValuesNotOptions) {
    capture::Options options;
    const commandline::Outcome outcome = parse({"--from", "-3", "--to", "-1", "a.mkv"}, options);
    ASSERT_EQ(outcome.action, commandline::Outcome::Action::Run) << outcome.error;
    EXPECT_EQ(options.from, -3.0);
    EXPECT_EQ(options.to, -1.0);
}
