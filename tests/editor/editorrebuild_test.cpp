// Rebuild on save inside the editor, on llvmpipe, in a scratch working directory holding a
// copy of data/shaders: a drawing program's rebuild keeps the copies of the simulation
// state, a simulation program's rebuild drops them and steps the show again, a failed
// build keeps everything and shows its errors over the picture.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "editor/overlay/erroroverlay.h"
#include "glcontext.h"
#include "tempdir.h"
#include "wavbytes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void saveByRename(const std::string& path, const std::string& text) {
    std::ofstream(path + ".swp", std::ios::binary) << text;
    fs::rename(path + ".swp", path);
}

class EditorRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = fs::current_path();
        fs::current_path(scratch.path());
        fs::create_directories("data");
        fs::copy(original / "data" / "shaders", "data/shaders", fs::copy_options::recursive);
        // The editor's data folder has its score too; without it the editor shows that as an
        // error in the box these tests look at.
        fs::copy(original / "data" / "score.txt", "data/score.txt");
        // And a soundtrack (a second of silence), whose absence the box would show too.
        fs::create_directories("data/sound");
        std::ofstream("data/sound/track.wav", std::ios::binary)
            << wavbytes::pcm16(std::vector<int16_t>(2 * 44100, 0), 2, 44100);
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = -3.0;
        editor = std::make_unique<Editor>(options, "data\\shaders", "data\\sound\\track.wav", 10.0);
        ASSERT_TRUE(editor->production().initialized);
        editor->finishSeek();
        editor->seek(6.0);
        editor->finishSeek();
        ASSERT_EQ(editor->snapshots().count(), 19);
        // Back to show time 1 (beat 8): the copies of beats 9 to 18 stay, though a step
        // again from the start to here would take only beats 0 to 8. So whether a rebuild
        // dropped the copies shows in the count (19 kept, 9 stepped again), however fast
        // the stepping again went.
        editor->seek(1.0);
        editor->finishSeek();
        ASSERT_EQ(editor->snapshots().count(), 19);
    }
    // Copies a step again from the show's start to show time 1 takes: beats 0 to 8.
    static constexpr int kSteppedAgain = 9;
    void TearDown() override {
        editor.reset();
        fs::current_path(original);
    }
    // Frames after a save until `seen` says the rebuild was handed over. The build runs
    // beside the frame loop and is handed over on a later frame; the bound only keeps a
    // build that never comes from hanging the suite.
    template <typename Seen>
    void frameAfterSave(Seen seen) {
        const auto saved = std::chrono::steady_clock::now();
        do {
            editor->frame();
        } while (!seen() && std::chrono::steady_clock::now() - saved < std::chrono::seconds(60));
    }
    // Frames until a pending seek is done.
    void frames() {
        editor->frame();
        while (editor->seeking()) editor->frame();
    }
    std::vector<float> points() const {
        std::vector<float> values(10240 * 4);
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(editor->production().pointCloud.vertexBuffer, 0, values.size() * sizeof(float), values.data());
        return values;
    }
    // A pixel of the last frame at window coordinates (y down).
    std::vector<int> pixel(int x, int y) const {
        unsigned char rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    TempDir scratch;
    fs::path original;
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorRebuildTest, ADrawingProgramsRebuildKeepsTheCopies) {
    StreamCapture log(std::cerr);
    const GLuint before = editor->production().filter->program.programId;
    const std::string filter = "data/shaders/filter.frag.glsl";
    saveByRename(filter, readFile(filter) + "\n// edited\n");
    frameAfterSave([&] { return editor->production().filter->program.programId != before; });
    EXPECT_NE(editor->production().filter->program.programId, before) << "the save was not picked up";
    EXPECT_FALSE(editor->seeking()) << "the show is not stepped again";
    EXPECT_EQ(editor->snapshots().count(), 19) << "the copies past the playhead were dropped";
}

