/*
 * Checks that an arrangement turns into the right timed notes and that faulty arrangements come
 * back with problems. The hand-built cases fill a TestSong and call run(), then look at one lane
 * through on() or search the reported problems. Two larger tests read the committed song from
 * disk: one holds its notes against the tempo grid, the other compares its notes under two tempo
 * maps. The hand-built songs set no tempo, and their expected times count a sixteenth as 0.125 s.
 * The parsing of note names is tested apart from sequencing, from a table of spellings.
 */
#include "synth/sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "timeline/timeline.h"
#include "synth/songfile.h"
#include "score/tempomap.h"

using namespace synth;

namespace {

// The two chords of the test songs, by their index.
constexpr std::size_t chordA = 0;
constexpr std::size_t chordB = 1;

// A small song to sequence: everything empty, one mix row per lane (unity, full gate).
struct TestSong {
    // A section has no end of its own and plays until the next one starts. Tests therefore close
    // the section they look at with another whose pattern is empty.
    std::vector<Section> sections;
    // Name, root, then the four chord tones. Symbols such as r and f build on the root (33 or 35),
    // while C and the arpeggio digits use the tones.
    std::vector<Chord> chords{{"A", 33, {57, 60, 64, 67}}, {"B", 35, {59, 62, 66, 69}}};
    // Chord A is in force from three seconds before time 0, so a pattern starting at 0 already has
    // a chord to play.
    std::vector<ChordChange> harmony{{-3.0, chordA}};
    std::vector<Phrase> phrases;
    std::vector<Hit> hits;
    std::vector<LaneMix> mix;

    TestSong() {
        // The rows go in lane order because the sequencer reports a row out of its place, and
        // tests reach a lane's row with index(lane).
        for (std::size_t l = 0; l < laneCount; ++l) {
            // The last two values are gate 1 and transpose 0, so lengths and pitches come out just
            // as the pattern and chord give them.
            mix.push_back({static_cast<Lane>(l), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0});
        }
    }

    // A section from `start` playing `pattern` on the pattern lane `lane` only.
    void section(double start, Lane lane, const std::string& pattern) {
        // Appended without sorting, so the mistake cases can build sections out of order. Lanes
        // other than the given one keep an empty pattern and stay silent.
        Section s{start, "test", {}};
        s.patterns[index(lane)] = pattern;
        sections.push_back(s);
    }

    // Fills a fresh Arrangement from the lists as they stand now, so whatever a test changed
    // beforehand takes effect. The arrangement's tempo is left at its default.
    Sequence run() const {
        Arrangement song;
        song.sections = sections;
        song.chords = chords;
        song.harmony = harmony;
        song.phrases = phrases;
        song.hits = hits;
        song.mix = mix;
        return sequence(song);
    }
};

// Keeps the order of sequence.events. Callers compare by position, including the notes of a chord,
// which share one start time.
std::vector<NoteEvent> on(const Sequence& sequence, Lane lane) {
    std::vector<NoteEvent> events;
    for (const NoteEvent& e : sequence.events) {
        if (e.lane == lane) events.push_back(e);
    }
    return events;
}

}  // namespace

