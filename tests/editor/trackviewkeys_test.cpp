// The track view's keys and mouse, each driven once through the editor's handlers on
// llvmpipe, with the document's score checked exactly against the committed score edited
// by hand: Delete, copy and paste (onto the keys' own lanes and onto the selected lane),
// inserting and removing a beat, Shift+I, Shift+click and box selection, drags on the grid,
// with Alt, with Shift and in the selected lane's curve, zoom, the value field, and the
// read-only alpha2 lane.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glcontext.h"
#include "score/compiledscore.h"
#include "tempdir.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";
// Coarse steps: every edit before the playhead steps the show again from a copy.
constexpr double stepsPerSecond = 2.0;

// Lanes of layer A's channels used below.
constexpr int laneA2 = 2;
constexpr int laneA3 = 3;
constexpr int laneA4 = 4;
constexpr int laneA5 = 5;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<ScoreKey>& keysOf(Score& score, ScoreList list, int channel) {
    return score.list(list)[static_cast<size_t>(channel)].keys;
}

ScoreKey made(float time, float value, int32_t interpolation) { return ScoreKey{{time, value, interpolation}, {}}; }

// The committed score with every key later than `at` moved by `seconds`; with a negative
// `seconds` the keys in (at, at - seconds] go first.
Score shiftedAfter(Score score, float at, float seconds) {
    for (ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (ScoreChannel& channel : score.list(list)) {
            std::vector<ScoreKey> kept;
            for (ScoreKey key : channel.keys) {
                if (key.key.time > at && seconds < 0.0f && key.key.time <= at - seconds) continue;
                if (key.key.time > at) key.key.time += seconds;
                kept.push_back(key);
            }
            channel.keys = kept;
        }
    }
    return score;
}

class TrackViewKeysTest : public ::testing::Test {
protected:
    // Opens the editor on a copy of the committed score, paused at `at`, with the track
    // view shown; false when no window could be had.
    bool open(double at) {
        files.write("score.txt", fileText("data/score.txt"));
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = at;
        editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, stepsPerSecond,
                                          (files.path() / "score.txt").string());
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        key(GLFW_KEY_H);
        key(GLFW_KEY_T);
        return editor->trackViewVisible();
    }
    void TearDown() override { editor.reset(); }

    void key(int code, int mods = 0) { editor->onKey(code, 0, GLFW_PRESS, mods); }
    void letGo(int code, int mods = 0) { editor->onKey(code, 0, GLFW_RELEASE, mods); }
    // Selects a lane with Up and Down, so that no click changes the layout under the cursor.
    void selectLane(int lane) {
        while (editor->selectedLane() < lane) key(GLFW_KEY_DOWN);
        while (editor->selectedLane() > lane) key(GLFW_KEY_UP);
        ASSERT_EQ(editor->selectedLane(), lane);
    }
    double markX(double time) const { return editor->trackLayout().xAt(editor->trackSpan(), time); }
    double laneY(int lane) const {
        const ScreenBox box = editor->trackLayout().lane(lane);
        return box.y + box.h * 0.5;
    }
    void press(double x, double y, int mods = 0) {
        editor->onCursorPos(x, y);
        editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, mods);
    }
    void releaseButton(int mods = 0) { editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, mods); }
    void click(double x, double y, int mods = 0) {
        press(x, y, mods);
        releaseButton(mods);
    }
    const Score& score() const { return editor->document().score(); }

    TempDir files;
    std::unique_ptr<Editor> editor;
};

