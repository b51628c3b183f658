// The song's watch: what each save of the song file gives the editor. A good file gives
// music that is, to the last bit, the build's WAV file of that song decoded; a save while a
// render runs replaces that render; a file with errors gives them and no music, and the
// next good file is rendered from where it differs from the last good one; a change of the
// tempo map renders the song again; a missing file is no song until it appears.
#include "editor/music/songwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sounddecoder.h"
#include "score/tempomap.h"
#include "synth/songfile.h"
#include "synth/levels.h"
#include "synth/sequencer.h"
#include "synth/soundtrack.h"
#include "synth/wav.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string committedSongText() {
    std::ifstream in(synth::songFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The committed song with `from` replaced by `to` (which must be there).
std::string songWith(const std::string& from, const std::string& to) {
    std::string text = committedSongText();
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The bell's second phrase, 29 s to 35 s; its first note changed by songWith.
const std::string bellPhrase = "phrase bell 10:5 12:5 1/2 a5 . c6";

// An editor's safe save: a temporary file renamed over the original.
void saveByRename(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".part";
    std::ofstream(temporary, std::ios::binary) << bytes;
    fs::rename(temporary, path);
}

// The arrangement of song text `text` read against `tempo`.
synth::Arrangement arrangementOfText(const std::string& text, const std::vector<TempoChange>& tempo = {}) {
    const TempoMap map(tempo);
    const synth::SongParse parse = synth::parseSong(text, "song.txt", map);
    EXPECT_TRUE(parse.song);
    return parse.song ? synth::arrangementOf(*parse.song, map) : synth::Arrangement{};
}

// The build's WAV file of song text `text` (read against `tempo`), decoded by the sound
// layer as the editor decodes a soundtrack.
std::vector<float> buildsFileDecoded(const TempDir& tmp, const std::string& text,
                                     const std::vector<TempoChange>& tempo = {}) {
    const synth::Soundtrack track = synth::renderSoundtrack(arrangementOfText(text, tempo));
    const fs::path wav = tmp.path() / "build.wav";
    EXPECT_TRUE(synth::writeFile(wav.string(), synth::encodeWav(track.audio)));
    SoundResult decoded = decodeSoundFile(wav.string());
    EXPECT_TRUE(decoded.sound) << decoded.error;
    return decoded.sound ? decoded.sound->samples : std::vector<float>{};
}

class SongWatchTest : public ::testing::Test {
protected:
    fs::path song() const { return tmp.path() / "song.txt"; }

    // Every reading the watch gives until it renders no more (or 60 s have gone).
    std::vector<SongReading> readingsUntilSettled(SongWatch& watch, const std::vector<TempoChange>& tempo = {}) {
        std::vector<SongReading> readings;
        while (seconds() < 60.0) {
            if (std::optional<SongReading> reading = watch.poll(seconds(), tempo, SoundFormat{}))
                readings.push_back(std::move(*reading));
            if (!watch.rendering()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return readings;
    }
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }

    TempDir tmp;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TEST_F(SongWatchTest, ASaveDuringARenderReplacesItAndTheMusicIsTheBuildsFileOfTheLastSave) {
    tmp.write("song.txt", committedSongText());
    SongWatch watch(song().string());
    watch.readAgain();
    ASSERT_FALSE(watch.poll(seconds(), {}, SoundFormat{}));
    ASSERT_TRUE(watch.rendering()) << "the first render has started";
    // The first render is a whole one, most of a second at the least: the save comes
    // while it runs.
    const std::string changed = songWith(bellPhrase, "phrase bell 10:5 12:5 1/2 g5 . c6");
    saveByRename(song(), changed);
    const std::vector<SongReading> readings = readingsUntilSettled(watch);

    ASSERT_EQ(readings.size(), 1u) << "the render of the first file was replaced, and gave nothing";
    const SongReading& reading = readings[0];
    EXPECT_TRUE(reading.errors.empty());
    ASSERT_TRUE(reading.sound);
    EXPECT_EQ(reading.sound->rate, 44100);
    EXPECT_EQ(reading.sound->channels, 2);
    EXPECT_TRUE(reading.sound->samples == buildsFileDecoded(tmp, changed));
    EXPECT_EQ(reading.renderedFrom, timeline::showStart) << "the first render is a whole one";
}

TEST_F(SongWatchTest, ErrorsGiveNoMusicAndTheNextGoodSaveRendersFromWhereItDiffersFromTheLastGoodOne) {
    tmp.write("song.txt", committedSongText());
    SongWatch watch(song().string());
    watch.readAgain();
    std::vector<SongReading> readings = readingsUntilSettled(watch);
    ASSERT_EQ(readings.size(), 1u);
    ASSERT_TRUE(readings[0].sound);

    // A note name that is none, on the bell phrase's line.
    const std::string broken = songWith(bellPhrase, "phrase bell 10:5 12:5 1/2 h5 . c6");
    const std::string committed = committedSongText();
    const size_t line =
        static_cast<size_t>(std::count(committed.begin(), committed.begin() + committed.find(bellPhrase), '\n')) + 1;
    saveByRename(song(), broken);
    readings = readingsUntilSettled(watch);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_FALSE(readings[0].sound);
    EXPECT_TRUE(readings[0].notes.empty()) << "a broken song has no notes to show";
    EXPECT_FALSE(readings[0].levels) << "nor levels to replace the last good ones";
    ASSERT_FALSE(readings[0].errors.empty());
    const std::string where = song().string() + ":" + std::to_string(line) + ":27: error: ";
    EXPECT_EQ(readings[0].errors[0].rfind(where, 0), 0u) << readings[0].errors[0] << "\nexpected it to begin with " << where;

    // The good save after it differs from the last good song at the bell's first note, 29 s.
    const std::string good = songWith(bellPhrase, "phrase bell 10:5 12:5 1/2 e5 . c6");
    saveByRename(song(), good);
    readings = readingsUntilSettled(watch);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_TRUE(readings[0].errors.empty());
    ASSERT_TRUE(readings[0].sound);
    EXPECT_EQ(readings[0].changedAt, 29.0);
    EXPECT_GT(readings[0].renderedFrom, 28.0);
    EXPECT_LE(readings[0].renderedFrom, 29.0);
    EXPECT_TRUE(readings[0].sound->samples == buildsFileDecoded(tmp, good));
}

// The song's times are the tempo map's: a new tempo is a new song, though the file stays.
TEST_F(SongWatchTest, AnotherTempoMapRendersTheSongAgainAtItsTimes) {
    tmp.write("song.txt", committedSongText());
    SongWatch watch(song().string());
    watch.readAgain();
    ASSERT_EQ(readingsUntilSettled(watch).size(), 1u);
    // The same beats, the comments aside: nothing to render.
    TempoChange commented;
    commented.notes.before = {"# the default tempo"};
    ASSERT_FALSE(watch.poll(seconds(), {commented}, SoundFormat{}));
    EXPECT_FALSE(watch.rendering());

    // Bar 1 a second later: every note of the song a second later.
    TempoChange later;
    later.time = 1.0f;
    const std::vector<SongReading> readings = readingsUntilSettled(watch, {later});
    ASSERT_EQ(readings.size(), 1u);
    ASSERT_TRUE(readings[0].sound) << (readings[0].errors.empty() ? "" : readings[0].errors[0]);
    EXPECT_EQ(readings[0].changedAt, -3.0) << "the pre-roll's sweep moved";
    EXPECT_TRUE(readings[0].sound->samples == buildsFileDecoded(tmp, committedSongText(), {later}));
    // The notes the lanes show and the levels the shaders read move with the music.
    const synth::Arrangement moved = arrangementOfText(committedSongText(), {later});
    const std::vector<synth::NoteEvent> movedNotes = synth::sequence(moved).events;
    EXPECT_TRUE(readings[0].notes == movedNotes);
    EXPECT_FALSE(readings[0].notes == synth::sequence(arrangementOfText(committedSongText())).events);
    ASSERT_TRUE(readings[0].levels);
    EXPECT_TRUE(*readings[0].levels == synth::instrumentLevels(moved, movedNotes));
}

TEST_F(SongWatchTest, AMissingFileIsNoSongUntilItAppears) {
    SongWatch watch(song().string());
    watch.readAgain();
    std::vector<SongReading> readings = readingsUntilSettled(watch);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_FALSE(readings[0].found);
    EXPECT_FALSE(readings[0].sound);
    EXPECT_TRUE(readings[0].errors.empty());

    saveByRename(song(), committedSongText());
    // The watcher notices the file; rendering() is true from then until the render is done.
    while (!watch.rendering() && seconds() < 10.0) {
        ASSERT_FALSE(watch.poll(seconds(), {}, SoundFormat{}));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    readings = readingsUntilSettled(watch);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_TRUE(readings[0].found);
    EXPECT_TRUE(readings[0].sound);
}

}  // namespace
