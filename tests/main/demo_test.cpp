// The production in-process on llvmpipe, with the clock handed in through advance so show time
// is deterministic. Runs from the repository root, so it builds the real data/shaders.
#include "main/demo.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "globject/gpublocks.h"
#include "main/score.h"
#include "logcapture.h"
#include "glcontext.h"
#include "tempdir.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 720;

// The offset is in bytes but the count is in floats, so count = 4 reads 16 bytes.
std::vector<float> readBuffer(GLuint buffer, GLintptr offset, int count) {
    std::vector<float> values(count);
    glGetNamedBufferSubData(buffer, offset, count * sizeof(float), values.data());
    return values;
}

float uniformOf(const Shader& shader, const std::string& name) {
    // Stays in the result when the program has no active uniform of that name, so a missing
    // uniform fails the caller's comparison instead of passing for 0.
    float value = -12345.0f;
    GLint location = glGetUniformLocation(shader.programId, name.c_str());
    if (location >= 0) glGetUniformfv(shader.programId, location, &value);
    return value;
}

// The presented picture: RGBA8 rows of the front buffer, bottom row first.
std::vector<unsigned char> readPresented(int w, int h) { return readPresentedPixels(0, 0, w, h); }

// Counts pixels whose red, green and blue add up to more than 30 out of 765, so near-black ones
// are not counted. Alpha is ignored.
int brightPixels(const std::vector<unsigned char>& rgba) {
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 30) ++count;
    return count;
}

// Gives each test a Demo of its own with a fresh window and GL state. It starts paused; tests that
// need the show to run call play() first, and then hand clock readings to frame().
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo = std::make_unique<Demo>(kWidth, kHeight, "demo test", false);
        ASSERT_TRUE(demo->initialized);
    }
    void TearDown() override { demo.reset(); }

    // One iteration of the frame loop at the given clock reading.
    void frame(double clock) {
        // advance comes first because render draws the state that advance has just computed and
        // uploaded.
        demo->advance(clock);
        demo->render();
        glfwPollEvents();
    }
    // Plays from the start of the pre-roll: clock 0 is show time -3.
    void play() {
        demo->setPlaying(true);
        // Show time runs on from the last clock reading, so that reading is added to cancel it
        // out: at clock c the show stands at c - 3, whatever the clock read before. frame(15.3)
        // therefore draws show time 12.3.
        demo->placeShowTime(-3.0 + demo->clock());
    }
    // Width, height, show time and one float of padding, in that order.
    std::vector<float> appInfo() { return readBuffer(demo->appInfoBuffer, 0, 4); }
    // 10240 particles of four floats each, compared as a whole to see whether they have moved or
    // been laid out again.
    std::vector<float> points() { return readBuffer(demo->pointCloud.vertexBuffer, 0, 10240 * 4); }
    // Slots the tests rely on: 0 and 1 hold the cursor position, 4 and 5 the scroll sums, 16 the
    // frames since init, 22 and 23 the numbers of cursor and scroll events.
    std::vector<float> gameState() { return readBuffer(demo->gameStateBuffer, 0, 24); }

    std::unique_ptr<Demo> demo;
};

struct BlockExpectation {
    GLenum interface;
    const char* name;  // nullptr: every block of that interface
    GLint binding;
};

// What one linked program must offer. A uniform or block that is declared but unused may be
// dropped by the GLSL compiler and then counts as missing here.
struct ProgramExpectation {
    const char* label;
    const Shader* shader;
    std::vector<std::string> uniforms;
    std::vector<BlockExpectation> blocks;
};

