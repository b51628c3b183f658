// Score editing in the editor, driven through its keys and mouse handlers on llvmpipe: an
// edit shows in the picture and undo gives back the earlier picture exactly, an edit on a
// channel the particles follow gives after a seek the state of a continuous run with the
// edited score, the file is written only by Ctrl+S and undo gives its old bytes back,
// Escape with unsaved edits does not quit, and a recording pass writes keys at grid times
// as one undo step.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glcontext.h"
#include "score/compiledscore.h"
#include "score/scoreedits.h"
#include "score/scorefile.h"
#include "tempdir.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ScoreEditingTest : public ::testing::Test {
protected:
    // Opens the editor on a copy of the committed score at `at`, paused, and waits for its
    // start-up seek; false when no window could be had.
    bool open(double at, double stepsPerSecond = 10.0) {
        files.write("score.txt", fileText("data/score.txt"));
        scorePath = (files.path() / "score.txt").string();
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = at;
        editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, stepsPerSecond, scorePath);
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        // The time display's frame time changes from frame to frame.
        key(GLFW_KEY_H);
        return true;
    }
    void TearDown() override { editor.reset(); }

    void key(int code, int mods = 0) { editor->onKey(code, 0, GLFW_PRESS, mods); }
    // A frame, after any seek the last action started has arrived.
    void settle() {
        editor->finishSeek();
        editor->present(editor->time());
    }
    // A fresh editor with `score` from the show's start, played to `target` in frames of
    // 0.41 s and paused there: what an edit's seek must give exactly. False when it did
    // not open.
    bool runContinuouslyWith(const Score& score, double target) {
        editor.reset();
        if (!open(-3.0)) return false;
        editor->applyScore(score);
        settle();
        editor->play(true);
        for (double t = -3.0; t < target;) {
            t = std::min(target, t + 0.41);
            editor->present(t);
        }
        editor->play(false);
        editor->present(target);
        return true;
    }
    std::vector<unsigned char> picture() const {
        return readPresentedPixels(0, 0, kWidth, kHeight);
    }
    std::vector<float> points() const {
        std::vector<float> values(10240 * 4);
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(editor->production().pointCloud.vertexBuffer, 0, static_cast<GLsizeiptr>(values.size() * sizeof(float)),
                                values.data());
        return values;
    }
    const ScoreChannel& channel(ScoreList list, int k) const {
        return editor->document().score().list(list)[static_cast<size_t>(k)];
    }

    TempDir files;
    std::string scorePath;
    std::unique_ptr<Editor> editor;
};

TEST_F(ScoreEditingTest, AnEditAtThePlayheadShowsAndUndoGivesBackTheFrameExactly) {
    ASSERT_TRUE(open(12.0));
    settle();
    const auto before = picture();
    // A1 (exposure) is 0 at 12 s. Two stops more, dragged into its slider and set as a key
    // at the playhead on the selected lane.
    key(GLFW_KEY_T);
    key(GLFW_KEY_DOWN);
    ASSERT_EQ(editor->selectedLane(), 1);
    editor->production().ui->sliders[1]->value = 2.0f;
    key(GLFW_KEY_I);
    const std::vector<ScoreKey>& keys = channel(ScoreList::A, 1).keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].key.time, 12.0f);
    EXPECT_EQ(keys[1].key.value, 2.0f);
    EXPECT_EQ(keys[1].key.interpolation, Step);
    EXPECT_TRUE(editor->document().unsaved());
    key(GLFW_KEY_T);  // the picture alone, without the track view
    settle();
    const auto edited = picture();
    EXPECT_NE(edited, before);
    EXPECT_EQ(editor->production().ui->sliders[1]->value, 2.0f);

    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    settle();
    EXPECT_EQ(editor->document().score(), compiledScore());
    EXPECT_FALSE(editor->document().unsaved());
    EXPECT_EQ(editor->production().ui->sliders[1]->value, 0.0f);
    EXPECT_EQ(picture(), before);
    // Redo brings the edit back, picture and all.
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    settle();
    EXPECT_EQ(picture(), edited);
}

