#pragma once
// The song file: the whole arrangement as plain text (data/sound/song.txt), read against the
// score's tempo map. GL-free.
//
//     # Comments start with a word that begins with '#', on a line of their own or after an
//     # item ('#' within a word is a sharp: g#5).
//     chord Am7 33 57 60 64 67                  name, bass root, four voicing tones (MIDI)
//     harmony 0:1 Am7                           the chord from a time on
//     pattern four X...X...X...X...X...X...     one character per sixteenth (arrangement.h)
//     section 1:1 "intro" - - - - - - - tie - - arpSparse
//     phrase lead 3:1 4:1 1/2 G5 . . d6 . . c6 . . g5 . .
//     hit 0:1 sweep 0.3 6                       time, lane, velocity, [rise in beats]
//     mix kick -5 0 0 0 0 1 0                   dB, pan, reverb, delay, duck, gate, transpose
//     curve pad.gain                            lane.gain, lane.brightness, master or dip
//       0:1 0.3 linear                          time, value, linear|smooth|hold
//
// Times are musical positions, `<bar>:<beat>` with an optional fraction of the beat
// `+<n>/<d>` (10:4, 3:2+1/2), and become show seconds through the score file's tempo map:
// the song states no tempo of its own. Bars are counted as the map counts them (bar 1
// starts at its first change; 0, -1, ... before it). Lengths (a phrase's step, a sweep's
// rise) are beats, `<n>` or `<n>/<d>`. A fraction is in lowest terms, 0 < n < d for a
// time's. With beats of a power of two seconds and fractions with power-of-two
// denominators every time converts exactly.
//
// A section names one pattern (or `-`, rest) for each pattern lane, in lane order; a
// phrase's notes run to the end of its line. Lanes are written as laneName() gives them.
// Chords, patterns and curves are each defined once; names are words. Harmony, sections
// and the points of a curve are in time order; the mix has one row per lane, in lane order.
// Numbers are decimal as std::from_chars reads them: velocities and the mix are 32-bit
// floats, curve values doubles; they are finite.
//
// The printer writes one canonical form, in this order: chords, harmony, patterns,
// sections, phrases, hits, mix, curves, with a blank line between kinds; the columns of
// patterns, sections and the mix aligned; every number in its shortest form that reads back
// to the same value; comments where they were read (before their item or at the end of its
// line). Reading a printed file and printing it again gives the same bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score/score.h"
#include "score/tempomap.h"
#include "synth/arrangement.h"

namespace synth {

// Where the build and the tests find the song: relative to the folder that holds data/.
inline constexpr const char* songFile = "data/sound/song.txt";

// A fraction n/d in lowest terms, d > 0.
struct Fraction {
    int64_t num = 0;
    int64_t den = 1;

    bool operator==(const Fraction&) const = default;
};

// A musical position: beat `beat` (1..) of bar `bar`, plus `offset` of a beat.
struct SongTime {
    int64_t bar = 1;
    int beat = 1;
    Fraction offset;