TEST_F(DemoTest, EveryProgramBuildsWithTheUniformsAndBlocksTheSystemBinds) {
    std::vector<std::string> sliders;
    for (int i = 0; i < 12; ++i) sliders.push_back("slider" + std::to_string(i));
    std::vector<std::string> mapUniforms = sliders;
    mapUniforms.push_back("mainSwitch");
    // Uniform and storage blocks have separate binding points, so AppInfo and the writable
    // GameState can both sit at 1. Programs that only read the game state take it as a uniform
    // block at 2, next to AppInfo.
    const BlockExpectation appInfo{GL_UNIFORM_BLOCK, "AppInfo", 1};
    const BlockExpectation gameStateStorage{GL_SHADER_STORAGE_BLOCK, "GameState", 1};

    const std::vector<ProgramExpectation> programs = {
        {"map A", &demo->mapShaderA, mapUniforms, {appInfo, {GL_UNIFORM_BLOCK, "GameState", 2}}},
        {"map B", &demo->mapShaderB, mapUniforms, {appInfo, {GL_UNIFORM_BLOCK, "GameState", 2}}},
        {"mouse-move", &demo->mouseMoveShader, {"mouse"}, {appInfo, gameStateStorage}},
        {"mouse-scroll", &demo->mouseScrollShader, {"scroll"}, {appInfo, gameStateStorage}},
        {"init", &demo->initShader, {}, {appInfo, gameStateStorage}},
        {"update", &demo->updateShader, {}, {appInfo, gameStateStorage}},
        {"point-cloud", &demo->pointCloud.program,
         {"model", "view", "proj", "nbPoints", "iResolution", "cubemap"},
         {appInfo, gameStateStorage}},
        {"point-cloud compute", &demo->pointCloud.updateProgram, {},
         {appInfo,
          {GL_UNIFORM_BLOCK, "GameState", 2},
          {GL_SHADER_STORAGE_BLOCK, "Points", 1},
          {GL_SHADER_STORAGE_BLOCK, "Places", 2}}},
        {"point-cloud.init", &demo->pointCloud.initProgram, {"nbPoints"}, {{GL_SHADER_STORAGE_BLOCK, nullptr, 1}}},
        {"filter", &demo->filter->program, {"iChannel0", "iChannel1", "iChannel2", "alpha2"}, {appInfo}},
        {"fbcopy", &demo->filter->copyProgram, {"iChannel0"}, {appInfo}},
    };

    for (const ProgramExpectation& p : programs) {
        SCOPED_TRACE(p.label);
        // Stops the test here, since the queries below need a linked program.
        ASSERT_TRUE(p.shader->isValid);
        for (const std::string& u : p.uniforms)
            EXPECT_GE(glGetUniformLocation(p.shader->programId, u.c_str()), 0) << "uniform " << u;
        for (const BlockExpectation& b : p.blocks) {
            std::vector<GLuint> indices;
            if (b.name) {
                indices.push_back(glGetProgramResourceIndex(p.shader->programId, b.interface, b.name));
            } else {
                // Without a name, the interface's active blocks are all checked. Their indices run
                // from 0 to count - 1, and at least one must exist or the check would pass on
                // nothing.
                GLint count = 0;
                glGetProgramInterfaceiv(p.shader->programId, b.interface, GL_ACTIVE_RESOURCES, &count);
                EXPECT_GE(count, 1);
                for (GLint i = 0; i < count; ++i) indices.push_back(static_cast<GLuint>(i));
            }
            for (GLuint index : indices) {
                // An inactive or misspelt block gives GL_INVALID_INDEX, which must not reach the
                // property query below.
                ASSERT_NE(index, GL_INVALID_INDEX) << "block " << (b.name ? b.name : "?");
                const GLenum property = GL_BUFFER_BINDING;
                GLint binding = -1;
                glGetProgramResourceiv(p.shader->programId, b.interface, index, 1, &property, 1, nullptr, &binding);
                EXPECT_EQ(binding, b.binding) << "block " << (b.name ? b.name : "?");
            }
        }
    }
    // The second map pass draws the second scene.
    GLint mainSwitch = -1;
    glGetUniformiv(demo->mapShaderB.programId, glGetUniformLocation(demo->mapShaderB.programId, "mainSwitch"),
                   &mainSwitch);
    EXPECT_EQ(mainSwitch, 2);
    glGetUniformiv(demo->mapShaderA.programId, glGetUniformLocation(demo->mapShaderA.programId, "mainSwitch"),
                   &mainSwitch);
    EXPECT_EQ(mainSwitch, 0);
}

// The capture starts after SetUp, so the load at startup is not in it. Thirty frames from show
// time 0 to just under 1 must not load anything, and F5 must do so exactly once.
TEST_F(DemoTest, FramesAndReloadsLogNoMissingBlocksOrBuildErrors) {
    StreamCapture err(std::cerr);
    play();
    for (int i = 0; i < 30; ++i) frame(3.0 + i / 30.0);
    // Reads the capture anew on each call, so the same lambda serves before and after the reload.
    const auto loads = [&] {
        const std::vector<std::string> messages = logMessages(err);
        return std::count(messages.begin(), messages.end(), "Loading shaders...");
    };
    EXPECT_EQ(loads(), 0);
    demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
    for (int i = 0; i < 5; ++i) frame(4.0 + i / 30.0);
    // F5 reloaded once, and every program came out of it valid.
    EXPECT_EQ(loads(), 1);
    for (const Demo::Program& program : demo->programs()) {
        EXPECT_TRUE(program.shader->lastLoadLinked()) << program.label;
        EXPECT_TRUE(program.shader->isValid) << program.label;
    }
    for (const std::string& message : logMessages(err)) {
        EXPECT_EQ(message.find("not found"), std::string::npos) << message;
        EXPECT_EQ(message.find("Unable to compile"), std::string::npos) << message;
        EXPECT_EQ(message.find("Include error"), std::string::npos) << message;
    }
    EXPECT_EQ(err.text().find("Unable to link"), std::string::npos);
}

