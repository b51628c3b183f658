// Start-up, built in place or beside: what playback's start-up and its F5 write, record by
// record, and what a start-up built beside draws.
//
// The production is built in a scratch working directory (the shipped programs, or a copy
// with mistakes in it) both ways, and its records, with what went to standard error beside
// the logger, are compared: the two ways with each other record by record, word for word,
// and each with the recordings under tests/main/startup-records. Those were made when every
// program was still built one after another on the frame loop's thread, so a start-up that
// builds them some other way must still say the same things in the same order. The
// recordings hold the driver's own words in compile and link reports masked (they change
// with its version); everything our code writes, places in the files included, stays.

#include "main/demo.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "glcontext.h"
#include "tempdir.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void appendTo(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

// Stands for what the driver says in a compile or link report: its wording, its own places
// (Mesa's "0:4(15)") and how many lines it takes change with its version.
const std::string driverText = "<the driver's text>";

// What went to standard error, line by line, whole and with the driver's words masked.
struct Said {
    std::vector<std::string> whole;
    std::vector<std::string> masked;
};

// The console's records (written there as they are made) read as "<tag> <message>", and
// the lines written beside the logger (link failures) as they stand, so the two keep their
// order. The label font's path depends on the machine's fonts, so only the record's start
// is kept.
//
// Masked: after a report's heading ("Unable to compile ...:", "Unable to link ...:"), the
// driver's lines that follow (the logger's ERROR records of the heading's kind, or the
// lines beside the logger up to the next record) become one line of driverText, with
// the tag and the file and line our code put in front of a message kept.
Said transcript(const StreamCapture& err) {
    static const std::regex record(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: \x1b\[[0-9;]*m([A-Z]+) *\x1b\[0m)");
    static const std::regex heading(R"(Unable to (compile|link) .*:$)");
    // "data/shaders/x.glsl:3:15: ": the file and line are ours, the column the driver's.
    static const std::regex ourPlace(R"(^([^:\s][^:]*:\d+:)(\d+:)? )");
    enum class Report { None, Logged, Unlogged };
    Report report = Report::None;
    Said said;
    const auto mask = [&said](const std::string& tag, const std::string& entry) {
        std::smatch place;
        const std::string line = tag + (std::regex_search(entry, place, ourPlace) ? place[1].str() + " " : "") + driverText;
        // A run of the driver's lines is one: a driver may say it in more lines or fewer.
        if (said.masked.empty() || said.masked.back() != line) said.masked.push_back(line);
    };
    for (const std::string& line : err.lines()) {
        std::smatch tag;
        if (!std::regex_search(line, tag, record)) {
            said.whole.push_back(line);
            if (std::regex_search(line, heading)) {
                report = Report::Unlogged;
                said.masked.push_back(line);
            } else if (report == Report::Unlogged) {
                // The blank lines that end the report are as many as the driver's text ends in.
                if (line.find_first_not_of(" \t\r") != std::string::npos) mask("", line);
            } else {
                report = Report::None;
                said.masked.push_back(line);
            }
            continue;
        }
        std::string message = logMessage(line);
        if (message.rfind("Label font: ", 0) == 0) message = "Label font: ...";
        const std::string text = tag[1].str() + " " + message;
        said.whole.push_back(text);
        const bool isHeading = std::regex_search(message, heading);
        if (report == Report::Logged && tag[1] == "ERROR" && !isHeading) {
            mask("ERROR ", message);
            continue;
        }
        report = isHeading ? Report::Logged : Report::None;
        said.masked.push_back(text);
    }
    return said;
}

std::vector<std::string> recording(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(std::filesystem::path("tests/main/startup-records") / (name + ".txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Case {
    const char* name;
    // Puts mistakes into the scratch copy of data/shaders.
    std::function<void(const std::filesystem::path& shaders)> spoil;
};

// A start-up and an F5 of the production built `builds`, from the scratch copy in the
// working directory.
struct StartupRun {
    Said said;
    bool initialized = false;
};

StartupRun startAndReload(Demo::Builds builds) {
    StartupRun run;
    std::unique_ptr<Demo> demo;
    {
        StreamCapture err(std::cerr);
        demo = std::make_unique<Demo>(640, 360, "start-up log test", true, "data\\shaders", builds);
        run.said = transcript(err);
    }
    run.initialized = demo->initialized;
    if (!demo->initialized) return run;
    // Built beside, the programs that built there keep no stage objects (the worker deletes
    // them once linked); built here, every program keeps its own.
    for (const Demo::Program& program : demo->programs()) {
        if (!program.shader->isValid) continue;
        EXPECT_EQ(program.shader->shaders.empty(), builds == Demo::Builds::Beside) << program.label;
    }
    StreamCapture err(std::cerr);
    demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
    const Said reloaded = transcript(err);
    for (std::vector<std::string>* lines : {&run.said.whole, &run.said.masked}) lines->push_back("-- F5");
    run.said.whole.insert(run.said.whole.end(), reloaded.whole.begin(), reloaded.whole.end());
    run.said.masked.insert(run.said.masked.end(), reloaded.masked.begin(), reloaded.masked.end());
    return run;
}

// `actual` against `expected` record by record, naming the first records that differ.
void expectSameRecords(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                       const std::string& what) {
    const size_t common = std::min(actual.size(), expected.size());
    int reported = 0;
    for (size_t k = 0; k < common && reported < 5; ++k) {
        if (actual[k] == expected[k]) continue;
        ADD_FAILURE() << what << ", record " << k << ":\n  " << actual[k] << "\nand\n  " << expected[k];
        ++reported;
    }
    EXPECT_EQ(actual.size(), expected.size()) << what << ": the number of records";
    if (reported > 0 || actual.size() != expected.size()) {
        EXPECT_EQ(actual, expected) << what;
    }
}

class StartupLogTest : public ::testing::TestWithParam<Case> {};

TEST_P(StartupLogTest, StartAndF5SayWhatTheyAlwaysSaidInTheSameOrderBuiltEitherWay) {
    const Case& c = GetParam();
    const std::filesystem::path original = std::filesystem::current_path();
    const std::vector<std::string> expected = recording(c.name);
    ASSERT_FALSE(expected.empty()) << "no recording for " << c.name;

    TempDir scratch;
    std::filesystem::current_path(scratch.path());
    std::filesystem::create_directories("data");
    std::filesystem::copy(original / "data" / "shaders", "data/shaders", std::filesystem::copy_options::recursive);
    c.spoil("data/shaders");
    const StartupRun here = startAndReload(Demo::Builds::Here);
    const StartupRun beside = startAndReload(Demo::Builds::Beside);
    std::filesystem::current_path(original);

    ASSERT_TRUE(here.initialized);
    ASSERT_TRUE(beside.initialized);
    // The same driver says the same both ways: here the words are compared too.
    expectSameRecords(beside.said.whole, here.said.whole, "built beside, and built here");
    expectSameRecords(here.said.masked, expected, "built here, and the recording");
    expectSameRecords(beside.said.masked, expected, "built beside, and the recording");
}

const Case cases[] = {
    {"shipped", [](const std::filesystem::path&) {}},
    // Compute programs that do not compile (one of them the points' own, which the points
    // build once more when they are made), a render program whose fragment stage includes
    // a file that is not there, and a render program that does not link.
    {"mistakes",
     [](const std::filesystem::path& shaders) {
         std::ofstream(shaders / "mouse-scroll.comp.glsl", std::ios::binary | std::ios::trunc)
             << "#version 450\nlayout(local_size_x = 1) in;\nvoid main() { undefinedName = 1; }\n";
         const std::filesystem::path fragment = shaders / "fbcopy.frag.glsl";
         std::ofstream(fragment, std::ios::binary | std::ios::trunc)
             << "#include \"no-such-file.glsl\"\n" << readFile(fragment);
         appendTo(shaders / "filter.frag.glsl", "\nvoid neverDefined();\nvoid useIt() { neverDefined(); }\n");
         std::ofstream(shaders / "point-cloud.init.comp.glsl", std::ios::binary | std::ios::trunc)
             << "#version 450\nlayout(local_size_x = 1) in;\nvoid main() { alsoUndefined = 2; }\n";
     }},
};

INSTANTIATE_TEST_SUITE_P(Shaders, StartupLogTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The presented picture of one frame at show time 12 s from a production built one way.
std::vector<unsigned char> pictureAtTwelve(Demo::Builds builds) {
    StreamCapture quiet(std::cerr);
    Demo demo(320, 180, "start-up picture test", false, "data\\shaders", builds);
    if (!demo.initialized) return {};
    demo.placeShowTime(12.0);
    demo.advance(0.0);
    demo.render();
    return readPresentedPixels(0, 0, 320, 180);
}

TEST(StartupPicture, ProgramsBuiltBesideDrawWhatProgramsBuiltHereDraw) {
    const std::vector<unsigned char> here = pictureAtTwelve(Demo::Builds::Here);
    ASSERT_FALSE(here.empty());
    const size_t lit = static_cast<size_t>(std::count_if(here.begin(), here.end(), [](unsigned char v) { return v > 40; }));
    ASSERT_GT(lit, here.size() / 20) << "the show draws something at 12 s";
    EXPECT_EQ(pictureAtTwelve(Demo::Builds::Beside), here);
}

}  // namespace