TEST_F(ScoreEditingTest, AnEditOnAParticleChannelSeeksToTheStateOfAContinuousRun) {
    ASSERT_TRUE(open(-3.0));
    const double target = 33.27;
    editor->seek(target);
    settle();
    // B3's key at 31 selected by a click on its mark in the selected lane, its value typed
    // into the value field.
    key(GLFW_KEY_T);
    const int laneB3 = scoreChannelCount + 3;
    for (int k = 0; k < laneB3; ++k) key(GLFW_KEY_DOWN);
    const TrackViewLayout layout = editor->trackLayout();
    const ValueRange range = channel(ScoreList::B, 3).usualRange();
    editor->onCursorPos(layout.xAt(editor->trackSpan(), 31.0), layout.yOfValue(range, 1.0f));
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    ASSERT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::B, 3, 1}}));
    key(GLFW_KEY_ENTER);
    for (int k = 0; k < 3; ++k) key(GLFW_KEY_BACKSPACE);
    key(GLFW_KEY_0);
    key(GLFW_KEY_PERIOD);
    key(GLFW_KEY_8);
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(channel(ScoreList::B, 3).keys[1].key.value, 0.8f);
    EXPECT_EQ(channel(ScoreList::B, 3).keys[1].key.time, 31.0f);
    // The copies from 31's beat on are gone; the seek steps from the one before it.
    EXPECT_FALSE(editor->snapshots().has(68));
    EXPECT_TRUE(editor->snapshots().has(67));
    key(GLFW_KEY_T);
    settle();
    const auto edited = picture();
    const auto editedPoints = points();
    const Score editedScore = editor->document().score();

    // A continuous run with the edited score from the start.
    ASSERT_TRUE(runContinuouslyWith(editedScore, target));
    EXPECT_EQ(points(), editedPoints);
    EXPECT_EQ(picture(), edited);
}

TEST_F(ScoreEditingTest, EditsInARowAtOneParticleKeyStepFromJustBeforeItAndStayExact) {
    ASSERT_TRUE(open(-3.0));
    const double target = 33.27;
    editor->seek(target);
    settle();
    const auto original = picture();
    const auto originalPoints = points();
    const KeyRef key{ScoreList::B, 3, 1};  // B3's key at 31
    const auto edit = [&](float value) {
        editor->applyScore(setKey(editor->document().score(), key, 31.0f, value).score);
        settle();
    };

    // The first edit steps from the beat before 31 and copies the state of the step before
    // 31's (3.4 s at 10 steps a second: step 339) on the way.
    edit(0.8f);
    const auto first = picture();
    const auto firstPoints = points();
    EXPECT_NE(first, original);
    EXPECT_TRUE(editor->snapshots().has(SnapshotSchedule::beforeChange));
    EXPECT_EQ(editor->snapshots().stepOf(SnapshotSchedule::beforeChange), 339);
    // The next edits, undos and redos at the key start from that copy, and each gives back
    // exactly what its score gave before.
    edit(0.7f);
    const auto second = picture();
    const auto secondPoints = points();
    EXPECT_NE(second, first);
    editor->undo();
    settle();
    EXPECT_EQ(picture(), first);
    EXPECT_EQ(points(), firstPoints);
    editor->undo();
    settle();
    EXPECT_EQ(picture(), original);
    EXPECT_EQ(points(), originalPoints);
    editor->redo();
    editor->redo();
    settle();
    EXPECT_EQ(picture(), second);
    EXPECT_EQ(points(), secondPoints);
    // An edit before the copy drops it and steps from the beat before its own change.
    const Score edited = editor->document().score();
    editor->applyScore(setKey(edited, {ScoreList::B, 3, 0}, 25.0f, 0.9f).score);
    EXPECT_FALSE(editor->snapshots().has(SnapshotSchedule::beforeChange));
    editor->undo();
    settle();
    EXPECT_EQ(picture(), second);
    EXPECT_EQ(points(), secondPoints);

    // A continuous run with the last score from the start gives the same.
    ASSERT_TRUE(runContinuouslyWith(edited, target));
    EXPECT_EQ(points(), secondPoints);
    EXPECT_EQ(picture(), second);
}