TEST_F(DemoTest, PreRollIsBlackUntilShowTimeMinusOne) {
    play();
    // With play() these clocks are show times -2.5, -1.1, -0.4 and 0.5, two on either side of -1.
    // A visible picture needs more than a fiftieth of the pixels bright: 1080 * 720 / 50 = 15552.
    const struct {
        double clock;
        bool black;
    } cases[] = {{0.5, true}, {1.9, true}, {2.6, false}, {3.5, false}};
    for (const auto& c : cases) {
        frame(c.clock);
        int bright = brightPixels(readPresented(kWidth, kHeight));
        if (c.black) {
            EXPECT_EQ(bright, 0) << "clock " << c.clock;
        } else {
            EXPECT_GT(bright, kWidth * kHeight / 50) << "clock " << c.clock;
        }
    }
}

TEST_F(DemoTest, AppInfoCarriesSizeAndShowTimeFrozenWhilePaused) {
    play();
    frame(15.3);  // show time 12.3
    std::vector<float> info = appInfo();
    EXPECT_EQ(info[0], static_cast<float>(kWidth));
    EXPECT_EQ(info[1], static_cast<float>(kHeight));
    EXPECT_NEAR(info[2], 12.3f, 1e-5f);
    EXPECT_EQ(info[3], 0.0f);

    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(demo->isPlaying());
    // The clock runs on by almost 15 seconds during the pause, and none of it may reach the show
    // time.
    for (double clock : {15.8, 17.0, 30.0}) {
        frame(clock);
        EXPECT_NEAR(appInfo()[2], 12.3f, 1e-5f) << "clock " << clock;
    }
    // Resuming continues from the frozen time plus one frame's advance, without a jump.
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    // The last paused frame was at clock 30.0, so only 0.05 is added: 12.3 + 0.05 = 12.35.
    frame(30.05);
    EXPECT_NEAR(appInfo()[2], 12.35f, 1e-4f);
}

TEST_F(DemoTest, TracksDriveTheSlidersAndBothMapPrograms) {
    play();
    frame(3.0);  // show time 0
    EXPECT_NEAR(uniformOf(demo->mapShaderB, "slider0"), -233.333f, 0.01f);
    EXPECT_FLOAT_EQ(uniformOf(demo->mapShaderA, "slider6"), 1.0f);
    // Exactly on the jump, the channel already has the value that follows it.
    frame(9.0);  // show time 6: the jump of A0
    EXPECT_FLOAT_EQ(demo->ui->sliders[0]->value, 0.9f);
    EXPECT_FLOAT_EQ(uniformOf(demo->mapShaderA, "slider0"), 0.9f);
    EXPECT_FLOAT_EQ(uniformOf(demo->mapShaderA, "slider10"), 1.0f);
    frame(37.0);  // show time 34
    EXPECT_NEAR(uniformOf(demo->mapShaderB, "slider0"), 68.0f, 1e-4f);
    EXPECT_FLOAT_EQ(uniformOf(demo->mapShaderB, "slider10"), 1.0f);
    // The sliders on screen show the A channels, so they are compared with map A and not with map
    // B.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(uniformOf(demo->mapShaderA, "slider" + std::to_string(i)), demo->ui->sliders[i]->value) << i;
}

