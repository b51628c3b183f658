// The editor in-process on llvmpipe, driven with show times of the test's choosing
// (present) rather than the timer, and without music. Runs from the repository root, so it
// builds the real data/shaders. Each test is its own process (one window per process).
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <nanovg.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/scoreediting/keyrows.h"
#include "score/compiledscore.h"
#include "score/scorefile.h"
#include "audiopipe.h"
#include "continuousrun.h"
#include "glcontext.h"
#include "logcapture.h"
#include "tempdir.h"
#include "ui/uifont.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// A path with no file behind it: the editor runs silently, driven by the times given.
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";

std::vector<float> readBuffer(GLuint buffer, int count) {
    std::vector<float> values(static_cast<size_t>(count));
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(count * sizeof(float)), values.data());
    return values;
}

float uniformOf(const Shader& shader, const std::string& name) {
    float value = -12345.0f;
    const GLint location = glGetUniformLocation(shader.programId, name.c_str());
    if (location >= 0) glGetUniformfv(shader.programId, location, &value);
    return value;
}

class EditorTest : public ::testing::Test {
protected:
    // Opens the editor and waits for its start-up seek; false when no window could be had.
    bool open(double at, double stepsPerSecond = timegrid::StepGrid::defaultStepsPerSecond, bool passQueries = false) {
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = at;
        options.passQueries = passQueries;
        editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, stepsPerSecond);
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        return true;
    }
    void TearDown() override { editor.reset(); }

    // The picture of the last frame: RGBA8 rows of the back buffer (Mesa keeps it after the
    // swap), bottom row first, at the framebuffer's size.
    std::vector<unsigned char> picture() const {
        int w = 0;
        int h = 0;
        glfwGetFramebufferSize(editor->production().window, &w, &h);
        return readPresentedPixels(0, 0, w, h);
    }
    // The picture without the time display: its readout (frame time) changes from frame
    // to frame; the top rows are cut.
    std::vector<unsigned char> pictureBelowReadout() const {
        std::vector<unsigned char> pixels = picture();
        int w = 0;
        int h = 0;
        glfwGetFramebufferSize(editor->production().window, &w, &h);
        pixels.resize(static_cast<size_t>(w) * (h - 40) * 4);
        return pixels;
    }
    // Hides the time display and the timeline strip (H): the readout's frame time and the
    // strip's marks of the copies taken differ between runs that show the same picture.
    void hideOverlay() {
        editor->onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
        ASSERT_FALSE(editor->overlayVisible());
    }
    // The pass table's place (window coordinates, y down) for its eight lines: a title,
    // six passes, the total.
    static PassTableBox passTable() { return PassTableBox::inWindow(kWidth, passCount + 2); }
    // The pixels of the last frame inside the pass table's place, row by row from its top.
    std::vector<unsigned char> passTablePixels() const {
        const std::vector<unsigned char> pixels = picture();
        const PassTableBox box = passTable();
        std::vector<unsigned char> area;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y) {
            const size_t row = static_cast<size_t>(kHeight - 1 - y) * kWidth;
            const size_t from = (row + static_cast<size_t>(box.x)) * 4;
            area.insert(area.end(), pixels.begin() + from, pixels.begin() + from + static_cast<size_t>(box.w) * 4);
        }
        return area;
    }
    std::vector<float> points() const { return readBuffer(editor->production().pointCloud.vertexBuffer, 10240 * 4); }
    std::vector<float> gameState() const { return readBuffer(editor->production().gameStateBuffer, 24); }

    std::unique_ptr<Editor> editor;
};

