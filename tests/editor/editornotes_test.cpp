// The song's notes in the editor, on llvmpipe: read from the song file with the score's
// tempo when the music is the song's render and moved by a change of the tempo, none with
// other music or with a tempo the song does not fit, and Ctrl snapping a dragged key and the
// playhead to the nearest note start (and not while the note lanes are hidden).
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

#include "logcapture.h"
#include "platform/datafolder.h"
#include "score/compiledscore.h"
#include "score/scorefile.h"
#include "synth/songfile.h"
#include "tempdir.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";
// The soundtrack the build renders from the song file.
constexpr const char* songRender = "data\\sound\\track.wav";
constexpr int laneA3 = 3;
constexpr int laneA5 = 5;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// `score` with one tempo change from `start` at `beatsPerMinute`, six beats a bar.
Score atTempo(Score score, float beatsPerMinute, float start = 0.0f) {
    TempoChange change;
    change.time = start;
    change.beatsPerMinute = beatsPerMinute;
    change.beatsPerBar = 6;
    score.tempo = {change};
    return score;
}

double firstLeadNote(const SongNotes& notes) {
    const std::optional<int> lead = notes.laneOf(synth::Lane::Lead);
    return lead ? notes.lanes()[static_cast<size_t>(*lead)].notes.front().time : -100.0;
}

class EditorNotesTest : public ::testing::Test {
protected:
    // Opens the editor with `music` on a copy of the committed score, paused at 30 s, with
    // the track view shown (and the time display with its strip); false when no window
    // could be had.
    bool open(const std::string& music) {
        files.write("score.txt", fileText("data/score.txt"));
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = 30.0;
        editor = std::make_unique<Editor>(options, "data\\shaders", music, 2.0, (files.path() / "score.txt").string());
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        key(GLFW_KEY_T);
        return editor->trackViewVisible();
    }
    void TearDown() override { editor.reset(); }

    void key(int code, int mods = 0) { editor->onKey(code, 0, GLFW_PRESS, mods); }
    double markX(double time) const { return editor->trackLayout().xAt(editor->trackSpan(), time); }
    double laneY(int lane) const {
        const ScreenBox box = editor->trackLayout().lane(lane);
        return box.y + box.h * 0.5;
    }
    // Drags the mark of the key at `from` on `lane` to window x `to`, with `mods` held.
    void drag(int lane, double from, double to, int mods) {
        editor->onCursorPos(markX(from), laneY(lane));
        editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, mods);
        editor->onCursorPos(to, laneY(lane));
        editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, mods);
    }
    const Score& score() const { return editor->document().score(); }

    TempDir files;
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorNotesTest, TheSongsRenderBringsItsNotesWhichATempoChangeMoves) {
    LogCapture log;
    ASSERT_TRUE(open(songRender));
    const SongNotesReading song = readSongNotes(synth::songFile, editor->musicGrid().tempo());
    ASSERT_TRUE(song.errors.empty());
    const SongNotes expected(song.events);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(editor->songNotes().lanes().size(), expected.lanes().size());
    for (size_t lane = 0; lane < expected.lanes().size(); ++lane) {
        EXPECT_EQ(editor->songNotes().lanes()[lane].instrument, expected.lanes()[lane].instrument);
        EXPECT_EQ(editor->songNotes().lanes()[lane].notes.size(), expected.lanes()[lane].notes.size());
    }
    // One note lane per instrument in the view, the keys' lanes below them.
    const TrackViewLayout layout = editor->trackLayout();
    EXPECT_EQ(layout.noteLaneCount, static_cast<int>(expected.lanes().size()));
    EXPECT_GE(layout.lane(0).y, layout.noteRows().y + layout.noteRows().h);

    // The bars a beat and a half later take every note with them.
    const double before = firstLeadNote(editor->songNotes());
    EXPECT_DOUBLE_EQ(before, TempoMap(score().tempo).barTime(3));
    editor->applyScore(atTempo(score(), 120.0f, 0.75f));
    editor->finishSeek();
    EXPECT_DOUBLE_EQ(firstLeadNote(editor->songNotes()), TempoMap(score().tempo).barTime(3));
    EXPECT_DOUBLE_EQ(firstLeadNote(editor->songNotes()), before + 0.75);

    // At 60 beats a minute the song runs past the show's end: no notes, and the log says why.
    log.clear();
    editor->applyScore(atTempo(score(), 60.0f));
    editor->finishSeek();
    EXPECT_TRUE(editor->songNotes().empty());
    EXPECT_EQ(editor->trackLayout().noteLaneCount, 0);
    const std::vector<std::string> warnings = log.messagesAt(LogLevel::Warning);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const std::string& m) { return m.find("notes are not shown") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& m) {
        return m.rfind(std::string(synth::songFile) + ":", 0) == 0;
    })) << "the song's error at its line";

    // Undone, the notes are back where the tempo before puts them.
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    editor->finishSeek();
    EXPECT_DOUBLE_EQ(firstLeadNote(editor->songNotes()), TempoMap(score().tempo).barTime(3));
}