// A step samples the score once: the sliders, both passes' "slider<k>" and the
// "ScoreValues" block get the same floats, the curve's own at the step's time, whatever
// time was sampled before (a driver stepping back without placing the time anew included).
TEST_F(DemoTest, OneSampleOfTheScoreFeedsTheSlidersBothPassesAndTheScoreValuesBlock) {
    const Score& score = demo->score();
    demo->placeShowTime(demo->clock());
    // Key times and jumps of A0 (6, 9, 15, 21, 24), between them, and one step back.
    for (const double time : {-2.5, 0.0, 3.0, 6.0, 7.5, 9.0, 12.0, 4.5, 6.0, 15.0, 21.0, 24.0, 30.0}) {
        // Stepping from 12.0 to 4.5 and then to 6.0 again catches a track cursor that only moves
        // forwards.
        SCOPED_TRACE("show time " + std::to_string(time));
        demo->step(time);
        demo->uploadAppInfo();
        gpu::ScoreValues block{};
        glGetNamedBufferSubData(demo->scoreValuesBuffer, 0, sizeof block, &block);
        // Sampled in float, the type of the uploaded values. The comparisons below are exact on
        // purpose: a second sampling at a slightly different time would show up as a small
        // difference.
        const float t = static_cast<float>(time);
        for (size_t k = 0; k < 12; ++k) {
            const std::string name = "slider" + std::to_string(k);
            EXPECT_EQ(block.channelsA[k], sampleChannel(score.channelsA[k], t)) << "A" << k;
            EXPECT_EQ(block.channelsB[k], sampleChannel(score.channelsB[k], t)) << "B" << k;
            EXPECT_EQ(demo->ui->sliders[k]->value, block.channelsA[k]) << "A" << k;
            EXPECT_EQ(uniformOf(demo->mapShaderA, name), block.channelsA[k]) << "A" << k;
            EXPECT_EQ(uniformOf(demo->mapShaderB, name), block.channelsB[k]) << "B" << k;
        }
        EXPECT_EQ(block.alpha2, alpha2(t));
    }
}

TEST_F(DemoTest, DraggingASliderWhilePausedReachesTheUniformOnTheNextFrame) {
    // Editing mode starts paused with the column at 200 x 240: slider 3 spans y 60..79.
    ASSERT_FALSE(demo->isPlaying());
    frame(1.0);
    // The press event carries no position, so the cursor has to be over the slider before the
    // button goes down.
    demo->onCursorPos(100.0, 70.0);
    demo->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    demo->onCursorPos(150.0, 71.0);
    demo->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // Twelve sliders share the 240 pixels of height, 20 each, and the value is the horizontal
    // position: 150 / 200 = 0.75.
    EXPECT_FLOAT_EQ(demo->ui->sliders[3]->value, 0.75f);
    frame(1.1);
    EXPECT_FLOAT_EQ(uniformOf(demo->mapShaderA, "slider3"), 0.75f);
    // The neighbouring slider keeps its starting value, so the drag reached only the row it began
    // in.
    EXPECT_FLOAT_EQ(uniformOf(demo->mapShaderA, "slider2"), 0.5f);
    // Once the show plays, the score takes the channel back.
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    frame(1.2);
    EXPECT_NE(demo->ui->sliders[3]->value, 0.75f);
}

TEST_F(DemoTest, F6RewindsEveryTrackAndRestartsAtShowTimeZero) {
    play();
    frame(20.0);
    frame(40.0);  // show time 37: cursors are well into their tables
    demo->onKey(GLFW_KEY_F6, 0, GLFW_PRESS, 0);
    // Cursor 0 is the start of a track's table. Show time goes back to 0, and a cursor left deep
    // in the table would be ahead of it.
    for (const KeyframeTrack& t : demo->tracksA) EXPECT_EQ(t.cursor, 0u);
    for (const KeyframeTrack& t : demo->tracksB) EXPECT_EQ(t.cursor, 0u);
    EXPECT_FLOAT_EQ(demo->showTime(), 0.0f);
    // The restart happened at clock 40, so clock 43 is show time 3 and no longer 40.
    frame(43.0);  // three seconds after the restart
    EXPECT_NEAR(appInfo()[2], 3.0f, 1e-4f);
    EXPECT_NEAR(demo->ui->sliders[0]->value, 0.3f, 1e-4f);

    // Paused, a restart holds show time at 0.
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    demo->onKey(GLFW_KEY_F6, 0, GLFW_PRESS, 0);
    frame(44.0);
    frame(45.0);
    // Exact, because a paused show time is held and not computed again from the clock.
    EXPECT_EQ(appInfo()[2], 0.0f);
}

// The show starts paused, so a release or a repeat that toggled it would be seen. Modifiers do not
// matter: space with Shift still toggles. Escape only raises the window's close flag and leaves
// the window open.
TEST_F(DemoTest, KeysActOnPressOnly) {
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_RELEASE, 0);
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_REPEAT, 0);
    EXPECT_FALSE(demo->isPlaying());
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
    EXPECT_TRUE(demo->isPlaying());
    demo->onKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(glfwWindowShouldClose(demo->window));
    demo->onKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(glfwWindowShouldClose(demo->window));
}