TEST_F(EditorTest, OpensPausedAtTheGivenTimeWithNamedSlidersAtTheTopLeft) {
    ASSERT_TRUE(open(2.0));
    EXPECT_FALSE(editor->playing());
    EXPECT_FALSE(editor->seeking());
    EXPECT_DOUBLE_EQ(editor->time(), 2.0);
    EXPECT_FLOAT_EQ(editor->production().showTime(), 2.0f);
    ASSERT_EQ(editor->production().ui->sliders.size(), 12u);
    EXPECT_EQ(editor->production().ui->sliders[0]->innerRect.x, 0);
    EXPECT_EQ(editor->production().ui->sliders[0]->innerRect.y, 0);
    EXPECT_EQ(editor->production().ui->sliders[0]->innerRect.w, 200);
    EXPECT_EQ(editor->production().ui->sliders[11]->innerRect.y, 220);
    // A0 at 2 s: the score's line from 0 at 0 to 0.3 at 3.
    EXPECT_EQ(editor->production().ui->sliders[0]->labelText(), "A0 travel 0.20");
    EXPECT_EQ(editor->production().ui->sliders[6]->labelText(), "A6 fade 1.00");
    // Paused: frames keep the picture (outside the readout) and the simulation's state.
    editor->present(2.0);
    const auto first = pictureBelowReadout();
    const auto before = points();
    for (int i = 0; i < 3; ++i) editor->frame();
    EXPECT_EQ(pictureBelowReadout(), first);
    EXPECT_EQ(points(), before);
    EXPECT_DOUBLE_EQ(editor->time(), 2.0);
}

// The frame at a time reached by a seek equals the frame at that time reached by playing
// there frame by frame at irregular frame times, on the same step grid.
TEST_F(EditorTest, ASeekGivesTheFrameOfAContinuousRun) {
    ASSERT_TRUE(open(-3.0));
    hideOverlay();
    const double target = 4.21;  // between two grid steps
    editor->seek(target);
    editor->finishSeek();
    const auto seekPicture = picture();
    const auto seekPoints = points();
    const auto seekState = gameState();
    const int64_t seekStep = editor->simulationStep();
    EXPECT_EQ(seekStep, editor->grid().stepAtOrBefore(target));

    // Back to the start, then played there as the clock would.
    playContinuouslyTo(*editor, -3.0, target);
    EXPECT_EQ(editor->simulationStep(), seekStep);
    EXPECT_EQ(points(), seekPoints);
    EXPECT_EQ(gameState(), seekState);
    EXPECT_EQ(picture(), seekPicture);
}

TEST_F(EditorTest, TheFirstFrameDrawnIsTheFrameItsTimeHasWhenDrawnLater) {
    // The start-up seek's frame is the first the editor draws; the same time reached after
    // other frames must look the same, bit for bit.
    ASSERT_TRUE(open(12.5, 10.0));
    const auto first = picture();
    editor.reset();
    ASSERT_TRUE(open(3.0, 10.0));
    editor->present(3.0);
    editor->seek(12.5);
    editor->finishSeek();
    const auto later = picture();
    // Two black pictures would agree trivially.
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](unsigned char c) { return c > 40; }), 10000);
    EXPECT_EQ(first, later);
}

TEST_F(EditorTest, SeeksKeepACopyAtEveryBeatAndComeBackFromTheNearestOne) {
    ASSERT_TRUE(open(-3.0, 10.0));
    EXPECT_EQ(editor->snapshots().count(), 1);  // the root
    editor->seek(3.2);
    editor->finishSeek();
    // Beats at -3, -2.5, ..., 3.0: thirteen.
    EXPECT_EQ(editor->snapshots().count(), 13);
    const auto far = points();
    editor->seek(1.75);
    editor->finishSeek();
    EXPECT_EQ(editor->simulationStep(), editor->grid().stepAtOrBefore(1.75));
    EXPECT_NE(points(), far);
    editor->seek(3.2);
    editor->finishSeek();
    EXPECT_EQ(points(), far);
    EXPECT_EQ(editor->snapshots().count(), 13);
}

// GameState's last vec4 counts the cursor (z) and scroll (w) events since "init".
TEST_F(EditorTest, ASeekUnderWayTakesNoPokesAndArrivesUntouched) {
    ASSERT_TRUE(open(-3.0, 10.0));
    editor->seek(3.0);
    ASSERT_TRUE(editor->seeking());
    editor->onCursorPos(100.0, 100.0);
    editor->onScroll(0.0, 1.0);
    editor->finishSeek();
    std::vector<float> state = gameState();
    EXPECT_EQ(state[22], 0.0f);
    EXPECT_EQ(state[23], 0.0f);
    // Once there, the cursor and the wheel poke the simulation again.
    editor->onCursorPos(120.0, 80.0);
    editor->onScroll(0.0, 1.0);
    state = gameState();
    EXPECT_EQ(state[22], 1.0f);
    EXPECT_EQ(state[23], 1.0f);
}