    bool operator==(const SongTime&) const = default;
};

struct SongChord {
    Chord chord;
    ScoreNotes comments;
    bool operator==(const SongChord&) const = default;
};

struct SongChordChange {
    SongTime time;
    std::string chord;
    ScoreNotes comments;
    bool operator==(const SongChordChange&) const = default;
};

struct SongPattern {
    std::string name;
    std::string steps;
    ScoreNotes comments;
    bool operator==(const SongPattern&) const = default;
};

struct SongSection {
    SongTime start;
    std::string name;
    std::array<std::string, patternLaneCount> patterns;  // pattern names; empty: rest
    ScoreNotes comments;
    bool operator==(const SongSection&) const = default;
};

struct SongPhrase {
    Lane lane = Lane::Lead;
    SongTime start;
    SongTime end;
    Fraction step;      // beats
    std::string notes;  // the tokens, one blank apart
    ScoreNotes comments;
    bool operator==(const SongPhrase&) const = default;
};

struct SongHit {
    SongTime time;
    Lane lane = Lane::Crash;
    float velocity = 0.0f;
    std::optional<Fraction> length;  // beats
    ScoreNotes comments;
    bool operator==(const SongHit&) const = default;
};

struct SongMixRow {
    LaneMix mix;
    ScoreNotes comments;
    bool operator==(const SongMixRow&) const = default;
};

struct SongPoint {
    SongTime time;
    double value = 0.0;
    Ease ease = Ease::Linear;
    ScoreNotes comments;
    bool operator==(const SongPoint&) const = default;
};

// What a curve drives: a lane's gain or brightness, the master gain, or the dip.
struct SongCurve {
    enum class Target { Gain, Brightness, Master, Dip };
    Target target = Target::Master;
    Lane lane = Lane::Kick;  // for Gain and Brightness
    std::vector<SongPoint> points;
    ScoreNotes comments;
    bool operator==(const SongCurve&) const = default;
};

// The song as the file holds it: musical times, names, and the comments.
struct Song {
    std::vector<SongChord> chords;
    std::vector<SongChordChange> harmony;
    std::vector<SongPattern> patterns;
    std::vector<SongSection> sections;
    std::vector<SongPhrase> phrases;
    std::vector<SongHit> hits;
    std::vector<SongMixRow> mix;
    std::vector<SongCurve> curves;
    std::vector<std::string> closingComments;  // after the last item

    bool operator==(const Song&) const = default;
};

struct SongParse {
    // Present exactly when the text had no error.
    std::optional<Song> song;
    // "<file>:<line>:<column>: error: <what>", one per problem.
    std::vector<std::string> errors;
};

// Reads song text; `fileName` only names the file in the errors, `tempo` places the times.
// Problems reported: an unknown item, lane, chord, pattern, curve or ease; a chord, pattern
// or curve defined twice; a number, time or fraction that does not parse or is out of range
// (a beat its bar does not have, a MIDI note outside 0..127); a section, hit or phrase
// outside the show (timeline.h), or starting off the sixteenth-note grid, a phrase step that
// is no whole number of sixteenths; a missing field or extra text;
// a section name without its closing quote; a pattern that is not whole beats, has a
// character no lane plays, or that its lane cannot play; a phrase note that is not a note
// name, '.' or '-'; harmony, sections or curve points out of time order; a curve point
// outside a curve; mix rows out of lane order, and (at the last line) missing ones. Then
// what playing the song shows (synth::sequence's problems, at the field they come from): a
// pitched pattern before the first chord (at the section's pattern), a pattern that holds
// ('=') where its lane has no note sounding (likewise), a phrase that holds ('.') before it
// has played a note (at that '.').
SongParse parseSong(const std::string& text, const std::string& fileName, const TempoMap& tempo);

// The canonical text of `song`.
std::string printSong(const Song& song);

// The show seconds of a position that parseSong accepted against `tempo`.
double secondsOf(const SongTime& time, const TempoMap& tempo);

// The arrangement the synthesizer plays: times in show seconds, names resolved. `song` is
// one that parseSong accepted against `tempo`.
Arrangement arrangementOf(const Song& song, const TempoMap& tempo);

// The song file at `songPath` read against the tempo map of the score file at `scorePath`:
// the arrangement, or the errors of either file (a file that cannot be read is one error
// naming it).
struct SongLoad {
    std::optional<Arrangement> arrangement;
    std::vector<std::string> errors;
};
SongLoad loadSong(const std::string& songPath, const std::string& scorePath);
// The song file at `songPath` read against a tempo map the caller holds already (the editor
// plays the score it is editing, whose tempo may not be the score file's on disk): the
// arrangement, or the song's errors.
SongLoad loadSong(const std::string& songPath, const TempoMap& tempo);

}  // namespace synth
