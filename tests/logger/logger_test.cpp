#include "logger/logger.h"

#include <gtest/gtest.h>

#include <regex>

#include "capture.h"

namespace {

const std::string ESC = "\x1b[";
const std::string stampPattern = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: )";

// The captured bytes with the time stamp checked and cut off.
std::string withoutStamp(const std::string& text) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex("^" + stampPattern))) << text;
    return m.empty() ? text : text.substr(m.length(0));
}

struct LevelCase {
    int32_t level;
    std::string expected;  // everything after the time stamp
};

class LoggerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LoggerLevels, WritesTheExactBytesOfEachLevel) {
    locationWidth = 1;
    StreamCapture err(std::cerr);
    { Logger("init", "C:\\work\\src\\app", 42, GetParam().level) << "hello " << 7; }
    EXPECT_EQ(withoutStamp(err.text()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LoggerLevels,
    ::testing::Values(
        LevelCase{0, ESC + "1;30mDEBUG  " + ESC + "0m" + ESC + "0;34m (init():src\\app:42)" + ESC + "0m " +
                         ESC + "1;30mhello 7" + ESC + "0m\n"},
        LevelCase{1, ESC + "1;37mVERBOSE" + ESC + "0m " + ESC + "0mhello 7" + ESC + "0m\n"},
        LevelCase{2, ESC + "1;37mINFO   " + ESC + "0m " + ESC + "0mhello 7" + ESC + "0m\n"},
        LevelCase{3, ESC + "1;33mWARNING" + ESC + "0m " + ESC + "0;33mhello 7" + ESC + "0m\n"},
        LevelCase{4, ESC + "1;31mERROR  " + ESC + "0m " + ESC + "0;31mhello 7" + ESC + "0m\n"},
        LevelCase{5, " hello 7" + ESC + "0m\n"},
        LevelCase{-1, " hello 7" + ESC + "0m\n"}),
    [](const ::testing::TestParamInfo<LevelCase>& info) {
        return "Level" + std::to_string(info.index);
    });

TEST(Logger, DebugLocationsArePaddedToTheWidestSoFar) {
    locationWidth = 1;
    StreamCapture err(std::cerr);
    { Logger("f", "a\\b.cpp", 1, 0) << "first"; }                 // " (f():a\b.cpp:1)" = 16
    { Logger("longerName", "dir\\file.cpp", 1234, 0) << "second"; }  // 33 characters
    { Logger("f", "a\\b.cpp", 1, 0) << "third"; }
    std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" (f():a\\b.cpp:1)" + ESC + "0m"), std::string::npos) << "not filled retroactively";
    EXPECT_NE(lines[1].find(" (longerName():dir\\file.cpp:1234)" + ESC + "0m"), std::string::npos);
    EXPECT_NE(lines[2].find(" (f():a\\b.cpp:1)" + std::string(17, ' ') + ESC + "0m"), std::string::npos);
    EXPECT_EQ(locationWidth, 33u);
    // The messages of the last two records start in the same column.
    EXPECT_EQ(lines[1].find("second"), lines[2].find("third"));
}

TEST(Logger, TrailingLineFeedsAreDropped) {
    StreamCapture err(std::cerr);
    { Logger("f", "x", 1, 2) << "two lines\nkept\n\n\n"; }
    std::string text = withoutStamp(err.text());
    EXPECT_EQ(text, ESC + "1;37mINFO   " + ESC + "0m " + ESC + "0mtwo lines\nkept" + ESC + "0m\n");
}

TEST(Logger, FirstRecordPreparesTheConsoleOnce) {
    locationWidth = 0;
    StreamCapture err(std::cerr);
    { Logger("f", "x", 1, 2) << "m"; }
    EXPECT_EQ(locationWidth, 1u);
    // On this platform the switch succeeds, so no warning precedes the record.
    EXPECT_EQ(err.text().find("Warning: Logger"), std::string::npos);
    EXPECT_EQ(err.lines().size(), 1u);
}

TEST(Logger, MacroPassesTheCallersFunctionAndFile) {
    locationWidth = 1;
    StreamCapture err(std::cerr);
    LOG(Debug) << "here";
    EXPECT_NE(err.text().find("(TestBody():logger/logger_test.cpp:"), std::string::npos) << err.text();
}

TEST(Logger, ShortFileNameKeepsTheLastDirectory) {
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {
        {"main", "main"},
        {"src\\main", "src\\main"},
        {"C:\\work\\src\\main", "src\\main"},
        {"/home/work/src/main.cpp", "src/main.cpp"},
        {"src/main.cpp", "src/main.cpp"},
        {"a\\b/c", "b/c"},
        {"\\main", "\\main"},
    };
    for (const Case& c : cases) EXPECT_EQ(Logger::shortFileName(c.file), c.expected) << c.file;
}

}  // namespace