TEST_F(EditorTest, PlayDuringASeekStartsOnceTheSeekHasArrived) {
    ASSERT_TRUE(open(-3.0, 10.0));
    editor->seek(6.0);
    const int64_t before = editor->simulationStep();
    editor->play(true);
    EXPECT_TRUE(editor->playing());
    EXPECT_TRUE(editor->seeking());
    EXPECT_EQ(editor->simulationStep(), before);  // Space does not wait for the steps
    editor->finishSeek();
    EXPECT_DOUBLE_EQ(editor->time(), 6.0);
    editor->present(6.3);
    EXPECT_DOUBLE_EQ(editor->time(), 6.3);
    EXPECT_TRUE(editor->playing());
}

TEST_F(EditorTest, ALoopRepeatsTheSameFrames) {
    ASSERT_TRUE(open(3.2));
    hideOverlay();
    editor->play(true);
    editor->toggleLoop();
    ASSERT_TRUE(editor->loop().has_value());
    EXPECT_DOUBLE_EQ(editor->loop()->start, 3.0);
    EXPECT_DOUBLE_EQ(editor->loop()->end, 6.0);
    for (double t : {3.5, 3.9, 4.37}) editor->present(t);
    const auto firstTime = picture();
    const auto firstPoints = points();
    for (double t : {5.1, 5.95, 6.4, 6.9}) editor->present(t);
    EXPECT_DOUBLE_EQ(editor->time(), 3.9);  // 6.9 is 3.9 in the second repetition
    editor->present(7.37);
    EXPECT_DOUBLE_EQ(editor->time(), 4.37);
    EXPECT_EQ(points(), firstPoints);
    EXPECT_EQ(picture(), firstTime);
    EXPECT_TRUE(editor->playing());
    editor->toggleLoop();
    EXPECT_FALSE(editor->loop().has_value());
}

TEST_F(EditorTest, PausedSlidersKeepHandValuesUntilASeekSamplesTheScore) {
    ASSERT_TRUE(open(4.0));
    UiSlider& a3 = *editor->production().ui->sliders[3];
    EXPECT_FLOAT_EQ(a3.value, 0.8f);  // A3 steps to 0.8 at 3 s
    a3.value = 0.25f;
    editor->present(4.0);
    editor->frame();
    EXPECT_FLOAT_EQ(a3.value, 0.25f);
    EXPECT_FLOAT_EQ(uniformOf(editor->production().mapShaderA, "slider3"), 0.25f);
    const std::vector<std::string> rows = editor->keysFromSliders();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[3], "4 0.25 step  # A3 twist");
    // A0 runs Linear there, its value as the score sampled it.
    EXPECT_EQ(rows[0], "4 " + scoreNumber(editor->production().ui->sliders[0]->value) + " linear  # A0 travel");

    editor->seek(4.5);
    editor->finishSeek();
    EXPECT_FLOAT_EQ(a3.value, 0.8f);
    EXPECT_FLOAT_EQ(uniformOf(editor->production().mapShaderA, "slider3"), 0.8f);
    EXPECT_FALSE(editor->playing());
}

TEST_F(EditorTest, TheEndOfTheShowPausesThere) {
    ASSERT_TRUE(open(79.0, 2.0));
    editor->play(true);
    editor->present(79.6);
    EXPECT_TRUE(editor->playing());
    editor->present(80.4);
    EXPECT_FALSE(editor->playing());
    EXPECT_DOUBLE_EQ(editor->time(), 80.0);
    EXPECT_FALSE(editor->production().showEnded());
    editor->frame();
    EXPECT_DOUBLE_EQ(editor->time(), 80.0);
    EXPECT_FALSE(glfwWindowShouldClose(editor->production().window));
}