// The path to the score is relative, so the test has to run from the directory that contains data.
// Load errors and sequencing problems are each added as a failure, which shows the whole list in
// one run.
TEST(Sequencer, TheSoundtrackIsSpelledRightAndEveryNoteFallsOnTheGrid) {
    const SongLoad song = loadSong(songFile, "data/score.txt");
    for (const std::string& error : song.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(song.arrangement);
    // The qualifier is needed: the variable being declared is already in scope here and hides the
    // function of the same name.
    const Sequence sequence = synth::sequence(*song.arrangement);
    for (const std::string& problem : sequence.problems) ADD_FAILURE() << problem;
    // Guards the loop below, which would pass without checking anything if the sequence were
    // empty.
    ASSERT_GT(sequence.events.size(), 1000u);
    // The committed score's map has one tempo from show time 0: a sixteenth of its beat is
    // a whole number of steps from there.
    const TempoMap tempo(song.arrangement->tempo);
    ASSERT_EQ(tempo.changes().size(), 1u);
    ASSERT_EQ(tempo.changes()[0].time, 0.0f);
    for (const NoteEvent& e : sequence.events) {
        SCOPED_TRACE(std::string(laneName(e.lane)) + " at " + std::to_string(e.time));
        // Steps count from show time 0, so a note before it gives a negative whole number. With
        // 0.5 s beats, a note at 0.375 s is 0.375 / 0.125 = 3 steps.
        const double steps = e.time / (tempo.beatSecondsAt(e.time) / 4.0);
        EXPECT_NEAR(steps, std::round(steps), 1e-9);
        // Starts lie in a half-open range: a note may begin at showStart but not at showEnd. The
        // end of a note is not checked here.
        EXPECT_GE(e.time, timeline::showStart);
        EXPECT_LT(e.time, timeline::showEnd);
        EXPECT_GT(e.velocity, 0.0f);
        EXPECT_LE(e.velocity, 1.0f);
        // Length and pitch are checked for pitched lanes alone; the limits on time and velocity
        // above hold for drums too.
        if (!isDrumLane(e.lane)) {
            EXPECT_GT(e.length, 0.0);
            EXPECT_GE(e.pitch, 24);
            EXPECT_LE(e.pitch, 100);
        }
    }
}

namespace {

// Reads the bytes unchanged, as binary mode does no newline conversion. A file that cannot be
// opened gives an empty string, not a failure at this point.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The committed song under a score that goes to 128 beats a minute from bar 3 (show time 6):
// every note the committed score places on the q-th sixteenth from show time 0 (where both
// maps count from) sounds on the q-th sixteenth of the other map, with the same pitch and
// velocity, and a pitched note holds for the same sixteenths.
TEST(Sequencer, EveryNoteFollowsTheScoresTempoMap) {
    const std::string text = fileText(songFile);
    const TempoMap committed({{0.0f, 120.0f, 6, {}}});
    const TempoMap faster({{0.0f, 120.0f, 6, {}}, {6.0f, 128.0f, 6, {}}});
    // The tempo map takes part in parsing as well as in arrangementOf, so the text is parsed once
    // per map and each song goes on with the map it was parsed with.
    const SongParse before = parseSong(text, "song.txt", committed);
    const SongParse after = parseSong(text, "song.txt", faster);
    ASSERT_TRUE(before.song && after.song);
    // Kept in a variable because the loop reads each lane's gate from its mix.
    const Arrangement original = arrangementOf(*before.song, committed);
    const Sequence was = sequence(original);
    const Sequence is = sequence(arrangementOf(*after.song, faster));
    EXPECT_TRUE(is.problems.empty());
    // Sixteenth q of the committed map, on the faster one: 48 sixteenths to its change.
    const auto moved = [](double time) {
        // Rounding recovers the whole sixteenth from a time in seconds. For 7.0 s, q is 56, which
        // is 8 past the change, and 8 sixteenths of 0.1171875 s give 6.9375 s.
        const double q = std::round(time / 0.125);
        return q < 48.0 ? q * 0.125 : 6.0 + (q - 48.0) * (60.0 / 128.0 / 4.0);
    };
    // The loop uses one index for both lists, so a difference in size has to stop the test here.
    ASSERT_EQ(is.events.size(), was.events.size());
    std::size_t afterChange = 0;
    for (std::size_t i = 0; i < was.events.size(); ++i) {
        const NoteEvent& a = was.events[i];
        const NoteEvent& b = is.events[i];
        SCOPED_TRACE(std::string(laneName(a.lane)) + " at " + std::to_string(a.time));
        ASSERT_EQ(b.lane, a.lane);
        EXPECT_NEAR(b.time, moved(a.time), 1e-9);
        EXPECT_EQ(b.pitch, a.pitch);
        EXPECT_EQ(b.velocity, a.velocity);
        if (!isDrumLane(a.lane)) {
            // Dividing by the gate gives back the ungated end, which falls on the grid and can be
            // moved; the gate is then applied again. With gate 0.5, a 0.25 s note at 7.0 s ends
            // ungated at 7.5 s. That moves to 7.40625 s, and 0.5 * (7.40625 - 6.9375) is 0.234375
            // s.
            const double gate = original.mix[index(a.lane)].gate;
            EXPECT_NEAR(b.length, gate * (moved(a.time + a.length / gate) - moved(a.time)), 1e-9);
        }
        // Adds one for each note later than the change. Up to 6 s both maps agree, so the test
        // says little unless many notes lie beyond it.
        afterChange += a.time > 6.0;
    }
    EXPECT_GT(afterChange, 1000u);
}

// The pattern has 8 steps and lasts 1 s, while the section lasts 1.75 s or 14 steps. The second
// pass is cut after its sixth step, which drops just rests, so both passes sound three kicks. X, x
// and o stand for velocities 1.0, 0.7 and 0.4.
TEST(Sequencer, DrumPatternsLoopOverTheSectionWithTheirVelocities) {
    TestSong song;
    song.section(0.0, Lane::Kick, "X.x.o...");
    song.section(1.75, Lane::Kick, "");
    const std::vector<NoteEvent> kicks = on(song.run(), Lane::Kick);
    ASSERT_EQ(kicks.size(), 6u);
    const double times[] = {0.0, 0.25, 0.5, 1.0, 1.25, 1.5};
    const float velocities[] = {1.0f, 0.7f, 0.4f, 1.0f, 0.7f, 0.4f};
    for (std::size_t i = 0; i < kicks.size(); ++i) {
        EXPECT_DOUBLE_EQ(kicks[i].time, times[i]) << i;
        EXPECT_FLOAT_EQ(kicks[i].velocity, velocities[i]) << i;
    }
}

// The lists notes and pitches run in parallel, one entry per expected event. The test takes its
// count from pitches, so notes must be at least as long.
struct PitchedCase {
    const char* name;
    Lane lane;
    const char* pattern;
    std::vector<std::pair<double, double>> notes;  // start, length
    std::vector<int> pitches;
};

// Shown in test names and messages.
void PrintTo(const PitchedCase& c, std::ostream* os) { *os << c.name; }

class SequencerPitched : public ::testing::TestWithParam<PitchedCase> {};

// The chord change in the middle of the section shows that symbols are resolved against the chord
// in force at each step, not once per section.
TEST_P(SequencerPitched, PlaysTheChordToneTheSymbolNames) {
    // Chord A until 0.5, then B; the section runs from 0 to 1.
    TestSong song;
    song.harmony.push_back({0.5, chordB});
    song.section(0.0, GetParam().lane, GetParam().pattern);
    song.section(1.0, GetParam().lane, "");
    const Sequence sequence = song.run();
    EXPECT_TRUE(sequence.problems.empty());
    const std::vector<NoteEvent> notes = on(sequence, GetParam().lane);
    // Must stop the test on a mismatch, since the loop indexes the parameter's lists by the number
    // of notes found.
    ASSERT_EQ(notes.size(), GetParam().pitches.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto [start, length] = GetParam().notes[i];
        EXPECT_DOUBLE_EQ(notes[i].time, start) << i;
        EXPECT_DOUBLE_EQ(notes[i].length, length) << i;
        EXPECT_EQ(notes[i].pitch, GetParam().pitches[i]) << i;
    }
}

// Four steps last 0.5 s, so rRfF plays once on each chord: root 33 gives 33, 33 + 12, 33 + 7 and
// 33 + 19, and root 35 the same intervals. Arpeggio digits climb the four tones and go on an
// octave higher: 3 is 67, 4 is 57 + 12 = 69 and 7 is 67 + 12 = 79. That pattern has eight steps,
// so its rests fill the half under chord B.
INSTANTIATE_TEST_SUITE_P(
    Symbols, SequencerPitched,
    ::testing::Values(
        PitchedCase{"RootsOctavesAndFifths",
                    Lane::Bass,
                    "rRfF",
                    {{0, 0.125},
                     {0.125, 0.125},
                     {0.25, 0.125},
                     {0.375, 0.125},
                     {0.5, 0.125},
                     {0.625, 0.125},
                     {0.75, 0.125},
                     {0.875, 0.125}},
                    {33, 45, 40, 52, 35, 47, 42, 54}},
        PitchedCase{
            "AHeldNoteIsStruckAgainWhenTheChordChanges", Lane::Sub, "r=======", {{0, 0.5}, {0.5, 0.5}}, {33, 35}},
        PitchedCase{"ARestEndsTheNote", Lane::Sub, "r=..", {{0, 0.25}, {0.5, 0.25}}, {33, 35}},
        PitchedCase{"TheWholeChord",
                    Lane::Pad,
                    "C===",
                    {{0, 0.5}, {0, 0.5}, {0, 0.5}, {0, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}},
                    {57, 60, 64, 67, 59, 62, 66, 69}},
        PitchedCase{"ArpeggioStepsClimbTheLadder",
                    Lane::Arp,
                    "0347....",
                    {{0, 0.125}, {0.125, 0.125}, {0.25, 0.125}, {0.375, 0.125}},
                    {57, 67, 69, 79}}),
    [](const ::testing::TestParamInfo<PitchedCase>& info) { return std::string(info.param.name); });

// The note is held for four steps, 0.5 s, and gate 0.5 halves that to 0.25 s. Transpose adds 12
// semitones to root 33, giving 45.
TEST(Sequencer, GateAndTransposeOfTheLaneApply) {
    TestSong song;
    song.mix[index(Lane::Bass)].gate = 0.5f;
    song.mix[index(Lane::Bass)].transpose = 12;
    song.section(0.0, Lane::Bass, "r===");
    song.section(0.5, Lane::Bass, "");
    const std::vector<NoteEvent> notes = on(song.run(), Lane::Bass);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].length, 0.25);
    EXPECT_EQ(notes[0].pitch, 45);
}