TEST_F(DemoTest, F5RebuildsEveryProgramAndRerunsTheResetAndInit) {
    play();
    frame(3.0);
    // At show time 0 the particles still lie where the reset put them, which makes this the
    // reference for the state after the reload.
    std::vector<float> laidOut = points();
    for (int i = 1; i <= 20; ++i) frame(3.0 + i * 0.05);
    // Without this the final comparison could pass although the reload did nothing to the
    // particles.
    ASSERT_NE(points(), laidOut) << "the particles should have moved";
    ASSERT_GT(gameState()[16], 0.0f) << "frames since init";

    const Shader* programs[] = {&demo->mapShaderA, &demo->mapShaderB, &demo->mouseMoveShader,
                                &demo->mouseScrollShader, &demo->initShader, &demo->updateShader,
                                &demo->pointCloud.program, &demo->pointCloud.updateProgram,
                                &demo->pointCloud.initProgram, &demo->filter->program, &demo->filter->copyProgram};
    std::vector<GLuint> before;
    for (const Shader* s : programs) before.push_back(s->programId);

    StreamCapture err(std::cerr);
    demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
    std::vector<std::string> messages = logMessages(err);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Loading shaders..."), messages.end());
    for (size_t i = 0; i < std::size(programs); ++i) {
        EXPECT_TRUE(programs[i]->isValid) << i;
        EXPECT_NE(programs[i]->programId, before[i]) << i;
        // The old program objects must be deleted on replacement, or each reload would leave
        // eleven of them behind.
        EXPECT_FALSE(glIsProgram(before[i])) << "replaced program " << i << " still exists";
    }
    // No frame has run since the key press, so the new layout comes from the reload itself and not
    // from the re-seeding near show time 0.
    EXPECT_EQ(points(), laidOut) << "the reset pass lays the particles out again";
    EXPECT_EQ(gameState()[16], 0.0f) << "the init dispatch resets the game state";
}

TEST_F(DemoTest, ResetWindowJustAfterShowTimeZero) {
    play();
    frame(3.0);
    std::vector<float> laidOut = points();
    for (int i = 1; i <= 10; ++i) frame(3.0 + i * 0.1);
    ASSERT_NE(points(), laidOut);
    // Restart: the first frame after show time 0 re-seeds the particles.
    demo->onKey(GLFW_KEY_F6, 0, GLFW_PRESS, 0);
    // F6 set show time 0 at clock 4.0, so this frame is at 0.05, inside the window in which the
    // particles are re-seeded.
    frame(4.05);
    EXPECT_EQ(points(), laidOut);

    // Show time exactly 0 (a paused restart) does not re-seed.
    for (int i = 1; i <= 10; ++i) frame(4.05 + i * 0.1);
    std::vector<float> moved = points();
    demo->onKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    demo->onKey(GLFW_KEY_F6, 0, GLFW_PRESS, 0);
    // Paused, the show stands at exactly 0, which lies outside that window, so the particles keep
    // the places they had moved to.
    frame(6.0);
    EXPECT_EQ(appInfo()[2], 0.0f);
    EXPECT_NE(points(), laidOut);
}

