// The editor at another tempo: a score whose tempo line says 128 beats a minute in bars of
// four. Every grid the editor offers follows it (the beat and bar keys, the loop, the
// snapping and recording lines, inserting a beat, the copies of the simulation state), a
// seek still gives the frame of a continuous run, and the tempo is edited as one undo step.
// In-process on llvmpipe, without music, from the repository root.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/overlay/timedisplay.h"
#include "continuousrun.h"
#include "glcontext.h"
#include "score/scorefile.h"
#include "soundsignals.h"
#include "tempdir.h"
#include "wavbytes.h"

namespace {

constexpr double beat = 60.0 / 128.0;
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";

// data/score.txt with its tempo line made `tempoLine`.
std::string scoreWithTempo(const std::string& tempoLine) {
    std::ifstream in("data/score.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string score = text.str();
    const size_t at = score.find("tempo 0 120 6\n");
    if (at == std::string::npos) return {};
    return score.replace(at, 14, tempoLine + "\n");
}

class EditorTempoTest : public ::testing::Test {
protected:
    bool open(const std::string& tempoLine, double at, double stepsPerSecond = 10.0, const std::string& music = noMusic) {
        const std::string text = scoreWithTempo(tempoLine);
        if (text.empty()) return false;
        scoreFile = (dir.path() / "score.txt").string();
        std::ofstream(scoreFile, std::ios::binary) << text;
        EditorOptions options;
        options.width = 640;
        options.height = 360;
        options.at = at;
        editor = std::make_unique<Editor>(options, "data\\shaders", music, stepsPerSecond, scoreFile);
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        return true;
    }
    void key(int key, int mods = 0) {
        editor->onKey(key, 0, GLFW_PRESS, mods);
        editor->onKey(key, 0, GLFW_RELEASE, mods);
        editor->finishSeek();
    }
    void type(const std::string& text) {
        for (const char c : text) key(c == '.' ? GLFW_KEY_PERIOD : GLFW_KEY_0 + (c - '0'));
    }
    std::vector<float> points() const {
        std::vector<float> values(10240 * 4);
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(editor->production().pointCloud.vertexBuffer, 0,
                                static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data());
        return values;
    }
    void TearDown() override { editor.reset(); }

    TempDir dir;
    std::string scoreFile;
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorTempoTest, TheTimeKeysAndTheLoopStepOnTheScoresBeatsAndBars) {
    ASSERT_TRUE(open("tempo 0 128 4", 0.0));
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(editor->time(), beat, 1e-9);
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(editor->time(), 2 * beat, 1e-9);
    key(GLFW_KEY_LEFT);
    EXPECT_NEAR(editor->time(), beat, 1e-9);
    key(GLFW_KEY_RIGHT, GLFW_MOD_SHIFT);
    EXPECT_NEAR(editor->time(), 4 * beat, 1e-9);
    EXPECT_EQ(editor->musicGrid().tempo().barBeatAt(editor->time()), (BarBeat{2, 1}));
    // L loops the bar the playhead is in: four beats.
    editor->seek(4 * beat + 0.3);
    editor->finishSeek();
    editor->toggleLoop();
    ASSERT_TRUE(editor->loop().has_value());
    EXPECT_NEAR(editor->loop()->start, 4 * beat, 1e-9);
    EXPECT_NEAR(editor->loop()->end, 8 * beat, 1e-9);
}

TEST_F(EditorTempoTest, SnappingRecordingAndInsertedBeatsAreTheScoresBeats) {
    ASSERT_TRUE(open("tempo 0 128 4", 0.0));
    const timegrid::MusicGrid& grid = editor->musicGrid();
    const double quarter = beat / 4.0;
    for (const double t : {0.05, 0.3, 1.0, 7.77, 33.3}) {
        const double snapped = grid.snap(t);
        EXPECT_LE(std::fabs(snapped - t), quarter / 2 + 1e-9) << t;
        EXPECT_NEAR(snapped / quarter, std::round(snapped / quarter), 1e-6) << t;
        const double next = grid.nextRecordingLine(t);
        EXPECT_GT(next, t);
        EXPECT_NEAR(next / quarter, std::round(next / quarter), 1e-6) << t;
    }
    // Ctrl+Shift+Right inserts one beat of this tempo: the keys after the playhead move by it.
    const float before = editor->score().channelsA[0].keys.back().key.time;
    editor->seek(30.0);
    editor->finishSeek();
    key(GLFW_KEY_RIGHT, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    EXPECT_FLOAT_EQ(editor->score().channelsA[0].keys.back().key.time, before + static_cast<float>(beat));
}

TEST_F(EditorTempoTest, CopiesAreTakenAtTheScoresBeatsAndASeekEqualsAContinuousRun) {
    ASSERT_TRUE(open("tempo 0 128 4", -3.0));
    EXPECT_EQ(editor->snapshots().count(), 1);
    const double target = 3.2;
    editor->seek(target);
    editor->finishSeek();
    // The root and the beats -6 .. 7 of 128 (from -2.8125 to 3.28125 s): a copy is the
    // state after the step at or before its beat, and beat 7's is the step at 3.2 s.
    EXPECT_EQ(editor->snapshots().count(), 15);
    for (int copy = 1; copy < editor->snapshots().beatCount(); ++copy) {
        const double time = editor->grid().timeOf(editor->snapshots().stepOf(copy));
        const double beatTime = editor->musicGrid().tempo().beatTime(editor->musicGrid().tempo().beatIndexAt(time + 0.099));
        EXPECT_LT(beatTime - time, 0.1 + 1e-9) << copy;
        EXPECT_GE(beatTime - time, -1e-9) << copy;
    }
    const auto seekPoints = points();
    // Back to the start, then played there as the clock would.
    playContinuouslyTo(*editor, -3.0, target);
    EXPECT_EQ(points(), seekPoints);
}

TEST_F(EditorTempoTest, ATempoTypedInIsOneUndoStepAndEveryGridFollowsIt) {
    ASSERT_TRUE(open("tempo 0 120 6", 0.0));
    key(GLFW_KEY_M);
    ASSERT_TRUE(editor->valueFieldOpen());
    type("128");
    key(GLFW_KEY_TAB);
    type("4");
    key(GLFW_KEY_ENTER);
    ASSERT_FALSE(editor->valueFieldOpen()) << editor->valueFieldError();
    ASSERT_EQ(editor->score().tempo.size(), 1u);
    EXPECT_EQ(editor->score().tempo[0].beatsPerMinute, 128.0f);
    EXPECT_EQ(editor->score().tempo[0].beatsPerBar, 4);
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(editor->time(), beat, 1e-9);
    // Saved and read back like keys.
    EXPECT_NE(printScore(editor->score()).find("tempo 0 128 4\n"), std::string::npos);
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    EXPECT_EQ(editor->score().tempo[0].beatsPerMinute, 120.0f);
    editor->seek(0.0);
    editor->finishSeek();
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(editor->time(), 0.5, 1e-9);
    // A tempo out of range sets nothing and says why in the field.
    key(GLFW_KEY_M);
    type("0");
    key(GLFW_KEY_ENTER);
    EXPECT_TRUE(editor->valueFieldOpen());
    EXPECT_NE(editor->valueFieldError().find("out of range"), std::string::npos) << editor->valueFieldError();
    EXPECT_EQ(editor->score().tempo[0].beatsPerMinute, 120.0f);
}

TEST_F(EditorTempoTest, ATempoChangeStartsABarAndTheSpanBoundsTheShow) {
    ASSERT_TRUE(open("tempo 0 120 6", 13.0));
    // Shift+M: a change at the bar line before the playhead (12 s), then its tempo typed.
    key(GLFW_KEY_M, GLFW_MOD_SHIFT);
    ASSERT_TRUE(editor->valueFieldOpen());
    ASSERT_EQ(editor->score().tempo.size(), 2u);
    EXPECT_EQ(editor->score().tempo[1].time, 12.0f);
    type("96");
    key(GLFW_KEY_TAB);
    type("3");
    key(GLFW_KEY_ENTER);
    ASSERT_EQ(editor->score().tempo.size(), 2u);
    editor->seek(12.0);
    editor->finishSeek();
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(editor->time(), 12.625, 1e-9);
    // N: the span; the end is where playing stops and seeks are held.
    key(GLFW_KEY_N);
    key(GLFW_KEY_TAB);
    type("40");
    key(GLFW_KEY_ENTER);
    ASSERT_TRUE(editor->score().span.has_value());
    EXPECT_EQ(editor->score().span->end, 40.0f);
    editor->seek(70.0);
    editor->finishSeek();
    EXPECT_DOUBLE_EQ(editor->time(), 40.0);
}

// A click track at 128 beats a minute, its first click 0.2 s into the file (show time
// -2.8), as a musician might deliver it, under a score still at 120 in bars of six.
TEST_F(EditorTempoTest, TheMusicSuggestsItsTempoAndCtrlSnapsThePlayheadToItsOnsets) {
    const DecodedSound clicks = soundsignals::clickTrack(128.0, 0.2, 20.0);
    std::vector<int16_t> samples(clicks.samples.size());
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<int16_t>(std::lround(std::clamp(clicks.samples[k], -1.0f, 1.0f) * 32767.0f));
    const std::string wav = (dir.path() / "clicks.wav").string();
    std::ofstream(wav, std::ios::binary) << wavbytes::pcm16(samples, clicks.channels, clicks.rate);
    ASSERT_TRUE(open("tempo 0 120 6", 0.0, 10.0, wav));
    // The music is read beside the frames.
    for (int frame = 0; frame < 3000; ++frame) {
        const auto reading = editor->musicAnalysis();
        if (reading && reading->complete) break;
        editor->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto reading = editor->musicAnalysis();
    ASSERT_TRUE(reading && reading->complete);
    ASSERT_TRUE(reading->tempo) << (reading->failures.empty() ? "" : reading->failures.front());

    // U offers the music's tempo with the first tempo line on its beat nearest show time 0
    // (the click at 0.2 + 6 beats, -2.8 + 6 * 60/128 s); Enter takes it, with a bar of four.
    key(GLFW_KEY_U);
    ASSERT_TRUE(editor->valueFieldOpen());
    key(GLFW_KEY_TAB);
    type("4");
    key(GLFW_KEY_ENTER);
    ASSERT_FALSE(editor->valueFieldOpen()) << editor->valueFieldError();
    const TempoChange first = editor->score().tempo.at(0);
    EXPECT_NEAR(first.beatsPerMinute, 128.0, 0.5);
    EXPECT_EQ(first.beatsPerBar, 4);
    const double clickNearZero = -2.8 + 6 * beat;
    EXPECT_NEAR(first.time, clickNearZero, 0.02);
    // Every grid now follows the music: Right goes one of its beats on.
    editor->seek(first.time);
    editor->finishSeek();
    key(GLFW_KEY_RIGHT);
    EXPECT_NEAR(editor->time() - first.time, beat, 0.002);
    // One undo step gives the old tempo back.
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    EXPECT_EQ(editor->score().tempo.at(0).beatsPerMinute, 120.0f);

    // A Ctrl press on the strip a pixel off a click (the strip shows 83 s in some 620 px:
    // 0.13 s a pixel, 3.5 px a beat) takes the playhead onto the click.
    const TimelineStrip strip = TimelineStrip::inWindow(640, 360, -3.0, 80.0);
    const double click = -2.8 + 10 * beat;
    const double off = strip.xAt(click) + 1.0;
    editor->onCursorPos(off, strip.y + strip.h / 2);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_CONTROL);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, GLFW_MOD_CONTROL);
    editor->finishSeek();
    EXPECT_NEAR(editor->time(), click, 0.01);
    // Without Ctrl the playhead goes where the press was.
    editor->onCursorPos(off, strip.y + strip.h / 2);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    editor->finishSeek();
    EXPECT_GT(std::fabs(editor->time() - click), 0.1);
}

}  // namespace