TEST_F(TrackViewKeysTest, ShiftClickCopyPasteOntoOwnAndSelectedLaneAndDelete) {
    ASSERT_TRUE(open(30.0));
    selectLane(laneA3);
    // A3's keys at 12 (0.1) and 15 (0.5): a click, then Shift+click adds, takes out, adds.
    click(markX(12.0), laneY(laneA3));
    ASSERT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}}));
    click(markX(15.0), laneY(laneA3), GLFW_MOD_SHIFT);
    EXPECT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}, {ScoreList::A, 3, 5}}));
    click(markX(15.0), laneY(laneA3), GLFW_MOD_SHIFT);
    EXPECT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}}));
    click(markX(15.0), laneY(laneA3), GLFW_MOD_SHIFT);
    ASSERT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}, {ScoreList::A, 3, 5}}));
    EXPECT_EQ(score(), compiledScore()) << "clicks select, they do not edit";

    // Ctrl+C, Ctrl+V: the two keys at the playhead (30) on their own lane, 3 s apart.
    key(GLFW_KEY_C, GLFW_MOD_CONTROL);
    key(GLFW_KEY_V, GLFW_MOD_CONTROL);
    Score expected = compiledScore();
    std::vector<ScoreKey>& a3 = keysOf(expected, ScoreList::A, 3);
    ASSERT_EQ(a3[9].key.time, 47.0f);
    a3.insert(a3.begin() + 9, {made(30.0f, 0.1f, Step), made(33.0f, 0.5f, Step)});
    EXPECT_EQ(score(), expected);
    EXPECT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 9}, {ScoreList::A, 3, 10}}));

    // Ctrl+Shift+V: the same keys onto the selected lane, A5.
    selectLane(laneA5);
    key(GLFW_KEY_V, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    const Score withA3Paste = expected;
    std::vector<ScoreKey>& a5 = keysOf(expected, ScoreList::A, 5);
    ASSERT_EQ(a5[9].key.time, 47.0f);
    a5.insert(a5.begin() + 9, {made(30.0f, 0.1f, Step), made(33.0f, 0.5f, Step)});
    EXPECT_EQ(score(), expected);
    ASSERT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 5, 9}, {ScoreList::A, 5, 10}}));

    // Delete takes the selected (pasted) keys out again.
    key(GLFW_KEY_DELETE);
    EXPECT_EQ(score(), withA3Paste);
    EXPECT_TRUE(editor->selectedKeys().empty());
}

TEST_F(TrackViewKeysTest, ABoxSelectsTheKeysInItAShiftBoxAddsAndDeleteTakesThemAll) {
    ASSERT_TRUE(open(30.0));
    // From an empty place on A2 at 10.5 s to a little below A4's middle at 16.5 s: A2's 12,
    // A3's and A4's 12 and 15.
    selectLane(laneA2);
    press(markX(10.5), laneY(laneA2));
    editor->onCursorPos(markX(16.5), laneY(laneA4) + 2.0);
    releaseButton();
    const std::vector<KeyRef> boxed{{ScoreList::A, 2, 3}, {ScoreList::A, 3, 4}, {ScoreList::A, 3, 5},
                                    {ScoreList::A, 4, 4}, {ScoreList::A, 4, 5}};
    ASSERT_EQ(editor->selectedKeys(), boxed);
    // A Shift box over A5 around 18 s adds its key there.
    selectLane(laneA5);
    const ScreenBox lane = editor->trackLayout().lane(laneA5);
    press(markX(17.0), lane.y + 2.0, GLFW_MOD_SHIFT);
    editor->onCursorPos(markX(19.0), lane.y + lane.h - 2.0);
    releaseButton(GLFW_MOD_SHIFT);
    std::vector<KeyRef> all = boxed;
    all.push_back({ScoreList::A, 5, 6});
    ASSERT_EQ(editor->selectedKeys(), all);
    EXPECT_EQ(score(), compiledScore());

    key(GLFW_KEY_DELETE);
    Score expected = compiledScore();
    std::vector<ScoreKey>& a2 = keysOf(expected, ScoreList::A, 2);
    a2.erase(a2.begin() + 3);
    std::vector<ScoreKey>& a3 = keysOf(expected, ScoreList::A, 3);
    a3.erase(a3.begin() + 4, a3.begin() + 6);
    std::vector<ScoreKey>& a4 = keysOf(expected, ScoreList::A, 4);
    a4.erase(a4.begin() + 4, a4.begin() + 6);
    std::vector<ScoreKey>& a5 = keysOf(expected, ScoreList::A, 5);
    ASSERT_EQ(a5[6].key.time, 18.0f);
    a5.erase(a5.begin() + 6);
    EXPECT_EQ(score(), expected);
    // One key, one undo step.
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    EXPECT_EQ(score(), compiledScore());
}