TEST_F(EditorNotesTest, OtherMusicThanTheSongsRenderHasNoNotes) {
    ASSERT_TRUE(open(noMusic));
    EXPECT_TRUE(editor->songNotes().empty());
    EXPECT_EQ(editor->trackLayout().noteLaneCount, 0);
}

TEST_F(EditorNotesTest, CtrlSnapsADraggedKeyAndThePlayheadToTheNearestNoteStart) {
    ASSERT_TRUE(open(noMusic));
    // Starts off the edit grid (eighths of a beat, 0.125 s): 12.43 on the lead, 30.07 on
    // the kick.
    editor->setSongNotes({{synth::Lane::Lead, 12.43, 0.2, 72, 0.8f}, {synth::Lane::Kick, 30.07, 0.0, 0, 1.0f}});
    ASSERT_EQ(editor->trackLayout().noteLaneCount, 2);
    // A3's key at 12 s, dragged on its lane (A5 selected, so only in time) to two pixels
    // past the lead's note: with Ctrl it lands on the note's start.
    while (editor->selectedLane() < laneA5) key(GLFW_KEY_DOWN);
    const Score before = score();
    drag(laneA3, 12.0, markX(12.43) + 2.0, GLFW_MOD_CONTROL);
    EXPECT_EQ(score().channelsA[3].keys[4].key.time, 12.43f);
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    ASSERT_EQ(score(), before);
    // Without Ctrl it lands on the grid.
    drag(laneA3, 12.0, markX(12.43) + 2.0, 0);
    const float onGrid = score().channelsA[3].keys[4].key.time;
    EXPECT_EQ(onGrid, static_cast<float>(editor->musicGrid().snap(
                          editor->trackLayout().timeAt(editor->trackSpan(), markX(12.43) + 2.0))));
    EXPECT_NE(onGrid, 12.43f);
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);

    // A Ctrl press on the strip a pixel past the kick takes the playhead onto it.
    const TimelineStrip strip = TimelineStrip::inWindow(kWidth, kHeight, -3.0, 80.0);
    editor->onCursorPos(strip.xAt(30.07) + 1.0, strip.y + strip.h / 2);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_CONTROL);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, GLFW_MOD_CONTROL);
    editor->finishSeek();
    EXPECT_DOUBLE_EQ(editor->time(), 30.07);

    // Shift+W hides the note lanes, and Ctrl no longer snaps to them: the grid again.
    key(GLFW_KEY_W, GLFW_MOD_SHIFT);
    ASSERT_FALSE(editor->noteLanesVisible());
    EXPECT_EQ(editor->trackLayout().noteLaneCount, 0);
    drag(laneA3, 12.0, markX(12.43) + 2.0, GLFW_MOD_CONTROL);
    EXPECT_EQ(score().channelsA[3].keys[4].key.time, onGrid);
    key(GLFW_KEY_W, GLFW_MOD_SHIFT);
    EXPECT_TRUE(editor->noteLanesVisible());
}

}  // namespace