// The pattern of holds runs twice between 0.5 and 1.5 s and strikes nothing, so the four notes of
// the chord last from 0 to 1.5 s.
TEST(Sequencer, APatternStartingWithAHoldCarriesTheNoteIntoTheNextSection) {
    TestSong tied;
    tied.section(0.0, Lane::Pad, "C===");
    tied.section(0.5, Lane::Pad, "====");
    tied.section(1.5, Lane::Pad, "");
    const std::vector<NoteEvent> held = on(tied.run(), Lane::Pad);
    ASSERT_EQ(held.size(), 4u);
    EXPECT_DOUBLE_EQ(held[0].length, 1.5);

    // The counterpart: the chord is the same, but a second C strikes it again, giving two sets of
    // four notes.
    TestSong struck;
    struck.section(0.0, Lane::Pad, "C===");
    struck.section(0.5, Lane::Pad, "C===");
    struck.section(1.0, Lane::Pad, "");
    EXPECT_EQ(on(struck.run(), Lane::Pad).size(), 8u);
}

// Six tokens of 0.25 s fill the phrase. A dot extends the note before it, so a4 lasts two steps;
// the dash is a rest at 0.5 s, and C5 with two dots lasts from 0.75 to 1.5 s. The capital letter
// is the accent: velocity 1.0 in place of 0.8, with no effect on pitch.
TEST(Sequencer, PhrasesPlayNamedNotesHoldsRestsAndAccents) {
    TestSong song;
    song.phrases.push_back({Lane::Lead, 0.0, 1.5, 0.25, "a4 . - C5 . ."});
    const Sequence sequence = song.run();
    EXPECT_TRUE(sequence.problems.empty());
    const std::vector<NoteEvent> notes = on(sequence, Lane::Lead);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_DOUBLE_EQ(notes[0].time, 0.0);
    EXPECT_DOUBLE_EQ(notes[0].length, 0.5);
    EXPECT_EQ(notes[0].pitch, 69);
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.8f);
    EXPECT_DOUBLE_EQ(notes[1].time, 0.75);
    EXPECT_DOUBLE_EQ(notes[1].length, 0.75);
    EXPECT_EQ(notes[1].pitch, 72);
    EXPECT_FLOAT_EQ(notes[1].velocity, 1.0f);
}