// The music's device goes away while the show plays, the way SDL loses any device (see
// AudioPipe): one Warning, and the timer carries the show on from where the music had it,
// frame by frame, with no jump and no wait. The editor runs on its own clock here (frame),
// with the soundtrack the build renders.
TEST_F(EditorTest, ALostAudioDeviceHandsTheShowToTheTimerWithoutAJump) {
    TempDir tmp;
    AudioPipe pipe(tmp.path());
    LogCapture log;
    EditorOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.at = 0.0;
    editor = std::make_unique<Editor>(options, "data\\shaders", "data\\sound\\track.wav");
    ASSERT_TRUE(editor->production().initialized);
    editor->finishSeek();
    const auto lossReports = [&] {
        size_t n = 0;
        for (const std::string& m : log.messagesAt(LogLevel::Warning))
            n += m.find("The audio device is gone") != std::string::npos;
        return n;
    };
    ASSERT_FALSE(log.messagesAt(LogLevel::Info).empty());
    for (const std::string& m : log.messagesAt(LogLevel::Info))
        ASSERT_EQ(m.find("No music"), std::string::npos) << "the editor has no music to lose: " << m;

    struct Frame {
        double timer;  // read just before the frame, which reads it again at once
        double time;   // the show time the frame showed
    };
    std::vector<Frame> frames;
    std::optional<size_t> left;
    std::optional<size_t> reported;
    editor->play(true);
    for (;;) {
        const double timer = glfwGetTime();
        editor->frame();
        frames.push_back({timer, editor->time()});
        // Half a second into the music the device goes.
        if (!left && editor->time() > 0.5) {
            pipe.leave();
            left = frames.size();
        }
        if (left && !reported && lossReports() > 0) reported = frames.size();
        if (reported && editor->time() > frames[*reported - 1].time + 2.0) break;
        // Twenty seconds of the timer with no music before the device went, or no show
        // after it went: the checks below say which.
        if (timer > (left ? frames[*left - 1] : frames.front()).timer + 20.0) break;
    }
    ASSERT_TRUE(left) << "the show did not play half a second with the music";
    ASSERT_TRUE(reported) << "the loss of the device was never reported";
    EXPECT_EQ(lossReports(), 1u) << "the loss is reported once";
    EXPECT_TRUE(editor->playing());

    // From the loss on, each frame moves on at most as far as the timer did (the music,
    // frozen while the loss went unseen, holds the picture; it may not jump ahead after).
    for (size_t k = *left; k < frames.size(); ++k) {
        const double shown = frames[k].time - frames[k - 1].time;
        const double timed = frames[k].timer - frames[k - 1].timer;
        EXPECT_GE(shown, 0.0) << "frame " << k << " went back";
        EXPECT_LE(shown, timed + 0.05) << "frame " << k << " jumped ahead of the timer";
    }
    // Once seen, the timer alone carries the show: it goes as far as the timer does,
    // neither waiting for the time the music would have reached nor catching up with it.
    const Frame& seen = frames[*reported - 1];
    const double shown = frames.back().time - seen.time;
    const double timed = frames.back().timer - seen.timer;
    EXPECT_NEAR(shown, timed, 0.05) << "the show after the loss, against the timer";
    EXPECT_GT(shown, 2.0) << "the show stopped with the music";
}

TEST_F(EditorTest, RebuildingTheSimulationDropsTheCopiesAndStepsAgainToTheSameState) {
    ASSERT_TRUE(open(-3.0, 10.0));
    hideOverlay();
    editor->seek(6.0);
    editor->finishSeek();
    editor->seek(2.3);
    editor->finishSeek();
    const auto before = picture();
    const auto statesBefore = points();
    ASSERT_EQ(editor->snapshots().count(), 19);
    editor->rebuildSimulation([this] { editor->production().reloadShaders(); });
    EXPECT_TRUE(editor->seeking());
    editor->finishSeek();
    // The same programs again: the same state and picture; copies only up to 2.3 s now.
    EXPECT_EQ(editor->snapshots().count(), 11);
    EXPECT_EQ(points(), statesBefore);
    EXPECT_EQ(picture(), before);
}