TEST_F(EditorRebuildTest, ASimulationProgramsRebuildStepsTheShowAgainToTheSameState) {
    StreamCapture log(std::cerr);
    frames();
    const std::vector<float> before = points();
    const std::string update = "data/shaders/update.comp.glsl";
    const GLuint oldProgram = editor->production().updateShader.programId;
    saveByRename(update, readFile(update) + "\n// edited\n");
    frameAfterSave([&] { return editor->production().updateShader.programId != oldProgram; });
    // The copies were made by the old program: they went, and the show is stepped again
    // to the playhead only (on an idle machine within the same frame).
    EXPECT_NE(editor->production().updateShader.programId, oldProgram) << "the save was not picked up";
    frames();
    EXPECT_EQ(editor->snapshots().count(), kSteppedAgain);
    EXPECT_EQ(points(), before) << "the same program steps to the same state";
}

TEST_F(EditorRebuildTest, TheParticleStepsSavedRebuildTheWideStepsTooAndTheShowMovesWithTheNewCode) {
    StreamCapture log(std::cerr);
    frames();
    const std::vector<float> before = points();
    const GlPointCloud& cloud = editor->production().pointCloud;
    ASSERT_TRUE(cloud.wideSteps);
    const GLuint oldNarrow = cloud.updateProgram.programId;
    const GLuint oldWide = cloud.wideUpdateProgram.programId;
    // Every particle lies a little further along z from now on: the editor steps with the
    // wide build, so the points move only if that one was rebuilt as well.
    const std::string step = "data/shaders/point-cloud.comp.glsl";
    std::string text = readFile(step);
    const std::string write = "points[i] = vec4(p, min(glow, 4.0));";
    const size_t at = text.find(write);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, write.size(), "points[i] = vec4(p + vec3(0.0, 0.0, 0.5), min(glow, 4.0));");
    saveByRename(step, text);
    frameAfterSave([&] { return cloud.wideUpdateProgram.programId != oldWide && cloud.updateProgram.programId != oldNarrow; });
    EXPECT_NE(cloud.updateProgram.programId, oldNarrow) << "the save was not picked up";
    EXPECT_NE(cloud.wideUpdateProgram.programId, oldWide) << "the wide build was not rebuilt";
    frames();
    EXPECT_EQ(editor->snapshots().count(), kSteppedAgain);
    const std::vector<float> after = points();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 2; i < after.size(); i += 4) {
        ASSERT_EQ(after[i], before[i] + 0.5f) << "point " << i / 4 << " was not stepped with the new code";
    }
}

TEST_F(EditorRebuildTest, AFailedBuildKeepsTheCopiesAndShowsItsErrors) {
    StreamCapture log(std::cerr);
    frames();
    const std::string update = "data/shaders/update.comp.glsl";
    const std::string good = readFile(update);
    saveByRename(update, good + "\nnot glsl\n");
    frameAfterSave([&] { return !editor->production().buildErrors().empty(); });
    EXPECT_FALSE(editor->seeking()) << "a failed build steps nothing again";
    EXPECT_EQ(editor->snapshots().count(), 19) << "the copies past the playhead were dropped";
    ASSERT_FALSE(editor->production().buildErrors().empty());
    EXPECT_EQ(editor->production().buildErrors().front().rfind("data/shaders/update.comp.glsl:", 0), 0u);
    // The box's red stripe along its left edge, over the picture.
    const OverlayBox box = OverlayBox::inWindow(kWidth, kHeight, OverlayBox::capacity(kHeight));
    const std::vector<int> stripe = pixel(static_cast<int>(box.x) + 1, static_cast<int>(box.y + box.h) - 4);
    EXPECT_GT(stripe[0], 150);
    EXPECT_LT(stripe[1], 110);

    const GLuint lastGood = editor->production().updateShader.programId;
    saveByRename(update, good);
    frameAfterSave([&] { return editor->production().updateShader.programId != lastGood; });
    // The repaired program is a new one: the show is stepped again with it.
    EXPECT_NE(editor->production().updateShader.programId, lastGood) << "the repair was not picked up";
    frames();
    EXPECT_EQ(editor->snapshots().count(), kSteppedAgain);
    EXPECT_TRUE(editor->production().buildErrors().empty());
    const std::vector<int> after = pixel(static_cast<int>(box.x) + 1, static_cast<int>(box.y + box.h) - 4);
    EXPECT_NE(after, stripe) << "the box is gone";
}

}  // namespace