TEST_F(TrackViewKeysTest, CtrlShiftRightInsertsABeatAndCtrlShiftLeftRemovesTheNext) {
    // At 40.5 the beat after the playhead holds B2's and B3's keys at 41.
    ASSERT_TRUE(open(40.5));
    key(GLFW_KEY_RIGHT, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    EXPECT_EQ(score(), shiftedAfter(compiledScore(), 40.5f, 0.5f));
    EXPECT_EQ(editor->time(), 40.5) << "the playhead stays";
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    ASSERT_EQ(score(), compiledScore());
    key(GLFW_KEY_LEFT, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    const Score removed = shiftedAfter(compiledScore(), 40.5f, -0.5f);
    ASSERT_EQ(removed.channelsB[2].keys.size(), compiledScore().channelsB[2].keys.size() - 1);
    ASSERT_EQ(removed.channelsB[3].keys.size(), compiledScore().channelsB[3].keys.size() - 1);
    EXPECT_EQ(score(), removed);
}

TEST_F(TrackViewKeysTest, ShiftIKeysEveryLayerAChannelDraggedByHandSinceTheLastSeek) {
    ASSERT_TRUE(open(30.0));
    key(GLFW_KEY_I, GLFW_MOD_SHIFT);
    EXPECT_EQ(score(), compiledScore()) << "no slider was dragged";
    // A1 and A4 dragged by hand over a frame.
    const std::pair<size_t, float> dragged[] = {{1, 1.25f}, {4, -0.5f}};
    for (const auto& [slider, value] : dragged) {
        editor->production().ui->sliders[slider]->dragging = true;
        editor->production().ui->sliders[slider]->value = value;
    }
    editor->frame();
    for (const auto& [slider, value] : dragged) editor->production().ui->sliders[slider]->dragging = false;
    key(GLFW_KEY_I, GLFW_MOD_SHIFT);
    Score expected = compiledScore();
    keysOf(expected, ScoreList::A, 1).push_back(made(30.0f, 1.25f, Step));
    std::vector<ScoreKey>& a4 = keysOf(expected, ScoreList::A, 4);
    ASSERT_EQ(a4[9].key.time, 47.0f);
    a4.insert(a4.begin() + 9, made(30.0f, -0.5f, Step));
    EXPECT_EQ(score(), expected);
    EXPECT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 1, 1}, {ScoreList::A, 4, 9}}));
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    EXPECT_EQ(score(), compiledScore());
    EXPECT_FALSE(editor->document().canUndo()) << "Shift+I is one undo step";
}

// A drag of A3's key at 12 (value 0.1, range 0..5) in A3's lane, selected: how far it
// goes in pixels, and with which modifier key held.
struct DragCase {
    const char* name;
    int modifierKey;  // 0 for none
    std::vector<std::pair<double, double>> moves;
    // What the key becomes: its time exactly, or, off the grid, near this time.
    float time;
    bool onGrid;
    float value;
};

// Pixels per value unit in the selected lane's curve at 1280x720: 74 for A3's 5.
constexpr double pxPerUnit = 74.0 / 5.0;
// Seconds per pixel at the first zoom: 83 s over 1136 px.
constexpr double secondsPerPx = 83.0 / 1136.0;

std::vector<DragCase> dragCases() {
    return {
        // 30 px are 2.19 s: the key lands on the quarter-beat grid at 14.25.
        {"grid", 0, {{10, 0}, {30, 0}}, 14.25f, true, 0.1f},
        {"alt", GLFW_KEY_LEFT_ALT, {{10, 0}, {30, 0}}, static_cast<float>(12.0 + 30 * secondsPerPx), false, 0.1f},
        // Up by one unit of A3's range in the selected lane's curve.
        {"value", 0, {{0, -pxPerUnit * 0.5}, {0, -pxPerUnit}}, 12.0f, true, 1.1f},
        // Shift: the first move is mostly along time, so the value stays however far the
        // cursor then goes up.
        {"shift time", GLFW_KEY_LEFT_SHIFT, {{30, 4}, {30, -pxPerUnit}}, 14.25f, true, 0.1f},
        // Shift: the first move is mostly up, so the time stays though the cursor goes 2 px
        // right (0.15 s, which the grid alone would take to 12.125).
        {"shift value", GLFW_KEY_LEFT_SHIFT, {{2, -10}, {2, -pxPerUnit}}, 12.0f, true, 1.1f},
    };
}

TEST_F(TrackViewKeysTest, DragsMoveOnTheGridFreelyWithAltInValueInTheCurveAndAlongOneAxisWithShift) {
    ASSERT_TRUE(open(30.0));
    selectLane(laneA3);
    for (const DragCase& c : dragCases()) {
        SCOPED_TRACE(c.name);
        const double x0 = markX(12.0);
        const double y0 = editor->trackLayout().yOfValue(compiledScore().channelsA[3].usualRange(), 0.1f);
        const int mods = c.modifierKey == GLFW_KEY_LEFT_ALT ? GLFW_MOD_ALT
                         : c.modifierKey == GLFW_KEY_LEFT_SHIFT ? GLFW_MOD_SHIFT
                                                                : 0;
        if (c.modifierKey) key(c.modifierKey, 0);
        press(x0, y0, mods);
        for (const auto& [dx, dy] : c.moves) editor->onCursorPos(x0 + dx, y0 + dy);
        releaseButton(mods);
        if (c.modifierKey) letGo(c.modifierKey, mods);

        Score expected = compiledScore();
        const Keyframe moved = score().channelsA[3].keys[4].key;
        if (c.onGrid) {
            EXPECT_EQ(moved.time, c.time);
        } else {
            EXPECT_NEAR(moved.time, c.time, 1e-4);
            EXPECT_NE(std::fmod(moved.time, 0.125f), 0.0f) << "Alt leaves the grid";
        }
        if (c.value == 0.1f) {
            EXPECT_EQ(moved.value, c.value);
        } else {
            EXPECT_NEAR(moved.value, c.value, 1e-4);
        }
        // Nothing else moved.
        keysOf(expected, ScoreList::A, 3)[4].key = moved;
        EXPECT_EQ(score(), expected);
        EXPECT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}}));
        // The whole drag is one undo step.
        key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
        EXPECT_EQ(score(), compiledScore());
        EXPECT_FALSE(editor->document().canUndo());
    }
}

