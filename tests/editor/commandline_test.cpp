#include "editor/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "brimo52-edit");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, DefaultsOpenAt1280x720AtShowTimeZero) {
    const CommandLine line = parse({});
    ASSERT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_EQ(line.options.width, 1280);
    EXPECT_EQ(line.options.height, 720);
    EXPECT_EQ(line.options.at, 0.0);
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(exitStatus(line.action), 0);
}

struct GoodCase {
    std::vector<const char*> args;
    int width;
    int height;
    double at;
};

class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, GivesTheOptions) {
    const CommandLine line = parse(GetParam().args);
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_EQ(line.options.width, GetParam().width);
    EXPECT_EQ(line.options.height, GetParam().height);
    EXPECT_EQ(line.options.at, GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoodCommandLine,
    ::testing::Values(GoodCase{{"--size", "800x600"}, 800, 600, 0.0}, GoodCase{{"--size=640x480"}, 640, 480, 0.0},
                      GoodCase{{"--at", "12.5"}, 1280, 720, 12.5}, GoodCase{{"--at=-3"}, 1280, 720, -3.0},
                      GoodCase{{"--at", "-3"}, 1280, 720, -3.0}, GoodCase{{"--at", "80"}, 1280, 720, 80.0},
                      GoodCase{{"--at", "24", "--size", "320x8192"}, 320, 8192, 24.0}));

struct BadCase {
    std::vector<const char*> args;
    std::string mentions;  // the error names the option or value at fault
};

void PrintTo(const BadCase& c, std::ostream* out) {
    for (const char* a : c.args) *out << a << ' ';
}

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsAOneLineErrorWithExitStatusTwo) {
    const CommandLine line = parse(GetParam().args);
    ASSERT_EQ(line.action, CommandLine::Action::Error);
    EXPECT_EQ(exitStatus(line.action), 2);
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    EXPECT_EQ(line.error.rfind("brimo52-edit: ", 0), 0u) << line.error;
    EXPECT_NE(line.error.find(GetParam().mentions), std::string::npos) << line.error;
    EXPECT_NE(line.usage.find("--size"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{{"--fullscreen"}, "--fullscreen"}, BadCase{{"-x"}, "-x"}, BadCase{{"extra"}, "extra"},
                      BadCase{{"--size"}, "--size"}, BadCase{{"--at"}, "--at"}, BadCase{{"--size", "1280"}, "1280"},
                      BadCase{{"--size", "1280x"}, "1280x"}, BadCase{{"--size", "x720"}, "x720"},
                      BadCase{{"--size", "12a0x720"}, "12a0x720"}, BadCase{{"--size", "1280x720x3"}, "1280x720x3"},
                      BadCase{{"--size", "-1280x720"}, "-1280x720"}, BadCase{{"--size", "100x100"}, "100x100"},
                      BadCase{{"--size", "9000x720"}, "9000x720"}, BadCase{{"--at", "soon"}, "soon"},
                      BadCase{{"--at", "12s"}, "12s"}, BadCase{{"--at", "nan"}, "nan"}, BadCase{{"--at", "inf"}, "inf"},
                      BadCase{{"--at", "-3.5"}, "-3.5"}, BadCase{{"--at", "80.01"}, "80.01"},
                      BadCase{{"--at", "1", "--at", "2"}, "--at"}));

TEST(CommandLine, HelpAsksForTheUsageWithExitStatusZero) {
    for (const char* flag : {"--help", "-h"}) {
        const CommandLine line = parse({flag});
        EXPECT_EQ(line.action, CommandLine::Action::Help) << flag;
        EXPECT_EQ(exitStatus(line.action), 0);
        EXPECT_NE(line.usage.find("brimo52-edit"), std::string::npos);
        EXPECT_NE(line.usage.find("--at"), std::string::npos);
    }
}

}  // namespace
