// Rebuilding only the production's programs that read a changed file, on llvmpipe, in a
// scratch working directory whose data/shaders the tests can break and mend.

#include "main/demo.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "glcontext.h"
#include "platform/paths.h"
#include "tempdir.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Binary mode keeps every byte, so text read here can be written back unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The working directory belongs to the whole process, so these tests cannot share a process with
// others running at the same time.
class DemoRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the switch, because the copy below reads from it and TearDown goes back to
        // it. The shaders are in place before Demo is constructed.
        original = std::filesystem::current_path();
        std::filesystem::current_path(scratch.path());
        // The recursive copy creates data/shaders itself but not its parent, so data has to exist
        // first.
        std::filesystem::create_directories("data");
        std::filesystem::copy(original / "data" / "shaders", "data/shaders", std::filesystem::copy_options::recursive);
        StreamCapture quiet(std::cerr);
        demo = std::make_unique<Demo>(kWidth, kHeight, "demo rebuild test", false);
        ASSERT_TRUE(demo->initialized);
        demo->playing = true;
        demo->timeOffset = -3.0f;
    }
    void TearDown() override {
        // Demo goes first, while the scratch directory is still current. This also runs when the
        // assertion in SetUp fails.
        demo.reset();
        std::filesystem::current_path(original);
    }
    // The clock carries over between calls, so time keeps rising through a test: the first frame
    // runs at about 3.1, the next at 3.2.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock += 0.1;
            demo->advance(clock);
            demo->render();
            glfwPollEvents();
        }
    }
    // Frames counted by GameState since the last "init" dispatch.
    float framesSinceInit() {
        // A failed read leaves the -1 in place, which no check here accepts as a running or a
        // restarted simulation. The counter is read 64 bytes into the buffer.
        float value = -1.0f;
        glGetNamedBufferSubData(demo->gameStateBuffer, 16 * sizeof(float), sizeof value, &value);
        return value;
    }
    std::vector<float> points() {
        std::vector<float> values(10240 * 4);
        glGetNamedBufferSubData(demo->pointCloud.vertexBuffer, 0, values.size() * sizeof(float), values.data());
        return values;
    }
    // Counts the texels whose red, green and blue add up to more than 0.05; alpha is ignored. The
    // size passed to GL bounds the write to 640 * 360 * 4 floats, and if the read fails px stays
    // zero and the count is 0.
    int layerABright() {
        std::vector<float> px(static_cast<size_t>(kWidth) * kHeight * 4);
        glGetTextureImage(demo->filter->framebuffers[0]->textures[0], 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(px.size() * sizeof(float)), px.data());
        int count = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] + px[i + 1] + px[i + 2] > 0.05f) ++count;
        return count;
    }

    // Declared before demo, so it is destroyed after it.
    TempDir scratch;
    std::filesystem::path original;
    std::unique_ptr<Demo> demo;
    double clock = 3.0;
};

struct ChangeCase {
    std::string file;  // below data/shaders
    // Program labels in the order the report lists them, since the vectors are compared element by
    // element.
    std::vector<std::string> rebuilt;
    bool restarts;
};

TEST_F(DemoRebuildTest, OnlyTheProgramsThatReadAChangedFileAreRebuilt) {
    // A file read by one program, a file shared by several and a name nobody reads are all
    // covered. The last must rebuild nothing and report no failure.
    const ChangeCase cases[] = {
        {"filter.frag.glsl", {"filter"}, false},
        {"fbcopy.frag.glsl", {"fbcopy"}, false},
        {"point-cloud.frag.glsl", {"point-cloud render"}, false},
        {"scene-gates.glsl", {"map A", "map B"}, false},
        {"fullscreen-point.glsl", {"map A", "map B", "filter", "fbcopy"}, false},
        {"update.comp.glsl", {"update"}, true},
        {"point-cloud.init.comp.glsl", {"point-cloud.init"}, true},
        {"gamestate-storage.glsl", {"mouse-move", "mouse-scroll", "init", "update"}, true},
        {"formations.glsl", {"point-cloud render", "point-cloud compute", "point-cloud.init"}, true},
        {"no-such-file.glsl", {}, false},
    };
    StreamCapture quiet(std::cerr);
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A restarting case leaves the counter at 0, so every case first runs frames to lift it.
        // Otherwise a restart could not be told from an untouched simulation.
        frames(2);
        ASSERT_GT(framesSinceInit(), 0.0f);
        const std::vector<float> before = points();
        const float counted = framesSinceInit();
        std::vector<GLuint> ids;
        // Matched by index with the list fetched after the rebuild, so programs() has to keep its
        // order.
        for (const Demo::Program& p : demo->programs()) ids.push_back(p.shader->programId);

        const Demo::RebuildReport report = demo->rebuildPrograms({nativePath("data\\shaders\\" + c.file)});
        EXPECT_EQ(report.rebuilt, c.rebuilt);
        EXPECT_TRUE(report.failed.empty());
        EXPECT_EQ(report.simulationRestarted, c.restarts);
        // Rebuilt programs are new program objects; the others are untouched.
        const std::vector<Demo::Program> programs = demo->programs();
        for (size_t i = 0; i < programs.size(); ++i) {
            const bool rebuilt = std::find(c.rebuilt.begin(), c.rebuilt.end(), programs[i].label) != c.rebuilt.end();
            // GL may hand out a deleted program's name again, so this comparison needs the new
            // program to be created before the old one is deleted.
            EXPECT_EQ(programs[i].shader->programId != ids[i], rebuilt) << programs[i].label;
            EXPECT_TRUE(programs[i].shader->isValid) << programs[i].label;
        }
        if (c.restarts) {
            EXPECT_EQ(framesSinceInit(), 0.0f) << "the init dispatch reran";
        } else {
            EXPECT_EQ(framesSinceInit(), counted) << "the simulation is left as it was";
            // Exact equality holds because no frame runs between the snapshot and this check.
            EXPECT_EQ(points(), before);
        }
    }
}

