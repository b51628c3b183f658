// Rebuild on save with the production on llvmpipe, in a scratch working directory holding a
// copy of data/shaders: saves are noticed once, and only the programs that read the saved
// file are rebuilt.

#include "editor/liverebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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
    // Polls at 20 ms steps from `from` to `to` seconds and returns the reports in order.
    std::vector<Demo::RebuildReport> pollSpan(double from, double to) {
        std::vector<Demo::RebuildReport> reports;
        for (double t = from; t <= to + 1e-9; t += 0.02) {
            if (auto report = live->poll(t)) reports.push_back(*report);
        }
        return reports;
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

TEST(BuildStateText, NamesTheState) {
    EXPECT_EQ(buildStateText(false, false), "shaders ok");
    EXPECT_EQ(buildStateText(false, true), "shader errors");
    EXPECT_EQ(buildStateText(true, true), "rebuilding");
}

}  // namespace