// The score with B3's key at 31 (the zoom eases from there) changed: the curve is the same
// up to 31 and differs from there on.
Score zoomChangedAt31() {
    Score score = compiledScore();
    score.channelsB[3].keys[1].key.value = 0.8f;
    return score;
}

TEST_F(EditorTest, AChangedScoreForgetsTheCopiesFromItsBeatAndSeeksToTheStateOfARunWithIt) {
    ASSERT_TRUE(open(-3.0, 10.0));
    hideOverlay();
    const double target = 33.27;  // between grid steps, after the change
    editor->seek(target);
    editor->finishSeek();
    const auto oldPicture = picture();
    // Beats at -3, -2.5, ..., 33.0.
    ASSERT_EQ(editor->snapshots().count(), 73);

    editor->applyScore(zoomChangedAt31());
    // The beat that holds 31 (beat 68, from -3 in half seconds) and every later one go; the
    // ones before stay, so the seek steps again from 30.5.
    EXPECT_EQ(editor->snapshots().count(), 68);
    EXPECT_TRUE(editor->snapshots().has(67));
    EXPECT_FALSE(editor->snapshots().has(68));
    EXPECT_TRUE(editor->seeking());
    editor->finishSeek();
    EXPECT_EQ(editor->simulationStep(), editor->grid().stepAtOrBefore(target));
    const auto changedPicture = picture();
    const auto changedPoints = points();
    const auto changedState = gameState();
    EXPECT_NE(changedPicture, oldPicture) << "the zoom of the second scene should show";

    // A continuous run with the new score from the start gets there the same.
    editor.reset();
    ASSERT_TRUE(open(-3.0, 10.0));
    hideOverlay();
    editor->applyScore(zoomChangedAt31());
    editor->finishSeek();
    editor->play(true);
    for (double t = -3.0; t < target;) {
        t = std::min(target, t + 0.37);
        editor->present(t);
    }
    editor->play(false);
    editor->present(target);
    EXPECT_EQ(points(), changedPoints);
    EXPECT_EQ(gameState(), changedState);
    EXPECT_EQ(picture(), changedPicture);
}

TEST_F(EditorTest, AScoreChangedBeforeTheShowStartsStepsAgainFromTheStart) {
    ASSERT_TRUE(open(-3.0, 10.0));
    hideOverlay();
    editor->seek(2.0);
    editor->finishSeek();
    const auto before = picture();
    // A6 is extended backwards before its first key at -1: changing that key changes the
    // whole show, so even the root goes and is taken again with the new score.
    Score score = compiledScore();
    score.channelsA[6].keys[0].key.value = 0.25f;
    ASSERT_EQ(editor->snapshots().count(), 11);  // beats 0 to 10 (-3 to 2 in half seconds)
    editor->applyScore(score);
    // At once, before any step: every copy went and only the root is there again, taken
    // with the new score. The count after the seek cannot tell this, as the seek back to 2
    // takes beats 1 to 10 again whether their old copies went or not.
    EXPECT_EQ(editor->snapshots().count(), 1);
    EXPECT_TRUE(editor->snapshots().has(0));
    EXPECT_TRUE(editor->seeking());
    editor->finishSeek();
    EXPECT_TRUE(editor->snapshots().has(0));
    EXPECT_EQ(editor->snapshots().count(), 11);
    // A6 (the first layer's presence) is 1 at 2 s either way: the same picture.
    EXPECT_EQ(picture(), before);
    // The names alone change no value: nothing is stepped again.
    Score renamed = score;
    renamed.channelsA[0].name = "distance";
    editor->applyScore(renamed);
    EXPECT_FALSE(editor->seeking());
    EXPECT_EQ(editor->production().ui->sliders[0]->caption, "A0 distance");
}