TEST_F(DemoTest, FramebufferResizeMovesViewportAndAppInfoButNotTheLayers) {
    // Calls the handler directly, without resizing the window. The frame after it is needed
    // because viewport and AppInfo are read back once it has been drawn.
    demo->onFramebufferSize(640, 480);
    frame(1.0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    std::vector<float> info = appInfo();
    EXPECT_EQ(info[0], 640.0f);
    EXPECT_EQ(info[1], 480.0f);
    for (const auto& framebuffer : demo->filter->framebuffers) {
        GLint w = 0, h = 0;
        glGetTextureLevelParameteriv(framebuffer->textures[0], 0, GL_TEXTURE_WIDTH, &w);
        glGetTextureLevelParameteriv(framebuffer->textures[0], 0, GL_TEXTURE_HEIGHT, &h);
        // The layers keep the size they were created with, 1080 x 720, whatever the framebuffer
        // becomes.
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
    }
}

TEST_F(DemoTest, SceneLayerPassesTouchOnlyTheReadPartUnlessToldToCoverWholeLayers) {
    const GLuint layer = demo->filter->framebuffers[0]->textures[0];
    // The scenes are traced in the lower left part of the layer, scaled by sceneScale and rounded
    // down. The row just above it, at y = tracedH, holds the mark.
    const int tracedW = static_cast<int>(std::floor(kWidth * gpu::sceneScale));
    const int tracedH = static_cast<int>(std::floor(kHeight * gpu::sceneScale));
    // The components are sums of powers of two and so exact in floating point: a texel that no
    // pass has touched compares equal, with no tolerance needed.
    const std::array<float, 4> paint{0.25f, 0.5f, 0.75f, 0.125f};
    // Reads a single texel from level 0, with y counted from the bottom.
    const auto texel = [layer](int x, int y) {
        std::array<float, 4> value{};
        glGetTextureSubImage(layer, 0, x, y, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof value, value.data());
        return value;
    };
    play();
    // Show time 10: the corridor's layer A is drawn.
    glClearTexImage(layer, 0, GL_RGBA, GL_FLOAT, paint.data());
    frame(13.0);
    EXPECT_EQ(texel(0, tracedH)[0], 1.0f) << "the drawn mark";
    EXPECT_NE(texel(tracedW / 2, tracedH / 2), paint) << "inside the traced part";
    EXPECT_EQ(texel(tracedW, 0), paint) << "right of the traced part";
    EXPECT_EQ(texel(0, tracedH + 1), paint) << "above the mark row";
    EXPECT_EQ(texel(kWidth - 1, kHeight - 1), paint);

    // With the limit off, the passes cover the layer completely, so the three places that kept the
    // paint before must now be cleared. The layer is painted again first, or leftovers could not
    // be told from a clear.
    demo->limitLayerPasses = false;
    glClearTexImage(layer, 0, GL_RGBA, GL_FLOAT, paint.data());
    frame(13.0 + 1.0 / 60.0);
    EXPECT_EQ(texel(0, tracedH)[0], 1.0f);
    for (const auto& [x, y] : {std::pair{tracedW, 0}, std::pair{0, tracedH + 1}, std::pair{kWidth - 1, kHeight - 1}}) {
        const std::array<float, 4> outside = texel(x, y);
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0.0f) << x << "," << y << ": cleared";
    }
}

TEST_F(DemoTest, CursorAndScrollEventsDispatchOncePerEvent) {
    frame(1.0);
    // Taken as a baseline, so cursor events that came in before the three below do not matter.
    float cursorEvents = gameState()[22];
    demo->onCursorPos(10.0, 20.0);
    demo->onCursorPos(30.0, 40.0);
    demo->onCursorPos(300.5, 400.5);
    demo->onScroll(0.0, 1.0);
    demo->onScroll(0.0, 2.0);
    std::vector<float> state = gameState();
    // One dispatch per event, with none merged: three moves add 3 to the count. Of the positions
    // only the last stays, while the vertical scroll offsets add up, 1 + 2 = 3.
    EXPECT_EQ(state[22], cursorEvents + 3.0f);
    EXPECT_EQ(state[23], 2.0f);
    EXPECT_EQ(state[0], 300.5f);
    EXPECT_EQ(state[1], 400.5f);
    EXPECT_EQ(state[4], 0.0f);
    EXPECT_EQ(state[5], 3.0f);
}

// Runs a Demo in a scratch working directory whose data/shaders the test can break and mend.
class DemoScratchTest : public ::testing::Test {
protected:
    // Creates no Demo, so a test can choose whether the shaders are there when it starts. The
    // source path is built from the old working directory because a relative one would no longer
    // lead to the repository.
    void SetUp() override {
        original = std::filesystem::current_path();
        source = original / "data" / "shaders";
        std::filesystem::current_path(scratch.path());
    }
    void TearDown() override {
        // The Demo goes first, while its working directory still exists. Then the process leaves
        // the scratch directory, before the member that owns it is destroyed.
        demo.reset();
        std::filesystem::current_path(original);
    }
    void installShaders() {
        // Creates only the parent; the recursive copy makes data/shaders itself.
        std::filesystem::create_directories("data");
        std::filesystem::copy(source, "data/shaders", std::filesystem::copy_options::recursive);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock += 0.1;
            // update() reads the GLFW timer, so the timer is set before each frame, 0.1 s further
            // every time. This keeps the show time independent of how fast the machine is.
            glfwSetTime(clock);
            demo->update();
            demo->render();
            glfwPollEvents();
        }
    }
    // Bright pixels of layer A's last picture.
    int layerABright() {
        // Four floats per pixel over the full layer, 1080 * 720 * 16 = 12441600 bytes. It is read
        // from the layer's texture, before the filter and the interface are drawn.
        std::vector<float> px(static_cast<size_t>(kWidth) * kHeight * 4);
        glGetTextureImage(demo->filter->framebuffers[0]->textures[0], 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(px.size() * sizeof(float)), px.data());
        int count = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] + px[i + 1] + px[i + 2] > 0.05f) ++count;
        return count;
    }

    TempDir scratch;
    std::filesystem::path original;
    std::filesystem::path source;
    std::unique_ptr<Demo> demo;
    double clock = 3.0;
};