TEST_F(DemoRebuildTest, ARestartRunsThroughTheDriversWrapper) {
    StreamCapture quiet(std::cerr);
    demo->keepLastGoodPrograms(true);
    frames(2);
    std::vector<std::string> calls;
    // The wrapper receives the restart as a function and has to call it itself. Each entry ends in
    // 1 while the counter is above zero, so a restart after two frames logs "before 1", then
    // "after 0".
    const Demo::RestartAround around = [&](const std::function<void()>& restart) {
        calls.push_back("before " + std::to_string(framesSinceInit() > 0.0f));
        restart();
        calls.push_back("after " + std::to_string(framesSinceInit() > 0.0f));
    };
    demo->rebuildPrograms({nativePath("data\\shaders\\filter.frag.glsl")}, around);
    EXPECT_TRUE(calls.empty()) << "a drawing program restarts nothing";

    demo->rebuildPrograms({nativePath("data\\shaders\\update.comp.glsl")}, around);
    EXPECT_EQ(calls, (std::vector<std::string>{"before 1", "after 0"}));

    const std::string update = "data/shaders/update.comp.glsl";
    std::ofstream(update, std::ios::binary) << readFile(update) << "\nnot glsl\n";
    calls.clear();
    // The restart above left the counter at 0; one frame raises it, so the last check can show
    // that no restart followed.
    frames(1);
    const Demo::RebuildReport report = demo->rebuildPrograms({update}, around);
    EXPECT_EQ(report.failed, std::vector<std::string>{"update"});
    EXPECT_TRUE(calls.empty()) << "a failed build leaves the simulation alone";
    EXPECT_GT(framesSinceInit(), 0.0f);
}

TEST_F(DemoRebuildTest, ProgramFilesHoldEveryStageAndInclude) {
    const std::vector<std::string> files = demo->programFiles();
    for (const std::string name :
         {"map.frag.glsl", "map.geo.glsl", "scene-gates.glsl", "formations.glsl", "point-cloud.init.comp.glsl",
          "fbcopy.vert.glsl", "gamestate-fields.glsl", "point-cloud.geo.glsl", "update.comp.glsl"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), nativePath("data\\shaders\\" + std::string(name))), files.end())
            << name;
    }
    // adjacent_find compares neighbours, so duplicates are found only once sorting has put them
    // side by side.
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each file once";
}

TEST_F(DemoRebuildTest, ABrokenIncludeKeepsTheLastGoodPictureUntilItIsFixed) {
    demo->keepLastGoodPrograms(true);
    frames(3);
    const int bright = layerABright();
    // 640 * 360 / 20 is 11520 texels, a twentieth of the picture. The check after the broken build
    // means something only if the layer starts out this bright.
    ASSERT_GT(bright, kWidth * kHeight / 20);

    const std::string gates = "data/shaders/scene-gates.glsl";
    const std::string good = readFile(gates);
    std::ofstream(gates, std::ios::binary) << "float brokenHere = undefinedThing;\n" << good;
    Demo::RebuildReport report;
    {
        StreamCapture err(std::cerr);
        report = demo->rebuildPrograms({gates});
        // The log names the file and the line the author wrote.
        EXPECT_NE(err.text().find(gates + ":1:"), std::string::npos) << err.text();
    }
    EXPECT_EQ(report.failed, (std::vector<std::string>{"map A", "map B"}));
    const std::vector<std::string> errors = demo->buildErrors();
    ASSERT_FALSE(errors.empty());
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the file and line.
    EXPECT_EQ(errors.front().rfind(gates + ":1:", 0), 0u) << errors.front();
    EXPECT_NE(errors.front().find("undefinedThing"), std::string::npos);
    EXPECT_FALSE(report.simulationRestarted);
    // Draws again after the failed build, so the count below does not come from the earlier
    // picture.
    frames(3);
    EXPECT_GT(layerABright(), kWidth * kHeight / 20) << "the last good map program still draws";

    // A compute program's failure does not restart the simulation either.
    const std::string update = "data/shaders/update.comp.glsl";
    const std::string goodUpdate = readFile(update);
    std::ofstream(update, std::ios::binary) << goodUpdate << "\nnot glsl\n";
    {
        StreamCapture err(std::cerr);
        report = demo->rebuildPrograms({update});
    }
    EXPECT_EQ(report.failed, std::vector<std::string>{"update"});
    EXPECT_FALSE(report.simulationRestarted);
    EXPECT_TRUE(demo->updateShader.isValid);

    // Both files are mended before one rebuild call. The restart it reports comes from update, as
    // a change to the gates file alone restarts nothing.
    std::ofstream(gates, std::ios::binary) << good;
    std::ofstream(update, std::ios::binary) << goodUpdate;
    {
        StreamCapture err(std::cerr);
        report = demo->rebuildPrograms({gates, update});
    }
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.simulationRestarted);
    EXPECT_TRUE(demo->buildErrors().empty());
}

}  // namespace