TEST_F(EditorTest, TheLayersFollowTheFramebufferAndThePictureStaysWhole) {
    ASSERT_TRUE(open(12.0, 10.0));
    glfwSetWindowSize(editor->production().window, 960, 540);
    // The size query answers at once; the resize events come with a later poll.
    for (int i = 0; i < 200 && editor->production().filter->framebuffers[0]->width != 960; ++i) glfwWaitEventsTimeout(0.05);
    int w = 0;
    int h = 0;
    glfwGetFramebufferSize(editor->production().window, &w, &h);
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 540);
    for (const auto& layer : editor->production().filter->framebuffers) {
        EXPECT_EQ(layer->width, 960);
        EXPECT_EQ(layer->height, 540);
    }
    EXPECT_EQ(editor->production().pointCloud.texture, editor->production().filter->framebuffers[0]->textures[0]);
    EXPECT_EQ(editor->production().width, 960);
    EXPECT_EQ(editor->production().height, 540);

    editor->present(12.0);
    const auto pixels = picture();
    // Lit pixels in the part the old layers covered (GL's lower left) and in the part they
    // did not: the new part holds about as much picture as the old one, where layers kept
    // at the old size leave it black.
    auto litShare = [&](bool inOldPart) {
        int lit = 0;
        int all = 0;
        for (int row = 40; row < 500; ++row) {  // clear of the timeline strip and the readout
            for (int x = 210; x < 960; ++x) {   // and of the slider column
                if ((x < kWidth && row < kHeight) != inOldPart) continue;
                const unsigned char* p = &pixels[(static_cast<size_t>(row) * 960 + x) * 4];
                ++all;
                if (p[0] + p[1] + p[2] > 30) ++lit;
            }
        }
        return static_cast<double>(lit) / all;
    };
    const double oldPart = litShare(true);
    const double newPart = litShare(false);
    EXPECT_GT(oldPart, 0.05);
    EXPECT_GT(newPart, 0.5 * oldPart) << "old part " << oldPart << ", new part " << newPart;
}

