// Rebuild on save with the production on llvmpipe, in a scratch working directory holding a
// copy of data/shaders: saves are noticed once, and only the programs that read the saved
// file are rebuilt. The builds run beside the frame loop: while one is pending the last good
// program keeps drawing, a failed one never takes over, and a newer save replaces a
// pending one.

#include "editor/rebuild/liverebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture.h"
#include "glcontext.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An editor's safe save: the new text goes to a temporary file that is renamed over the
// original.
void saveByRename(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".swp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, path);
}

class LiveRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = fs::current_path();
        fs::current_path(scratch.path());
        fs::create_directories("data");
        fs::copy(original / "data" / "shaders", "data/shaders", fs::copy_options::recursive);
        StreamCapture quiet(std::cerr);
        demo = std::make_unique<Demo>(640, 360, "live rebuild test", false);
        ASSERT_TRUE(demo->initialized);
        live = std::make_unique<LiveRebuild>(*demo);
    }
    void TearDown() override {
        live.reset();
        demo.reset();
        fs::current_path(original);
    }
    // Polls at 20 ms steps from `from` to `to` seconds and returns the reports in order. A
    // build started by a poll is waited for before the next, so each poll sees what a frame
    // loop would once the worker is done.
    std::vector<Demo::RebuildReport> pollSpan(double from, double to) {
        std::vector<Demo::RebuildReport> reports;
        for (double t = from; t <= to + 1e-9; t += 0.02) {
            if (auto report = live->poll(t)) reports.push_back(*report);
            live->waitForBuild();
        }
        if (auto report = live->poll(to)) reports.push_back(*report);
        return reports;
    }
    // Polls at 20 ms steps from `from` until a build is under way; false when none starts
    // within a second of the editor's clock.
    bool pollUntilBuilding(double from) {
        for (double t = from; t <= from + 1.0; t += 0.02) {
            if (live->poll(t)) return false;
            if (live->building()) return true;
        }
        return false;
    }
    // One frame of the production, then the first pixel of layer A.
    std::vector<float> frameAndLayerA() {
        demo->advance(0.0);
        demo->render();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, demo->filter->framebuffers[0]->framebufferId);
        std::vector<float> rgba = readPixelsRgba32f(1, 1, 1, 1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    }
    // A fragment stage for the map programs that paints its layer one colour.
    static std::string flatMap(float r, float g, float b) {
        return "#version 450 core\nin vec2 uv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(" +
               std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", 1.0); }\n";
    }

    TempDir scratch;
    fs::path original;
    std::unique_ptr<Demo> demo;
    std::unique_ptr<LiveRebuild> live;
};

TEST_F(LiveRebuildTest, ASaveByRenameRebuildsOnceWithinThreeHundredMilliseconds) {
    for (const Demo::Program& p : demo->programs()) EXPECT_TRUE(p.shader->keepLastGood) << p.label;
    const std::string filter = "data/shaders/filter.frag.glsl";
    StreamCapture err(std::cerr);
    saveByRename(filter, readFile(filter) + "\n// edited\n");
    const std::vector<Demo::RebuildReport> reports = pollSpan(0.0, 0.28);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rebuilt, std::vector<std::string>{"filter"});
    EXPECT_TRUE(pollSpan(0.3, 1.0).empty()) << "the rename counts once";
}

TEST_F(LiveRebuildTest, ANewlyIncludedFileIsWatchedFromTheNextBuildOn) {
    const std::string frag = "data/shaders/fbcopy.frag.glsl";
    const std::string good = readFile(frag);
    StreamCapture err(std::cerr);
    std::ofstream("data/shaders/extra.glsl", std::ios::binary) << "// nothing yet\n";
    EXPECT_TRUE(pollSpan(0.0, 0.5).empty()) << "nothing reads extra.glsl yet";

    // Include it right after the version line.
    const size_t lineEnd = good.find('\n');
    saveByRename(frag, good.substr(0, lineEnd + 1) + "#include \"extra.glsl\"\n" + good.substr(lineEnd + 1));
    ASSERT_EQ(pollSpan(1.0, 1.5).size(), 1u);
    EXPECT_TRUE(demo->filter->copyProgram.lastLoadLinked());

    std::ofstream("data/shaders/extra.glsl", std::ios::binary) << "float broken = ;\n";
    const std::vector<Demo::RebuildReport> reports = pollSpan(2.0, 2.5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failed, std::vector<std::string>{"fbcopy"});
    ASSERT_FALSE(demo->buildErrors().empty());
    EXPECT_EQ(demo->buildErrors().front().rfind("data/shaders/extra.glsl:1:", 0), 0u) << demo->buildErrors().front();
}

TEST_F(LiveRebuildTest, ADeletedFileIsABuildErrorAndItsReturnABuild) {
    const std::string palette = "data/shaders/palette.glsl";
    const std::string good = readFile(palette);
    StreamCapture err(std::cerr);
    fs::remove(palette);
    std::vector<Demo::RebuildReport> reports = pollSpan(0.0, 0.5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].failed.empty());
    EXPECT_TRUE(demo->mapShaderA.isValid) << "the last good map keeps running";
    EXPECT_TRUE(demo->filter->program.isValid);
    const std::vector<std::string> errors = demo->buildErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "data/shaders/palette.glsl: error: unable to open file");

    std::ofstream(palette, std::ios::binary) << good;
    reports = pollSpan(1.0, 1.5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed.empty());
    EXPECT_TRUE(demo->buildErrors().empty());
}

TEST_F(LiveRebuildTest, BuildsBesideTheFrameLoop) {
    EXPECT_TRUE(live->background()) << "llvmpipe shares objects with a second context";
}

