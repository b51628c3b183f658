// The song's notes as the editor holds them: grouped by instrument, the note start nearest a
// time, and read from the song file against a tempo map (the committed song as the build
// reads it, moved by another tempo, and songs that do not read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/music/songnotes.h"
#include "platform/datafolder.h"
#include "platform/paths.h"
#include "score/scorefile.h"
#include "synth/songfile.h"
#include "tempdir.h"

namespace {

using synth::Lane;
using synth::NoteEvent;

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One change from `start` at `beatsPerMinute`, six beats a bar, as the committed score has
// from 0 at 120.
TempoMap tempoAt(float beatsPerMinute, float start = 0.0f) {
    TempoChange change;
    change.time = start;
    change.beatsPerMinute = beatsPerMinute;
    change.beatsPerBar = 6;
    return TempoMap({change});
}

void expectSame(const std::vector<NoteEvent>& a, const std::vector<NoteEvent>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a[k].lane, b[k].lane);
        EXPECT_EQ(a[k].time, b[k].time);
        EXPECT_EQ(a[k].length, b[k].length);
        EXPECT_EQ(a[k].pitch, b[k].pitch);
        EXPECT_EQ(a[k].velocity, b[k].velocity);
    }
}

TEST(SongNotes, OneLanePerInstrumentWithNotesInLaneOrderEachByTimeWithItsPitchRange) {
    const SongNotes notes({{Lane::Lead, 2.0, 0.5, 70, 0.8f},
                           {Lane::Kick, 1.0, 0.0, 0, 1.0f},
                           {Lane::Lead, 1.5, 0.25, 60, 0.5f},
                           {Lane::Bass, 3.0, 0.5, 40, 0.7f},
                           {Lane::Kick, 0.5, 0.0, 0, 0.6f},
                           {Lane::Lead, 2.5, 0.25, 65, 0.5f}});
    ASSERT_EQ(notes.lanes().size(), 3u);
    const NoteLane& kick = notes.lanes()[0];
    EXPECT_EQ(kick.instrument, Lane::Kick);
    EXPECT_TRUE(kick.drums);
    ASSERT_EQ(kick.notes.size(), 2u);
    EXPECT_EQ(kick.notes[0].time, 0.5);
    EXPECT_EQ(kick.notes[1].time, 1.0);
    EXPECT_EQ(notes.lanes()[1].instrument, Lane::Bass);
    EXPECT_FALSE(notes.lanes()[1].drums);
    const NoteLane& lead = notes.lanes()[2];
    EXPECT_EQ(lead.instrument, Lane::Lead);
    EXPECT_EQ(lead.lowestPitch, 60);
    EXPECT_EQ(lead.highestPitch, 70);
    ASSERT_EQ(lead.notes.size(), 3u);
    EXPECT_EQ(lead.notes[0].pitch, 60);
    EXPECT_EQ(lead.notes[2].pitch, 65);
    EXPECT_EQ(notes.laneOf(Lane::Lead), 2);
    EXPECT_EQ(notes.laneOf(Lane::Pad), std::nullopt);
    EXPECT_TRUE(SongNotes().empty());
}