TEST_F(TrackViewKeysTest, PlusMinusZoomAroundThePlayheadOrTheCursorCtrlWheelZoomsTheWheelScrolls) {
    ASSERT_TRUE(open(30.0));
    const TrackTimeSpan& span = editor->trackSpan();
    ASSERT_EQ(span.from(), -3.0);
    ASSERT_EQ(span.to(), 80.0);
    // The cursor over the picture: + zooms 1.5 times around the playhead, which keeps its
    // place (33 of 83 s in), - zooms back out.
    editor->onCursorPos(640.0, 100.0);
    key(GLFW_KEY_EQUAL);
    EXPECT_NEAR(span.from(), 8.0, 1e-9);
    EXPECT_NEAR(span.to(), 30.0 + 50.0 / 1.5, 1e-9);
    key(GLFW_KEY_MINUS);
    EXPECT_NEAR(span.from(), -3.0, 1e-9);
    EXPECT_NEAR(span.to(), 80.0, 1e-9);
    // The cursor over the keys at 50 s: the zoom keeps 50 s under it.
    const double x = markX(50.0);
    editor->onCursorPos(x, laneY(laneA5));
    key(GLFW_KEY_KP_ADD);
    EXPECT_NEAR(span.length(), 83.0 / 1.5, 1e-9);
    EXPECT_NEAR(markX(50.0), x, 1e-3);
    // Ctrl+wheel: 1.25 times per notch around the time under the cursor.
    const double under = editor->trackLayout().timeAt(span, x);
    key(GLFW_KEY_LEFT_CONTROL);
    editor->onScroll(0.0, 1.0);
    letGo(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL);
    EXPECT_NEAR(span.length(), 83.0 / 1.5 / 1.25, 1e-9);
    EXPECT_NEAR(editor->trackLayout().timeAt(span, x), under, 1e-9);
    // The wheel alone scrolls a tenth of the span per notch, back in time for a notch up.
    const double from = span.from();
    const double length = span.length();
    editor->onScroll(0.0, 1.0);
    EXPECT_NEAR(span.from(), from - 0.1 * length, 1e-9);
    EXPECT_NEAR(span.length(), length, 1e-9);
    EXPECT_EQ(score(), compiledScore());
}

TEST_F(TrackViewKeysTest, EnterOpensTheValueFieldTabSwitchesToTheTimeEnterSetsEscapeCancels) {
    ASSERT_TRUE(open(30.0));
    selectLane(laneA3);
    click(markX(12.0), laneY(laneA3));
    ASSERT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}}));
    // Escape closes the field without a change, and does not quit.
    key(GLFW_KEY_ENTER);
    key(GLFW_KEY_9);
    key(GLFW_KEY_ESCAPE);
    EXPECT_EQ(score(), compiledScore());
    EXPECT_FALSE(glfwWindowShouldClose(editor->production().window));
    // Tab outside the field cycles the key's interpolation: step to linear.
    key(GLFW_KEY_TAB);
    Score expected = compiledScore();
    keysOf(expected, ScoreList::A, 3)[4].key.interpolation = Linear;
    ASSERT_EQ(score(), expected);
    // The field holds "12" and "0.1": the time becomes 13.5, the value 2.
    key(GLFW_KEY_ENTER);
    key(GLFW_KEY_TAB);
    for (int k = 0; k < 2; ++k) key(GLFW_KEY_BACKSPACE);
    for (const int c : {GLFW_KEY_1, GLFW_KEY_3, GLFW_KEY_PERIOD, GLFW_KEY_5}) key(c);
    key(GLFW_KEY_TAB);
    for (int k = 0; k < 3; ++k) key(GLFW_KEY_BACKSPACE);
    key(GLFW_KEY_2);
    key(GLFW_KEY_ENTER);
    keysOf(expected, ScoreList::A, 3)[4].key = {13.5f, 2.0f, Linear};
    EXPECT_EQ(score(), expected);
}