TEST_F(LiveRebuildTest, ThePendingBuildTakesOverOnALaterFrameAndTheLastGoodDrawsTillThen) {
    ASSERT_TRUE(live->background());
    StreamCapture err(std::cerr);
    const std::vector<float> before = frameAndLayerA();
    const GLuint lastGood = demo->mapShaderA.programId;
    live->holdBuilds(true);
    saveByRename("data/shaders/map.frag.glsl", flatMap(0.25f, 0.5f, 0.75f));
    ASSERT_TRUE(pollUntilBuilding(0.0));
    EXPECT_TRUE(live->pending());
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(live->poll(2.0 + frame * 0.02)) << "nothing is handed over while the build is pending";
        EXPECT_EQ(frameAndLayerA(), before) << "frame " << frame << " is drawn with the last good program";
        EXPECT_EQ(demo->mapShaderA.programId, lastGood);
    }
    live->holdBuilds(false);
    live->waitForBuild();
    const std::optional<Demo::RebuildReport> report = live->poll(3.0);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->rebuilt, (std::vector<std::string>{"map A", "map B"}));
    EXPECT_TRUE(report->failed.empty());
    EXPECT_FALSE(live->pending());
    EXPECT_NE(demo->mapShaderA.programId, lastGood);
    EXPECT_EQ(frameAndLayerA(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f})) << "the next frame is the new one";
}

TEST_F(LiveRebuildTest, AFailedBuildNeverTakesOver) {
    ASSERT_TRUE(live->background());
    StreamCapture err(std::cerr);
    const std::vector<float> before = frameAndLayerA();
    const GLuint lastGood = demo->mapShaderA.programId;
    saveByRename("data/shaders/map.frag.glsl", "#version 450 core\nout vec4 fragColor;\nvoid main() { nonsense; }\n");
    const std::vector<Demo::RebuildReport> reports = pollSpan(0.0, 0.5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failed, (std::vector<std::string>{"map A", "map B"}));
    EXPECT_EQ(demo->mapShaderA.programId, lastGood);
    EXPECT_TRUE(demo->mapShaderA.isValid);
    EXPECT_EQ(frameAndLayerA(), before);
    ASSERT_FALSE(demo->buildErrors().empty());
    EXPECT_EQ(demo->buildErrors().front().rfind("data/shaders/map.frag.glsl:3:", 0), 0u) << demo->buildErrors().front();
}

TEST_F(LiveRebuildTest, ASaveDuringAPendingBuildReplacesItAndItsResultIsDropped) {
    ASSERT_TRUE(live->background());
    StreamCapture err(std::cerr);
    const std::vector<float> before = frameAndLayerA();
    live->holdBuilds(true);
    saveByRename("data/shaders/map.frag.glsl", flatMap(0.25f, 0.5f, 0.75f));
    ASSERT_TRUE(pollUntilBuilding(0.0));
    // The second save also touches a file of another program: the build replacing the
    // first covers the files of both.
    saveByRename("data/shaders/map.frag.glsl", flatMap(0.125f, 0.375f, 0.625f));
    const std::string copy = "data/shaders/fbcopy.frag.glsl";
    saveByRename(copy, readFile(copy) + "\n// edited\n");
    double t = 2.0;
    for (; t < 3.0 && !live->building(); t += 0.02) ASSERT_FALSE(live->poll(t));
    // Let the watcher settle the second save, which starts the replacing build.
    for (const double end = t + 1.0; t < end; t += 0.02) {
        ASSERT_FALSE(live->poll(t)) << "no build is handed over while held";
        EXPECT_EQ(frameAndLayerA(), before);
    }
    live->holdBuilds(false);
    std::vector<Demo::RebuildReport> reports;
    while (live->building()) {
        live->waitForBuild();
        if (std::optional<Demo::RebuildReport> report = live->poll(t += 0.02)) reports.push_back(*report);
        const std::vector<float> drawn = frameAndLayerA();
        EXPECT_NE(drawn, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f})) << "the replaced build never shows";
    }
    ASSERT_EQ(reports.size(), 1u) << "only the newest build is handed over";
    EXPECT_EQ(reports[0].rebuilt, (std::vector<std::string>{"map A", "map B", "fbcopy"}));
    EXPECT_EQ(frameAndLayerA(), (std::vector<float>{0.125f, 0.375f, 0.625f, 1.0f}));
}

TEST_F(LiveRebuildTest, RebuildingEverythingDropsThePendingBuild) {
    ASSERT_TRUE(live->background());
    StreamCapture err(std::cerr);
    live->holdBuilds(true);
    saveByRename("data/shaders/map.frag.glsl", flatMap(0.25f, 0.5f, 0.75f));
    ASSERT_TRUE(pollUntilBuilding(0.0));
    // F5: every program built again from the files, the saved one included.
    demo->reloadShaders();
    live->rebuiltElsewhere();
    const GLuint rebuilt = demo->mapShaderA.programId;
    EXPECT_FALSE(live->building());
    EXPECT_EQ(frameAndLayerA(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    live->holdBuilds(false);
    for (double t = 2.0; t < 3.0; t += 0.02) {
        EXPECT_FALSE(live->poll(t)) << "the dropped build is not handed over";
        live->waitForBuild();
    }
    EXPECT_EQ(demo->mapShaderA.programId, rebuilt);
    EXPECT_FALSE(live->pending());
}

TEST(BuildStateText, NamesTheState) {
    EXPECT_EQ(buildStateText(false, false), "shaders ok");
    EXPECT_EQ(buildStateText(false, true), "shader errors");
    EXPECT_EQ(buildStateText(true, true), "rebuilding");
}

}  // namespace