// A hit carries its own length in seconds, which has to reach the event unchanged, as does its
// velocity.
TEST(Sequencer, HitsKeepTheirVelocityAndLength) {
    TestSong song;
    song.hits.push_back({2.0, Lane::Sweep, 0.6f, 4.0});
    const std::vector<NoteEvent> sweeps = on(song.run(), Lane::Sweep);
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_DOUBLE_EQ(sweeps[0].time, 2.0);
    EXPECT_DOUBLE_EQ(sweeps[0].length, 4.0);
    EXPECT_FLOAT_EQ(sweeps[0].velocity, 0.6f);
}

struct NoteNameCase {
    const char* text;
    int pitch;
};

// Shown in test names and messages.
void PrintTo(const NoteNameCase& c, std::ostream* os) { *os << c.text; }

class NoteNames : public ::testing::TestWithParam<NoteNameCase> {};

TEST_P(NoteNames, ParseToMidiNumbers) { EXPECT_EQ(parseNoteName(GetParam().text), GetParam().pitch); }

// Octave n starts at 12 * (n + 1), so c4 is 60, f#5 is 72 + 6 = 78 and bb3 is 48 + 10 = 58. An
// unknown letter, a missing octave, a second octave digit, trailing text or an empty name gives
// -1.
INSTANTIATE_TEST_SUITE_P(Spellings, NoteNames,
                         ::testing::Values(NoteNameCase{"c4", 60}, NoteNameCase{"a4", 69}, NoteNameCase{"A4", 69},
                                           NoteNameCase{"f#5", 78}, NoteNameCase{"bb3", 58}, NoteNameCase{"g#5", 80},
                                           NoteNameCase{"c0", 12}, NoteNameCase{"h4", -1}, NoteNameCase{"c", -1},
                                           NoteNameCase{"c#", -1}, NoteNameCase{"c10", -1}, NoteNameCase{"c4x", -1},
                                           NoteNameCase{"", -1}));

