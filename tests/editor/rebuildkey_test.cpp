// F5 in the editor while a rebuild on save is under way, on llvmpipe, in a scratch working
// directory holding a copy of data/shaders: F5 rebuilds every program from the files and
// drops the build under way; that build's programs are deleted when its result arrives,
// and the programs in use stay F5's.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glcontext.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

void saveByRename(const std::string& path, const std::string& text) {
    std::ofstream(path + ".swp", std::ios::binary) << text;
    fs::rename(path + ".swp", path);
}

// A fragment stage for the map programs that paints its layer one colour.
std::string flatMap(float r, float g, float b) {
    return "#version 450 core\nin vec2 uv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(" + std::to_string(r) +
           ", " + std::to_string(g) + ", " + std::to_string(b) + ", 1.0); }\n";
}

// Every program object of the context's share group, by a walk over the first names
// (this suite's contexts make a few dozen).
std::set<GLuint> livePrograms() {
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsProgram(name)) names.insert(name);
    }
    return names;
}

class RebuildKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = fs::current_path();
        fs::current_path(scratch.path());
        fs::create_directories("data");
        fs::copy(original / "data" / "shaders", "data/shaders", fs::copy_options::recursive);
        fs::copy(original / "data" / "score.txt", "data/score.txt");
        EditorOptions options;
        options.width = 640;
        options.height = 360;
        options.at = 6.0;
        editor = std::make_unique<Editor>(options, "data\\shaders", "data\\sound\\none.wav", 2.0);
        ASSERT_TRUE(editor->production().initialized);
        editor->finishSeek();
    }
    void TearDown() override {
        editor.reset();
        fs::current_path(original);
    }
    std::vector<GLuint> programsInUse() {
        std::vector<GLuint> ids;
        for (const Demo::Program& program : editor->production().programs()) ids.push_back(program.shader->programId);
        return ids;
    }
    // Frames until a pending seek is done.
    void frames() {
        editor->frame();
        while (editor->seeking()) editor->frame();
    }
    // The first pixel of layer A after the last frame.
    std::vector<float> layerA() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, editor->production().filter->framebuffers[0]->framebufferId);
        std::vector<float> rgba = readPixelsRgba32f(1, 1, 1, 1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    }

    TempDir scratch;
    fs::path original;
    std::unique_ptr<Editor> editor;
};

TEST_F(RebuildKeyTest, F5DuringABuildDropsItsResultAndTheProgramsInUseAreF5s) {
    ASSERT_TRUE(editor->production().programWarmer().available());
    // The program objects that are not the production's (NanoVG's): they stay as they are.
    std::set<GLuint> others = livePrograms();
    for (const GLuint id : programsInUse()) others.erase(id);

    // A save starts a build beside the frames; its result is held back until F5 is in.
    editor->production().programWarmer().holdResults(true);
    saveByRename("data/shaders/map.frag.glsl", flatMap(0.25f, 0.5f, 0.75f));
    const auto saved = std::chrono::steady_clock::now();
    // The bound only keeps a save that is never noticed from hanging the suite.
    do {
        editor->frame();
    } while (!editor->shaderBuildUnderWay() && std::chrono::steady_clock::now() - saved < std::chrono::seconds(60));
    ASSERT_TRUE(editor->shaderBuildUnderWay());

    editor->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(editor->shaderBuildUnderWay());
    const std::vector<GLuint> f5 = programsInUse();
    for (const GLuint id : f5) EXPECT_NE(id, 0u);

    // The dropped build's result arrives and is taken by the next frame.
    editor->production().programWarmer().holdResults(false);
    editor->production().programWarmer().waitForResult();
    frames();
    frames();
    EXPECT_EQ(programsInUse(), f5);
    EXPECT_FALSE(editor->shaderBuildUnderWay());
    EXPECT_TRUE(editor->production().buildErrors().empty());
    // F5 read the saved file: layer A is its colour.
    EXPECT_EQ(layerA(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // The dropped build's programs are gone: the program objects are F5's and the others.
    std::set<GLuint> expected = others;
    expected.insert(f5.begin(), f5.end());
    EXPECT_EQ(livePrograms(), expected);
}

}  // namespace