TEST_F(DemoScratchTest, MissingShaderDirectoryIsReportedAndF5RecoversOnceItExists) {
    StreamCapture err(std::cerr);
    demo = std::make_unique<Demo>(kWidth, kHeight, "demo test", false);
    // Shaders that cannot be loaded do not make the start fail: the window stays and the programs
    // are only marked invalid.
    ASSERT_TRUE(demo->initialized);
    EXPECT_FALSE(demo->mapShaderA.isValid);
    EXPECT_FALSE(demo->updateShader.isValid);
    EXPECT_NE(err.text().find("Unable to open file: data\\shaders\\map.vert.glsl"), std::string::npos);
    demo->setPlaying(true);
    frames(5);  // the loop keeps running without programs

    installShaders();
    demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(demo->mapShaderA.isValid);
    EXPECT_TRUE(demo->filter->program.isValid);
    frames(3);
    // At least a twentieth of the layer, 38880 pixels, must be lit, which a stray dot or line
    // would not reach.
    EXPECT_GT(layerABright(), kWidth * kHeight / 20);
}

TEST_F(DemoScratchTest, ABrokenProgramAfterF5KeepsTheShowRunningUntilItIsFixed) {
    installShaders();
    demo = std::make_unique<Demo>(kWidth, kHeight, "demo test", false);
    ASSERT_TRUE(demo->initialized);
    demo->setPlaying(true);
    frames(3);
    // Shows that the layer is lit while the program works, so that the 0 found after breaking it
    // means something.
    ASSERT_GT(layerABright(), kWidth * kHeight / 20);

    const std::string mapFile = "data/shaders/map.frag.glsl";
    std::string good;
    {
        std::ifstream in(mapFile, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes the file at the end of this statement, so the broken text is on
    // disk before F5 reads it.
    std::ofstream(mapFile, std::ios::binary) << good << "\nthis is not GLSL\n";
    {
        StreamCapture err(std::cerr);
        demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
        EXPECT_NE(err.text().find("Unable to compile fragment shader"), std::string::npos);
        EXPECT_NE(err.text().find("ERROR: Unable to link shader program (map)"), std::string::npos);
    }
    EXPECT_FALSE(demo->mapShaderA.isValid);
    // The failure stays with the program that uses the broken file; the others are rebuilt and
    // remain usable.
    EXPECT_TRUE(demo->updateShader.isValid);
    frames(3);
    // The layer still held the picture of the earlier frames, so 0 means that it was cleared and
    // not merely left alone.
    EXPECT_EQ(layerABright(), 0) << "the broken layer draws nothing";

    std::ofstream(mapFile, std::ios::binary) << good;
    demo->onKey(GLFW_KEY_F5, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(demo->mapShaderA.isValid);
    frames(3);
    EXPECT_GT(layerABright(), kWidth * kHeight / 20) << "the picture is back";
}

TEST_F(DemoTest, PointDrawFindsThePointBufferAtTheSharedStoragePoint) {
    // Storage point 1 is shared: the GameState programs declare their block there and the compute
    // passes of the point cloud their points. A dispatch that binds the game state must therefore
    // put the point buffer back.
    auto storagePointOne = [] { return static_cast<GLuint>(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 1)); };
    const GLuint points = demo->pointCloud.vertexBuffer;
    EXPECT_EQ(storagePointOne(), points) << "after the reload's init dispatch";
    glfwSetTime(1.0);
    // Only update, without render, to look at the binding at the moment the draw would start.
    demo->update();
    EXPECT_EQ(storagePointOne(), points) << "after the update dispatch, before the draw";
    demo->onCursorPos(5.0, 5.0);
    demo->onScroll(0.0, 1.0);
    EXPECT_EQ(storagePointOne(), points) << "after the cursor and scroll dispatches";
    // GameState itself was written by those dispatches.
    EXPECT_EQ(gameState()[23], 1.0f);
}

TEST_F(DemoTest, UpdateReadsTheGlfwTimer) {
    play();
    glfwSetTime(10.0);
    demo->update();
    // The timer runs on between setting and reading; a slow machine may add a little.
    EXPECT_GE(demo->showTime(), 7.0f);
    EXPECT_LT(demo->showTime(), 7.5f);
}

TEST_F(DemoTest, TheShowEndsAfterEightyWithoutEndingTheProcess) {
    play();
    // The clock is handed in, not read from the timer, so show time is exactly 80.
    demo->advance(83.0);  // show time exactly 80 still renders
    demo->render();
    EXPECT_FALSE(demo->showEnded());
    // Snapshots of one GPU-side result and one uniform. If the next advance still dispatched or
    // sampled, at least one of them should differ.
    const std::vector<float> stateAt80 = gameState();
    const float slider0At80 = uniformOf(demo->mapShaderA, "slider0");

    // Show time 80.05: the end is reached only past 80, since 80 itself was still drawn.
    demo->advance(83.05);
    EXPECT_TRUE(demo->showEnded());
    // The rest of that update is skipped: no "update" dispatch, no track samples.
    EXPECT_EQ(gameState(), stateAt80);
    EXPECT_EQ(uniformOf(demo->mapShaderA, "slider0"), slider0At80);

    // A driver that stays (the editor) can go back into the show.
    demo->placeShowTime(79.0);
    // Placed at 79 when the clock read 83.05, so this reading gives 79.05, inside the show again.
    // The end is judged anew at each advance and does not stick.
    demo->advance(83.1);
    EXPECT_FALSE(demo->showEnded());
}

TEST(DemoTargets, LayersBeyondTheLargestTextureAreReportedAndGetNoPass) {
    GLint largest = 0;
    {
        LogCapture quiet;
        StreamCapture out(std::cout);
        // The limit can be asked only with a current GL context, so a small Demo supplies one. The
        // braces destroy it, and the captures that keep its output quiet, before the real test
        // starts.
        Demo probe(64, 64, "demo test", false);
        ASSERT_TRUE(probe.initialized);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    }
    LogCapture log;
    StreamCapture out(std::cout);
    // One texel wider than the driver allows, with a small height, so that the width alone makes
    // the layers impossible.
    Demo demo(largest + 1, 48, "demo test", false);
    ASSERT_TRUE(demo.initialized);
    int reports = 0;
    for (const std::string& message : log.messagesAt(LogLevel::Error))
        if (message.rfind("Framebuffer not complete! ", 0) == 0) ++reports;
    EXPECT_EQ(reports, 3) << "one report per layer";
    for (const auto& layer : demo.filter->framebuffers) EXPECT_FALSE(layer->complete);
    // The point cloud samples no texture of an incomplete layer.
    EXPECT_EQ(demo.pointCloud.texture, 0u);

    // No pass is drawn into an incomplete target, which GL would refuse with an error. The
    // errors are counted as GL raises them: NanoVG's debug checks read and clear the error
    // flag before the frame ends.
    std::vector<std::string> glErrors;
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs the callback inside the GL call that caused the message, on the same
    // thread, so the vector needs no lock and is complete once render returns.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(
        [](GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void* errors) {
            if (type == GL_DEBUG_TYPE_ERROR)
                static_cast<std::vector<std::string>*>(const_cast<void*>(errors))->push_back(message);
        },
        &glErrors);
    demo.setPlaying(true);
    // Well past the black pre-roll, at a time when the layer passes would normally draw.
    demo.placeShowTime(5.0);
    demo.update();
    demo.render();
    glDisable(GL_DEBUG_OUTPUT);
    // Locals are destroyed in reverse order, so glErrors goes before demo. A callback left in
    // place could then write to a dead vector while the Demo shuts down.
    glDebugMessageCallback(nullptr, nullptr);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(glErrors.empty()) << glErrors.front();
}

// The block runs in a child process, so removing DISPLAY and exiting do not affect the other
// tests. The inner braces destroy the Demo that failed to start before the exit, so a crash in its
// destructor fails the test too. Exit code 0 stands for a start that was refused.
TEST(DemoDeathTest, FailedStartTouchesNothing) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            bool initialized = true;
            {
                Demo demo(kWidth, kHeight, "demo test", true);
                initialized = demo.initialized;
            }
            std::exit(initialized ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
