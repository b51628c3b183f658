// Start-up, built in place or beside: what playback's start-up and its F5 write, record by
// record, and what a start-up built beside draws.
//
// The production is built in a scratch working directory (the shipped programs, or a copy
// with mistakes in it) and its records, with what went to standard error beside the logger,
// are compared with the recordings under tests/main/startup-records. Those were made when
// every program was still built one after another on the frame loop's thread, so a
// start-up that builds them some other way must still say the same things in the same
// order.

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
#include <tuple>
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

// What went to standard error, line by line: the console's records (written there as they
// are made) as "<tag> <message>", and the lines written beside the logger (link failures)
// as they stand, so the two keep their order. The label font's path depends on the
// machine's fonts, so only the record's start is kept.
std::vector<std::string> transcript(const StreamCapture& err) {
    static const std::regex record(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: \x1b\[[0-9;]*m([A-Z]+) *\x1b\[0m)");
    std::vector<std::string> lines;
    for (const std::string& line : err.lines()) {
        std::smatch tag;
        if (!std::regex_search(line, tag, record)) {
            lines.push_back(line);
            continue;
        }
        std::string message = logMessage(line);
        if (message.rfind("Label font: ", 0) == 0) message = "Label font: ...";
        lines.push_back(tag[1].str() + " " + message);
    }
    return lines;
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

class StartupLogTest : public ::testing::TestWithParam<std::tuple<Case, Demo::Builds>> {};

TEST_P(StartupLogTest, StartAndF5SayWhatTheyAlwaysSaidInTheSameOrder) {
    const Case& c = std::get<0>(GetParam());
    const Demo::Builds builds = std::get<1>(GetParam());
    const std::filesystem::path original = std::filesystem::current_path();
    const std::vector<std::string> expected = recording(c.name);
    ASSERT_FALSE(expected.empty()) << "no recording for " << c.name;

    TempDir scratch;
    std::filesystem::current_path(scratch.path());
    std::filesystem::create_directories("data");
    std::filesystem::copy(original / "data" / "shaders", "data/shaders", std::filesystem::copy_options::recursive);
    c.spoil("data/shaders");

    std::vector<std::string> start;
    std::vector<std::string> reload;
    {
        std::unique_ptr<Demo> demo;
        {
            StreamCapture err(std::cerr);
            demo = std::make_unique<Demo>(640, 360, "start-up log test", true, "data\\shaders", builds);
            start = transcript(err);
        }
        if (demo->initialized) {
            // Built beside, the programs that built there keep no stage objects (the worker
            // deletes them once linked); built here, every program keeps its own.
            for (const Demo::Program& program : demo->programs()) {
                if (!program.shader->isValid) continue;
                EXPECT_EQ(program.shader->shaders.empty(), builds == Demo::Builds::Beside) << program.label;
            }
            StreamCapture err(std::cerr);
            demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
            reload = transcript(err);
        }
    }
    std::filesystem::current_path(original);

    std::vector<std::string> actual = start;
    actual.push_back("-- F5");
    actual.insert(actual.end(), reload.begin(), reload.end());
    EXPECT_EQ(actual, expected);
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

INSTANTIATE_TEST_SUITE_P(Shaders, StartupLogTest,
                         ::testing::Combine(::testing::ValuesIn(cases),
                                            ::testing::Values(Demo::Builds::Here, Demo::Builds::Beside)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, Demo::Builds>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Demo::Builds::Here ? "_here" : "_beside");
                         });

// The presented picture of one frame at show time 12 s from a production built one way.
std::vector<unsigned char> pictureAtTwelve(Demo::Builds builds) {
    StreamCapture quiet(std::cerr);
    Demo demo(320, 180, "start-up picture test", false, "data\\shaders", builds);
    if (!demo.initialized) return {};
    demo.placeShowTime(12.0);
    demo.advance(0.0);
    demo.render();
    std::vector<unsigned char> pixels(320 * 180 * 4);
    // The software renderer keeps the presented picture in the back buffer too.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 180, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(StartupPicture, ProgramsBuiltBesideDrawWhatProgramsBuiltHereDraw) {
    const std::vector<unsigned char> here = pictureAtTwelve(Demo::Builds::Here);
    ASSERT_FALSE(here.empty());
    const size_t lit = static_cast<size_t>(std::count_if(here.begin(), here.end(), [](unsigned char v) { return v > 40; }));
    ASSERT_GT(lit, here.size() / 20) << "the show draws something at 12 s";
    EXPECT_EQ(pictureAtTwelve(Demo::Builds::Beside), here);
}

}  // namespace