TEST(SongNotes, TheNearestNoteStartWithinReachTheEarlierOfTwoAsNear) {
    // Starts at 1, 2 (on two lanes) and 3.
    const SongNotes notes({{Lane::Kick, 2.0, 0.0, 0, 1.0f},
                           {Lane::Lead, 1.0, 0.5, 70, 0.8f},
                           {Lane::Lead, 2.0, 0.5, 72, 0.8f},
                           {Lane::Bass, 3.0, 0.5, 40, 0.7f}});
    struct Case {
        double time;
        double within;
        std::optional<double> start;
    };
    const std::vector<Case> cases = {
        {1.4, 0.5, 1.0}, {1.6, 0.5, 2.0}, {1.5, 0.5, 1.0}, {2.6, 0.3, std::nullopt}, {0.0, 0.9, std::nullopt},
        {0.0, 1.0, 1.0}, {5.0, 2.0, 3.0}, {2.0, 0.0, 2.0}, {3.2, 0.1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notes.nearestStart(c.time, c.within), c.start) << c.time << " within " << c.within;
    EXPECT_EQ(SongNotes().nearestStart(1.0, 10.0), std::nullopt);
}

// The editor reads the committed song as the build does (synth::loadSong with the score file).
TEST(ReadSongNotes, TheCommittedSongAtTheScoresTempoIsWhatTheBuildPlays) {
    const ScoreParse score = readScoreFile(nativePath(::scoreFile));
    ASSERT_TRUE(score.score.has_value());
    const SongNotesReading reading = readSongNotes(synth::songFile, tempoMapOf(*score.score));
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front();
    const synth::SongLoad load = synth::loadSong(synth::songFile, nativePath(::scoreFile));
    ASSERT_TRUE(load.arrangement.has_value());
    const synth::Sequence built = synth::sequence(*load.arrangement);
    ASSERT_FALSE(built.events.empty());
    expectSame(reading.events, built.events);
}

// Every note keeps its place in bars and beats: with the first bar a beat and a half later,
// every note is that much later and as long. (The synthesizer's patterns keep to a grid of
// sixteenths of the show's own beat, so the map keeps its tempo here.)
TEST(ReadSongNotes, AnotherTempoMapMovesEveryNoteWithItsBar) {
    const SongNotesReading from0 = readSongNotes(synth::songFile, tempoAt(120.0f));
    const SongNotesReading later = readSongNotes(synth::songFile, tempoAt(120.0f, 0.75f));
    ASSERT_TRUE(from0.errors.empty()) << from0.errors.front();
    ASSERT_TRUE(later.errors.empty()) << later.errors.front();
    ASSERT_EQ(from0.events.size(), later.events.size());
    for (size_t k = 0; k < from0.events.size(); ++k) {
        const NoteEvent& a = from0.events[k];
        const NoteEvent& b = later.events[k];
        EXPECT_EQ(a.lane, b.lane);
        EXPECT_EQ(a.pitch, b.pitch);
        EXPECT_NEAR(b.time, a.time + 0.75, 1e-9) << k;
        EXPECT_NEAR(b.length, a.length, 1e-9) << k;
    }
    // The lead's first phrase starts on bar 3's downbeat.
    const SongNotes notes(later.events);
    const std::optional<int> lead = notes.laneOf(Lane::Lead);
    ASSERT_TRUE(lead.has_value());
    EXPECT_NEAR(notes.lanes()[static_cast<size_t>(*lead)].notes.front().time, tempoAt(120.0f, 0.75f).barTime(3), 1e-9);
}

TEST(ReadSongNotes, ASongThatDoesNotReadGivesItsErrorsAndNoNotes) {
    const TempDir dir;
    const std::string committed = fileText(synth::songFile);
    const std::string phrase = "phrase lead 3:1 ";
    ASSERT_NE(committed.find(phrase), std::string::npos);
    std::string broken = committed;
    broken.replace(broken.find(phrase), phrase.size(), "phrase lead 3:9 ");
    const std::string brokenLine = std::to_string(
        std::count(committed.begin(), committed.begin() + static_cast<long>(committed.find(phrase)), '\n') + 1);
    dir.write("song.txt", broken);
    const std::string brokenPath = (dir.path() / "song.txt").string();
    const std::string missingPath = (dir.path() / "none.txt").string();

    struct Case {
        const char* what;
        std::string path;
        TempoMap tempo;
        std::string errorStart;
    };
    const std::vector<Case> cases = {
        {"a missing file", missingPath, tempoAt(120.0f), missingPath + ": error: cannot read"},
        {"a beat the bar does not have", brokenPath, tempoAt(120.0f), brokenPath + ":" + brokenLine + ":"},
        // At 60 beats a minute the song's last bars lie beyond the show's end.
        {"a tempo that takes the song past the show", synth::songFile, tempoAt(60.0f),
         std::string(synth::songFile) + ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SongNotesReading reading = readSongNotes(c.path, c.tempo);
        EXPECT_TRUE(reading.events.empty());
        ASSERT_FALSE(reading.errors.empty());
        EXPECT_EQ(reading.errors.front().rfind(c.errorStart, 0), 0u) << reading.errors.front();
    }
}

}  // namespace