// P: the production's passes measured on every frame drawn, paused too, their figures shown
// below the readout; P again takes the timer away. Nothing here depends on how long
// anything takes.
TEST_F(EditorTest, PassTimingsMeasureEveryDrawnFrameShowTheFiguresAndGoAwayWithTheirTimer) {
    ASSERT_TRUE(open(12.0, 10.0));
    ASSERT_GE(nvgFindFont(editor->production().vg, UiFontName), 0) << "no font (fonts-dejavu-core) to draw the figures with";
    EXPECT_EQ(editor->passTimer(), nullptr);
    editor->present(12.0);
    const std::vector<unsigned char> withoutTable = passTablePixels();

    LogCapture log;
    editor->onKey(GLFW_KEY_P, 0, GLFW_PRESS, 0);
    ASSERT_TRUE(editor->passTimesShown());
    ASSERT_NE(editor->passTimer(), nullptr);
    const PassTimer& timer = *editor->passTimer();
    EXPECT_EQ(timer.method(), PassTimer::Method::FinishCpu);
    // Paused, every frame is still drawn, and measured.
    for (int i = 0; i < 4; ++i) editor->frame();
    EXPECT_EQ(timer.framesClosed(), 4u);
    ASSERT_TRUE(timer.latest().has_value());
    EXPECT_EQ(timer.latest()->frame, 3u);

    // The figures shown are of the frames before the last: every pass ran in each of them
    // and cost something.
    const PassFigures& figures = editor->passFigures();
    ASSERT_GE(figures.frames(), 1u);
    EXPECT_LE(figures.frames(), 3u);
    double sum = 0.0;
    for (size_t k = 0; k < passCount; ++k) {
        const Pass pass = static_cast<Pass>(k);
        EXPECT_TRUE(timer.latest()->ran[k]) << passName(pass);
        const std::optional<double> ms = figures.mean(pass);
        ASSERT_TRUE(ms.has_value()) << passName(pass);
        EXPECT_GT(*ms, 0.0) << passName(pass);
        sum += *ms;
    }
    ASSERT_TRUE(figures.total().has_value());
    EXPECT_NEAR(*figures.total(), sum, 1e-9 * sum);

    // The table is drawn where its place is: a dark box (the picture shows through it only a
    // little) with text on the right of every line: the frame count and the figures, each
    // several characters ("-" would be too few).
    const std::vector<unsigned char> table = passTablePixels();
    const PassTableBox box = passTable();
    const int w = static_cast<int>(box.w);
    const int h = static_cast<int>(box.h);
    const auto at = [&](int x, int y) { return &table[(static_cast<size_t>(y) * w + x) * 4]; };
    int dark = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dark += std::max({at(x, y)[0], at(x, y)[1], at(x, y)[2]}) < 90 ? 1 : 0;
    EXPECT_GT(dark, w * h / 2);
    const int lines = static_cast<int>(passCount) + 2;
    const int lineHeight = (h - 8) / lines;
    for (int line = 0; line < lines; ++line) {
        int figure = 0;
        for (int y = 4 + line * lineHeight; y < 4 + (line + 1) * lineHeight; ++y)
            for (int x = w / 2; x < w; ++x) figure += std::min({at(x, y)[0], at(x, y)[1], at(x, y)[2]}) > 110 ? 1 : 0;
        EXPECT_GT(figure, 15) << "line " << line;
    }
    EXPECT_NE(table, withoutTable);

    // Off: the production has no timer any more, the figures are gone, and so is the table.
    editor->onKey(GLFW_KEY_P, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(editor->passTimesShown());
    EXPECT_EQ(editor->passTimer(), nullptr);
    EXPECT_EQ(editor->passFigures().frames(), 0u);
    editor->frame();
    EXPECT_EQ(passTablePixels(), withoutTable);

    const std::vector<std::string> info = log.messagesAt(LogLevel::Info);
    const std::vector<std::string> toggles = {"Pass timings on (cpu)", "Pass timings off"};
    std::vector<std::string> seen;
    for (const std::string& message : info)
        if (message.rfind("Pass timings", 0) == 0) seen.push_back(message);
    EXPECT_EQ(seen, toggles);
}

// H hides the figures with the rest of the time display; they go on being taken, and P
// while hidden says where they are.
TEST_F(EditorTest, PassTimingsHideWithTheTimeDisplayAndKeepBeingTaken) {
    ASSERT_TRUE(open(12.0, 10.0));
    hideOverlay();
    editor->present(12.0);
    const std::vector<unsigned char> hidden = passTablePixels();
    LogCapture log;
    editor->showPassTimes(true);
    for (int i = 0; i < 3; ++i) editor->frame();
    EXPECT_GE(editor->passFigures().frames(), 1u);
    EXPECT_TRUE(editor->passFigures().mean(Pass::Filter).has_value());
    EXPECT_EQ(passTablePixels(), hidden);
    EXPECT_EQ(log.messagesAt(LogLevel::Info),
              std::vector<std::string>{"Pass timings on (cpu), hidden with the time display (H shows it)"});
    editor->onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    editor->frame();
    EXPECT_NE(passTablePixels(), hidden);
}

// --passes queries: the figures come from GPU timer queries, read two frames late.
TEST_F(EditorTest, PassTimingsByTimerQueriesArriveFramesLater) {
    ASSERT_TRUE(open(12.0, 10.0, true));
    LogCapture log;
    editor->showPassTimes(true);
    ASSERT_NE(editor->passTimer(), nullptr);
    EXPECT_EQ(editor->passTimer()->method(), PassTimer::Method::TimerQueries);
    for (int i = 0; i < 5; ++i) {
        editor->frame();
        // So that each frame's queries are done when they are read.
        glFinish();
    }
    ASSERT_TRUE(editor->passTimer()->latest().has_value());
    EXPECT_EQ(editor->passTimer()->latest()->frame, 5u - 1u - PassTimer::queryLatency);
    EXPECT_GE(editor->passFigures().frames(), 1u);
    for (size_t k = 0; k < passCount; ++k) {
        const std::optional<double> ms = editor->passFigures().mean(static_cast<Pass>(k));
        ASSERT_TRUE(ms.has_value()) << passName(static_cast<Pass>(k));
        EXPECT_GE(*ms, 0.0);
    }
    EXPECT_EQ(log.messagesAt(LogLevel::Info), std::vector<std::string>{"Pass timings on (queries)"});
}

}  // namespace