struct MistakeCase {
    const char* name;
    // Spoils an otherwise valid TestSong. A plain function pointer is enough because the lambdas
    // in the table capture nothing.
    void (*make)(TestSong&);
    const char* mentions;  // a word the problem report contains
};

// Shown in test names and messages.
void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

class SequencerMistakes : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(SequencerMistakes, AreReported) {
    TestSong song;
    GetParam().make(song);
    const Sequence sequence = song.run();
    // Has to stop the test when there are no problems, because the message below calls front().
    ASSERT_FALSE(sequence.problems.empty());
    bool mentioned = false;
    for (const std::string& problem : sequence.problems) {
        // One mistake may lead to several reports, so the expected word may be in any of them.
        mentioned = mentioned || problem.find(GetParam().mentions) != std::string::npos;
    }
    EXPECT_TRUE(mentioned) << sequence.problems.front();
}

// Each case makes one change to a song that is valid without it. A beat is four steps, so x.x is
// not whole beats, and a section at 0.1 s starts 0.8 of a sixteenth after 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SequencerMistakes,
    ::testing::Values(MistakeCase{"UnknownDrumCharacter", [](TestSong& s) { s.section(0, Lane::Kick, "X.y."); }, "'y'"},
                      MistakeCase{"PitchSymbolOnADrum", [](TestSong& s) { s.section(0, Lane::Kick, "X.r."); }, "'r'"},
                      MistakeCase{"PatternOfPartBeats", [](TestSong& s) { s.section(0, Lane::Hat, "x.x"); }, "whole beats"},
                      MistakeCase{"HoldWithoutANote", [](TestSong& s) { s.section(0, Lane::Bass, "..=."); },
                                  "holds no note"},
                      MistakeCase{"SectionsOutOfOrder",
                                  [](TestSong& s) {
                                      s.section(2, Lane::Kick, "X...");
                                      s.section(1, Lane::Kick, "X...");
                                  },
                                  "out of order"},
                      MistakeCase{"SectionOffTheGrid", [](TestSong& s) { s.section(0.1, Lane::Kick, "X..."); }, "grid"},
                      MistakeCase{"BadPhraseToken",
                                  [](TestSong& s) {
                                      s.phrases.push_back({Lane::Lead, 0, 1, 0.25, "a4 x4"});
                                  },
                                  "'x4'"},
                      MistakeCase{"PhraseOnADrumLane",
                                  [](TestSong& s) {
                                      s.phrases.push_back({Lane::Kick, 0, 1, 0.25, "a4"});
                                  },
                                  "drum lane"},
                      MistakeCase{"HitOnAPitchedLane",
                                  [](TestSong& s) {
                                      // The length is left out and takes its default; the lane is
                                      // what is wrong here.
                                      s.hits.push_back({1.0, Lane::Bass, 1.0f});
                                  },
                                  "pitched lane"},
                      MistakeCase{"HitAfterTheSong",
                                  [](TestSong& s) {
                                      s.hits.push_back({81.0, Lane::Crash, 1.0f});
                                  },
                                  "outside"},
                      MistakeCase{"MixRowsOutOfOrder", [](TestSong& s) { std::swap(s.mix[0], s.mix[1]); }, "mix row"},
                      MistakeCase{"ChordsOutOfOrder",
                                  [](TestSong& s) {
                                      // The song already has a chord change at -3.0, so one at
                                      // -4.0 added after it runs backwards.
                                      s.harmony.push_back({-4.0, chordB});
                                  },
                                  "chord change"},
                      MistakeCase{"ChordChangeToNoChord",
                                  [](TestSong& s) {
                                      // The test song has chords 0 and 1, so index 2 is one past
                                      // the last.
                                      s.harmony.push_back({1.0, 2});
                                  },
                                  "no chord"}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });
