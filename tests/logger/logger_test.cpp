/*
 * Drives the logger and checks what comes out, either as bytes captured from std::cerr or as
 * records handed to an installed sink. Whatever is streamed into one Logger, directly or through
 * LOG, ends up as one record by the end of that statement; it goes to the current sink, or to the
 * console when the sink is empty. Two pieces of state outlive a test: locationWidth, which tests
 * of exact bytes set first, and the sink, which a test puts back by handing the previous one to
 * setLogSink. The sinks here capture locals by reference, so that must happen before the test
 * returns.
 */
#include "logger/logger.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "logcapture.h"
#include "platform/filewatcher.h"
#include "platform/report.h"
#include "tempdir.h"

namespace {

// Opens an ANSI colour sequence: ESC + "1;33m" switches to a colour and ESC + "0m" resets it.
const std::string ESC = "\x1b[";
// Ends with the colon and space after the time, so what is left after cutting starts at the level
// name's colour, or at the message's leading space for a level without a name.
const std::string stampPattern = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: )";

// The captured bytes with the time stamp checked and cut off.
std::string withoutStamp(const std::string& text) {
    std::smatch m;
    // EXPECT, since ASSERT cannot be used in a function that returns a value. Without a stamp the
    // whole text is returned, and the caller's comparison then fails as well.
    EXPECT_TRUE(std::regex_search(text, m, std::regex("^" + stampPattern))) << text;
    return m.empty() ? text : text.substr(m.length(0));
}

struct LevelCase {
    // A plain integer rather than LogLevel, so that values outside the named levels can be passed.
    int32_t level;
    std::string expected;  // everything after the time stamp
};

class LoggerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LoggerLevels, WritesTheExactBytesOfEachLevel) {
    // With the width at 1 the debug location gets no padding from wider ones logged by earlier
    // tests.
    locationWidth = 1;
    StreamCapture err(std::cerr);
    { Logger("init", "C:\\work\\src\\app", 42, GetParam().level) << "hello " << 7; }
    EXPECT_EQ(withoutStamp(err.text()), GetParam().expected);
}

// Level names are filled up to seven characters ("INFO" and three spaces), so messages line up.
// Levels 5 and -1 have no name: neither it nor an opening colour is written, but the leading
// space, the closing reset and the line feed still are.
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
        // Named by index because a test name may hold only letters, digits and underscores: level
        // -1 becomes "Level6".
        return "Level" + std::to_string(info.index);
    });

// The width only grows as records are written: 1, then 16 for the first location, 33 for the
// second. The third is 16 characters long again and gets 33 - 16 = 17 spaces before its closing
// colour reset.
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

// Only line feeds at the very end go, so the one between the two lines stays. The single line feed
// expected last comes after the colour reset and belongs to the record, not to the message.
TEST(Logger, TrailingLineFeedsAreDropped) {
    StreamCapture err(std::cerr);
    { Logger("f", "x", 1, 2) << "two lines\nkept\n\n\n"; }
    std::string text = withoutStamp(err.text());
    EXPECT_EQ(text, ESC + "1;37mINFO   " + ESC + "0m " + ESC + "0mtwo lines\nkept" + ESC + "0m\n");
}

TEST(Logger, FirstRecordPreparesTheConsoleOnce) {
    // Zero stands for a console that is not prepared yet. An Info record shows no location, so the
    // 1 found afterwards comes from the preparation and not from padding.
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
    // TestBody is the method GoogleTest generates for a test. The pattern stops before the line
    // number, so moving this test within the file does not break it.
    EXPECT_NE(err.text().find("(TestBody():logger/logger_test.cpp:"), std::string::npos) << err.text();
}

// What follows the second separator from the right is kept, with either slash counting as one,
// even mixed: "a\b/c" gives "b/c". With fewer than two separators the name comes back whole, a
// leading backslash included.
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

// ---------------------------------------------------------------------------------------
// The record sink