TEST_F(ScoreEditingTest, SaveWritesTheFileUndoAndSaveGiveItsOldBytesBackAndEscapeWarnsFirst) {
    ASSERT_TRUE(open(4.0));
    const std::string original = fileText(scorePath);
    // A key on B0 at the playhead and a jump on A2 there.
    key(GLFW_KEY_T);
    for (int k = 0; k < scoreChannelCount; ++k) key(GLFW_KEY_DOWN);
    key(GLFW_KEY_I);
    for (int k = 0; k < scoreChannelCount - 2; ++k) key(GLFW_KEY_UP);
    ASSERT_EQ(editor->selectedLane(), 2);
    editor->production().ui->sliders[2]->value = 0.3f;
    key(GLFW_KEY_J);
    // The first Escape only warns; nothing is written behind the author's back.
    key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(glfwWindowShouldClose(editor->production().window));
    EXPECT_EQ(fileText(scorePath), original);

    key(GLFW_KEY_S, GLFW_MOD_CONTROL);
    EXPECT_FALSE(editor->document().unsaved());
    const std::string saved = fileText(scorePath);
    EXPECT_EQ(saved, printScore(editor->document().score()));
    const ScoreParse read = parseScore(saved, "saved");
    ASSERT_TRUE(read.score);
    EXPECT_EQ(*read.score, editor->document().score());
    // B0 gained a key at 4 (its curve's value there), A2 a jump at 4 to 0.3 after its 0.5.
    EXPECT_EQ(channel(ScoreList::B, 0).keys.size(), compiledScore().channelsB[0].keys.size() + 1);
    const std::vector<ScoreKey>& a2 = channel(ScoreList::A, 2).keys;
    const auto at4 = std::find_if(a2.begin(), a2.end(), [](const ScoreKey& k) { return k.key.time == 4.0f; });
    ASSERT_NE(at4, a2.end());
    ASSERT_NE(at4 + 1, a2.end());
    EXPECT_EQ(at4->key.value, 0.5f);
    EXPECT_EQ((at4 + 1)->key.time, 4.0f);
    EXPECT_EQ((at4 + 1)->key.value, 0.3f);

    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    key(GLFW_KEY_S, GLFW_MOD_CONTROL);
    EXPECT_EQ(fileText(scorePath), original);
    // Nothing unsaved: one Escape quits.
    key(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(glfwWindowShouldClose(editor->production().window));
}

TEST_F(ScoreEditingTest, ARecordingPassWritesKeysAtGridTimesAsOneUndoStep) {
    ASSERT_TRUE(open(12.0));
    key(GLFW_KEY_R);
    ASSERT_TRUE(editor->recordingArmed());
    // A slider of A9 (light) held by a drag while the show plays from 12 to 13.
    UiSlider& light = *editor->production().ui->sliders[9];
    light.dragging = true;
    editor->play(true);
    for (int k = 1; k <= 16; ++k) {
        // A straight ramp from 0.2 at 12 s to 0.6 at 12.5 s, then held; two frames to a
        // grid time, every other one on it.
        const double t = 12.0 + 0.0625 * k;
        light.value = t <= 12.5 ? static_cast<float>(0.2 + 0.8 * (t - 12.0)) : 0.6f;
        editor->present(t);
    }
    light.dragging = false;
    editor->present(13.0625);
    editor->play(false);
    const std::vector<ScoreKey>& keys = channel(ScoreList::A, 9).keys;
    std::vector<Keyframe> recorded;
    for (const ScoreKey& k : keys) {
        if (k.key.time >= 12.0f && k.key.time <= 13.0f) recorded.push_back(k.key);
    }
    // Worked out by hand. The grid is a quarter beat (0.125 s). The first frame (12.0625)
    // records the grid time at or before it, 12.0, with the slider's value then:
    // 0.2 + 0.8 * 0.0625 = 0.25. Every other frame then falls on a grid time: 12.125 -> 0.3,
    // 12.25 -> 0.4, 12.375 -> 0.5, 12.5 -> 0.6, and 12.625 ... 13.0 -> 0.6. Thinning (a key
    // goes when the samples since the key before it lie on the line to the next one):
    // 12.25 (0.4) and 12.375 (0.5) lie on the line 12.125 (0.3) -> 12.5 (0.6), slope 0.8, and
    // go; 12.125 stays, since the line 12.0 (0.25) -> 12.25 (0.4) passes 12.125 at 0.325, not
    // 0.3; 12.5 stays, since the line 12.125 -> 12.625 (0.6) passes 12.25 at 0.375, not 0.4;
    // the held 0.6 from 12.5 to 13.0 leaves its two ends. Keys of A9 follow (21 s), so the
    // last recorded key stays linear; one before (0 s), so no hold is put in front.
    const std::vector<Keyframe> expected = {
        {12.0f, 0.25f, Linear}, {12.125f, 0.3f, Linear}, {12.5f, 0.6f, Linear}, {13.0f, 0.6f, Linear}};
    ASSERT_EQ(recorded.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(recorded[k].time, expected[k].time) << "key " << k;
        EXPECT_FLOAT_EQ(recorded[k].value, expected[k].value) << "key " << k;
        EXPECT_EQ(recorded[k].interpolation, expected[k].interpolation) << "key " << k;
    }
    // One pass, one undo step.
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    EXPECT_EQ(editor->document().score(), compiledScore());
    EXPECT_FALSE(editor->document().canUndo());
}

float uniformOf(const Shader& shader, const std::string& name) {
    float value = -12345.0f;
    const GLint location = glGetUniformLocation(shader.programId, name.c_str());
    if (location >= 0) glGetUniformfv(shader.programId, location, &value);
    return value;
}

TEST_F(ScoreEditingTest, PausedTheSlidersCanHoldLayerBAndItsValuesBecomeKeys) {
    ASSERT_TRUE(open(30.0));
    settle();
    const float travel = editor->production().ui->sliders[0]->value;
    const float bTwo = sampleChannel(compiledScore().channelsB[2], 30.0f);
    key(GLFW_KEY_B);
    ASSERT_TRUE(editor->columnShowingB());
    EXPECT_EQ(editor->production().ui->sliders[2]->caption, "B2 brightness");
    EXPECT_EQ(editor->production().ui->sliders[2]->value, bTwo);
    // B0 (orbit) spans its range 0..500 across the slider.
    EXPECT_EQ(editor->production().ui->sliders[0]->high, 500.0f);
    editor->production().ui->sliders[2]->value = 0.25f;
    settle();
    EXPECT_EQ(uniformOf(editor->production().mapShaderB, "slider2"), 0.25f);
    // Layer A's first pass keeps layer A's values meanwhile.
    EXPECT_EQ(uniformOf(editor->production().mapShaderA, "slider0"), travel);
    EXPECT_EQ(uniformOf(editor->production().mapShaderA, "slider2"), sampleChannel(compiledScore().channelsA[2], 30.0f));

    // The dragged value becomes a key of B2 at the playhead.
    key(GLFW_KEY_T);
    for (int k = 0; k < scoreChannelCount + 2; ++k) key(GLFW_KEY_DOWN);
    key(GLFW_KEY_I);
    const auto& keys = channel(ScoreList::B, 2).keys;
    const auto at30 = std::find_if(keys.begin(), keys.end(), [](const ScoreKey& k) { return k.key.time == 30.0f; });
    ASSERT_NE(at30, keys.end());
    EXPECT_EQ(at30->key.value, 0.25f);

    // Back to layer A: its values as they were.
    key(GLFW_KEY_B);
    EXPECT_FALSE(editor->columnShowingB());
    EXPECT_EQ(editor->production().ui->sliders[0]->value, travel);
    EXPECT_EQ(editor->production().ui->sliders[2]->caption, "A2 line width");
    // Playing always shows layer A.
    key(GLFW_KEY_B);
    editor->play(true);
    EXPECT_FALSE(editor->columnShowingB());
}

}  // namespace