TEST_F(TrackViewKeysTest, TheValueFieldOpensSelectedTakesNumbersAndKeepsABadOneWithItsReason) {
    ASSERT_TRUE(open(30.0));
    selectLane(laneA3);
    click(markX(12.0), laneY(laneA3));
    ASSERT_EQ(editor->selectedKeys(), (std::vector<KeyRef>{{ScoreList::A, 3, 4}}));
    const auto type = [&](std::initializer_list<int> codes) {
        for (const int c : codes) key(c);
    };
    // The field opens holding "0.1", all of it selected: typing replaces it.
    key(GLFW_KEY_ENTER);
    ASSERT_TRUE(editor->valueFieldOpen());
    type({GLFW_KEY_0, GLFW_KEY_PERIOD, GLFW_KEY_7, GLFW_KEY_5});
    key(GLFW_KEY_ENTER);
    EXPECT_FALSE(editor->valueFieldOpen());
    Score expected = compiledScore();
    keysOf(expected, ScoreList::A, 3)[4].key.value = 0.75f;
    ASSERT_EQ(score(), expected);
    // End, then Home and Delete, edit at the cursor: "0.75" becomes "0.755", then ".755".
    key(GLFW_KEY_ENTER);
    key(GLFW_KEY_END);
    key(GLFW_KEY_5);
    key(GLFW_KEY_HOME);
    key(GLFW_KEY_DELETE);
    key(GLFW_KEY_ENTER);
    keysOf(expected, ScoreList::A, 3)[4].key.value = 0.755f;
    ASSERT_EQ(score(), expected);

    // Counts the pixels of the status row drawn in the error's red.
    const auto redInStatusRow = [&] {
        editor->present(editor->time());
        const ScreenBox row = editor->trackLayout().statusRow();
        const int x0 = static_cast<int>(row.x), width = static_cast<int>(row.w), height = static_cast<int>(row.h);
        // GL's rows run from the bottom: the row's bottom edge in window coordinates.
        const std::vector<unsigned char> pixels =
            readPresentedPixels(x0, kHeight - static_cast<int>(row.y) - height, width, height);
        int red = 0;
        for (size_t p = 0; p < pixels.size(); p += 4) {
            if (pixels[p] > 150 && pixels[p] > 2 * pixels[p + 1] && pixels[p] > 2 * pixels[p + 2]) ++red;
        }
        return red;
    };
    // A text that is not a number sets nothing: the field stays open with the reason,
    // drawn in red where the hint was.
    key(GLFW_KEY_ENTER);
    EXPECT_EQ(redInStatusRow(), 0);
    type({GLFW_KEY_0, GLFW_KEY_PERIOD, GLFW_KEY_6, GLFW_KEY_0, GLFW_KEY_PERIOD, GLFW_KEY_7, GLFW_KEY_5});
    key(GLFW_KEY_ENTER);
    EXPECT_TRUE(editor->valueFieldOpen());
    EXPECT_EQ(editor->valueFieldError(), "value '0.60.75' is not a number");
    EXPECT_EQ(score(), expected);
    EXPECT_GT(redInStatusRow(), 20);
    // Escape leaves the key as it was.
    key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(editor->valueFieldOpen());
    EXPECT_EQ(score(), expected);
}

TEST_F(TrackViewKeysTest, TheAlpha2LaneTakesNoKeys) {
    ASSERT_TRUE(open(30.0));
    // A key on the clipboard: A3's at 12.
    selectLane(laneA3);
    click(markX(12.0), laneY(laneA3));
    key(GLFW_KEY_C, GLFW_MOD_CONTROL);
    selectLane(alpha2Lane);
    key(GLFW_KEY_I);
    key(GLFW_KEY_J);
    key(GLFW_KEY_V, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    EXPECT_EQ(score(), compiledScore());
    // A click on the lane selects no key, and a drag from there moves none.
    press(markX(30.0), laneY(alpha2Lane));
    editor->onCursorPos(markX(31.0), laneY(alpha2Lane));
    releaseButton();
    EXPECT_TRUE(editor->selectedKeys().empty());
    key(GLFW_KEY_DELETE);
    EXPECT_EQ(score(), compiledScore());
    EXPECT_EQ(editor->selectedLane(), alpha2Lane);
}

}  // namespace