TEST(LogSink, AnInstalledSinkGetsEveryRecordAndTheConsoleNone) {
    StreamCapture err(std::cerr);
    std::vector<LogRecord> got;
    // Whole seconds, like the record's own time, so the record may carry the same value; hence the
    // inclusive bounds below.
    const std::time_t before = std::time(nullptr);
    LogSink previous = setLogSink([&](const LogRecord& r) { got.push_back(r); });
    EXPECT_FALSE(previous) << "the console is the default: no sink installed";
    LOG(Warning) << "disk " << 3 << " full\n\n";
    { Logger("init", "x\\src\\app", 7, 42) << "odd level"; }
    // Restored before the checks: a failing ASSERT returns at once, and a sink left installed
    // would still refer to the destroyed vector.
    setLogSink(std::move(previous));

    EXPECT_TRUE(err.text().empty()) << err.text();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].level, static_cast<int32_t>(LogLevel::Warning));
    EXPECT_STREQ(got[0].function, "TestBody");
    EXPECT_NE(std::string(got[0].file).find("logger_test.cpp"), std::string::npos);
    EXPECT_GT(got[0].line, 0);
    // The streamed pieces are joined and the trailing line feeds are gone before the sink sees the
    // message.
    EXPECT_EQ(got[0].message, "disk 3 full");
    EXPECT_GE(got[0].time, before);
    EXPECT_LE(got[0].time, std::time(nullptr));
    EXPECT_EQ(got[1].level, 42);
    EXPECT_STREQ(got[1].function, "init");
    // A sink gets the path as it was passed in; shortening to the last directory belongs to the
    // console's layout.
    EXPECT_STREQ(got[1].file, "x\\src\\app");
    EXPECT_EQ(got[1].line, 7);
    EXPECT_EQ(got[1].message, "odd level");
}

// setLogSink returns the sink it replaced, so nested sinks are put back in reverse order. The one
// saved first is empty, and installing it again sends records to the console.
TEST(LogSink, SinksNestAndAnEmptySinkBringsBackTheConsole) {
    locationWidth = 1;
    StreamCapture err(std::cerr);
    std::vector<std::string> outer;
    std::vector<std::string> inner;
    LogSink console = setLogSink([&](const LogRecord& r) { outer.push_back(r.message); });
    LogSink outerSink = setLogSink([&](const LogRecord& r) { inner.push_back(r.message); });
    LOG(Info) << "to the inner";
    setLogSink(std::move(outerSink));
    LOG(Info) << "to the outer";
    setLogSink(std::move(console));
    LOG(Info) << "to the console";
    EXPECT_EQ(inner, std::vector<std::string>{"to the inner"});
    EXPECT_EQ(outer, std::vector<std::string>{"to the outer"});
    ASSERT_EQ(err.lines().size(), 1u);
    EXPECT_EQ(logMessage(err.lines()[0]), "to the console");
}

std::vector<std::string> messagesOf(const std::vector<LogRecord>& records) {
    std::vector<std::string> messages;
    for (const LogRecord& record : records) messages.push_back(record.message);
    return messages;
}

TEST(LogSink, HeldRecordsWaitAndAreWrittenLaterInTheirPlaceWithTheTimeTheyWereMade) {
    StreamCapture err(std::cerr);
    std::vector<LogRecord> got;
    LogSink console = setLogSink([&](const LogRecord& r) { got.push_back(r); });
    LOG(Info) << "first";
    const std::time_t before = std::time(nullptr);
    // Inside the callable, records are collected and returned instead of reaching the sink;
    // writeRecord later sends them to whichever sink is installed at that moment.
    std::vector<LogRecord> held = heldRecords([] {
        LOG(Warning) << "held one";
        LOG(Error) << "held two";
    });
    const std::time_t after = std::time(nullptr);
    LOG(Info) << "second";
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].level, static_cast<int32_t>(LogLevel::Warning));
    EXPECT_NE(std::string(held[1].file).find("logger_test.cpp"), std::string::npos);
    for (const LogRecord& record : held) {
        EXPECT_GE(record.time, before) << record.message;
        EXPECT_LE(record.time, after) << record.message;
    }
    // Written a day after it was made, a record still says when it was made: the stamp is
    // the record's, not the write's.
    const std::time_t dayBefore = before - 24 * 60 * 60;
    held[1].time = dayBefore;
    for (const LogRecord& record : held) writeRecord(record);
    // "second" comes before the held records because it was written while they were still waiting.
    EXPECT_EQ(messagesOf(got), (std::vector<std::string>{"first", "second", "held one", "held two"}));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].time, held[0].time);
    EXPECT_EQ(got[3].time, dayBefore);

    // Work that throws loses what it held (none of it is written, neither to the sink in use
    // nor to the console) and still gives the sink back.
    EXPECT_THROW(heldRecords([] {
        LOG(Info) << "lost";
        throw std::runtime_error("work failed");
    }),
                 std::runtime_error);
    LOG(Info) << "after";
    setLogSink(std::move(console));
    EXPECT_EQ(messagesOf(got), (std::vector<std::string>{"first", "second", "held one", "held two", "after"}));
    EXPECT_TRUE(err.text().empty()) << err.text();
}

TEST(LogSink, HeldRecordsAreTheCallingThreadsOnlyAndNestedHoldsKeepTheirOwn) {
    std::vector<LogRecord> got;
    LogSink previous = setLogSink([&](const LogRecord& r) { got.push_back(r); });
    std::vector<LogRecord> inner;
    std::vector<LogRecord> outer = heldRecords([&] {
        LOG(Info) << "outer before";
        // Another thread logging meanwhile is not held: its record reaches the sink now.
        std::thread other([] { LOG(Info) << "other thread"; });
        // Joined while this thread's own records are held, so the two threads do not append to the
        // vector at the same time and "other thread" is sure to come first.
        other.join();
        // The inner hold takes its record for itself; the outer one neither gets a copy nor stops
        // collecting once the inner has ended.
        inner = heldRecords([] { LOG(Info) << "inner"; });
        LOG(Info) << "outer after";
    });
    LOG(Info) << "written";
    setLogSink(std::move(previous));
    EXPECT_EQ(messagesOf(got), (std::vector<std::string>{"other thread", "written"}));
    EXPECT_EQ(messagesOf(outer), (std::vector<std::string>{"outer before", "outer after"}));
    EXPECT_EQ(messagesOf(inner), (std::vector<std::string>{"inner"}));
}

TEST(LogSink, TheConsoleSinkWritesTheSameBytesAsAConsoleRecord) {
    locationWidth = 1;
    // One record with one time serves both calls, so the stamps agree even if the second changes
    // between them. Its location is 20 characters long, the widest since the reset to 1, so
    // neither line is padded.
    const LogRecord record{0, "init", "C:\\work\\src\\app", 42, std::time(nullptr), "hello 7"};
    const std::string line = consoleLine(record);
    StreamCapture err(std::cerr);
    writeToConsole(record);
    EXPECT_EQ(err.text(), line + "\n");
    EXPECT_EQ(withoutStamp(line),
              ESC + "1;30mDEBUG  " + ESC + "0m" + ESC + "0;34m (init():src\\app:42)" + ESC + "0m " + ESC + "1;30mhello 7" + ESC + "0m");
}

// The exception must not leave the LOG statement, or it would end the test here. The count of 2
// shows that the sink stays installed after it has thrown.
TEST(LogSink, ASinkThatThrowsLosesOnlyItsRecord) {
    int calls = 0;
    LogSink previous = setLogSink([&](const LogRecord&) {
        ++calls;
        throw std::runtime_error("sink failed");
    });
    LOG(Error) << "first";
    LOG(Error) << "second";
    setLogSink(std::move(previous));
    EXPECT_EQ(calls, 2);
}

// A stream buffer whose writes fail while `broken` is set, as writes to a closed pipe do.
class BreakableBuffer : public std::stringbuf {
public:
    bool broken = true;

protected:
    // Both ways into the buffer have to fail: strings go through xsputn and single characters
    // through overflow. The stream reacts by setting its error state, in which further output is
    // ignored until it is cleared.
    int_type overflow(int_type c) override { return broken ? traits_type::eof() : std::stringbuf::overflow(c); }
    std::streamsize xsputn(const char* s, std::streamsize n) override { return broken ? 0 : std::stringbuf::xsputn(s, n); }
};

TEST(LogSink, AFailedConsoleWriteIsDroppedAndTheNextRecordIsWritten) {
    locationWidth = 1;
    BreakableBuffer buffer;
    std::streambuf* saved = std::cerr.rdbuf(&buffer);
    LOG(Info) << "lost";
    // Only the buffer is mended here, not the state of std::cerr, so "written" arrives only if the
    // logger itself recovers the stream.
    buffer.broken = false;
    LOG(Info) << "written";
    // The old buffer goes back before the local one is destroyed, since std::cerr does not own
    // what it writes to.
    std::cerr.rdbuf(saved);
    std::cerr.clear();
    const std::string text = buffer.str();
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("written"), std::string::npos) << "a failed write must not silence the log for good";
}

// ---------------------------------------------------------------------------------------
// The platform's reports

TEST(PlatformReports, AreRecordsOfTheirLevelWithTheirText) {
    TempDir tmp;
    // The directory "nowhere" is not created, so the watcher has nothing to watch and reports that
    // while the capture is in place.
    const std::string missing = (tmp.path() / "nowhere/x.glsl").string();
    LogCapture log;
    FileWatcher watcher;
    watcher.watch({missing});
    EXPECT_EQ(log.levelled(),
              std::vector<std::string>{"W Not watching 1 file(s) whose directory is missing, such as " + missing});
}

TEST(PlatformReports, GoToTheConsoleAsAWarningRecord) {
    locationWidth = 1;
    StreamCapture err(std::cerr);
    reportPlatformProblem(PlatformLevel::Warning, "cannot watch");
    EXPECT_EQ(withoutStamp(err.text()), ESC + "1;33mWARNING" + ESC + "0m " + ESC + "0;33mcannot watch" + ESC + "0m\n");
}

}  // namespace
