#pragma once
// The score file: the whole score as plain text, one line per key. GL-free.
//
//     # Comments start with '#', on a line of their own or after an item.
//     marker 0 "first phrase"
//     marker 6 "accent"
//
//     channel A0 "travel" range 0 5
//       0 0 linear
//       6 0.6 step
//       6 0.9 linear
//
// - `soundtrack "<file>"`: the music, a path relative to the folder that holds the data
//   folder ("data/sound/track.ogg"); at most once. Without it, the default soundtrack.
// - `span <start> <end>`: the show's span in show time, start before end; at most once.
// - `tempo <time> <beats per minute> <beats per bar>`: a change of the tempo map
//   (score/tempomap.h), in strictly increasing time; without any, the default tempo.
// - `marker <time> "<name>"`: a named time of the score, in time order.
// - `channel <A0..A11|B0..B11> ["<name>"] [range <low> <high>]`: starts a channel; the
//   lines after it, up to the next marker or channel, are its keys. Each channel at most
//   once; a channel that is not written, or has no keys, keeps the default track.
// - A key: `<time> <value> <linear|cosine|step>`, in time order; a jump is two keys at
//   the same time, in the order they apply.
// Numbers are decimal, as std::from_chars reads them, and must give a finite 32-bit float
// that is zero or normal (none too small for one). Names are in double quotes and hold no
// double quote. A file may start with a UTF-8 byte-order mark and end its lines with CR LF,
// as Windows editors write it: it reads as the same score.
//
// The printer writes one canonical form: the soundtrack, span and tempo lines, a blank
// line, the markers, then every channel of list A and of
// list B in order, each after a blank line, keys indented by two spaces, every number in
// its shortest form that reads back to the same float. Reading a printed file and printing
// it again gives the same bytes; an edit of one key changes only that key's line.

#include <optional>
#include <string>
#include <vector>

#include "score/score.h"

// The tempi and bar lengths a tempo line may state.
inline constexpr float minBeatsPerMinute = 20.0f;
inline constexpr float maxBeatsPerMinute = 400.0f;
inline constexpr int32_t maxBeatsPerBar = 32;

struct ScoreParse {
    // Present exactly when the text had no error.
    std::optional<Score> score;
    // One line per problem, in the compiler form editors jump from:
    // "<file>:<line>:<column>: error: <what>".
    std::vector<std::string> errors;
};

// Reads score text. `fileName` only names the file in the errors. Problems reported: an
// unknown channel, a channel given twice, a line that is neither marker, channel nor key,
// a key before any channel, an unknown interpolation, keys or markers out of time order,
// a number that does not parse, is not finite, or is too large or too small (below the
// smallest normal float, other than zero) for a 32-bit float, a missing field, extra text
// after an item, a name without its closing quote, a range whose low end is not below its
// high end, a tempo outside minBeatsPerMinute..maxBeatsPerMinute, beats per bar that are not
// a whole number from 1 to maxBeatsPerBar, tempo changes out of time order (or two at one
// time), a span whose start is not before its end, a span or soundtrack given twice, an
// empty soundtrack name, and, at line 1, a file that is empty (or blank) or holds no channel.
ScoreParse parseScore(const std::string& text, const std::string& fileName);

// Reads the file at `path` (native form); a file that cannot be read is one error naming it.
ScoreParse readScoreFile(const std::string& path);

// The canonical text of `score`.
std::string printScore(const Score& score);

// A number as the file reads it (see above; a leading '+' is taken too): its value, or why
// the whole of the text is not one ("is not a number", "is not finite", "is too large for a
// 32-bit float", ...), worded to follow the number quoted.
struct ScoreNumberReading {
    std::optional<float> value;
    std::string problem;
};
ScoreNumberReading readScoreNumber(const std::string& text);

// A number as the file writes it: the shortest decimal that reads back to the same float
// ("0.6667", "-2", "1e-05"); a subnormal, which the file does not hold, as a zero of its sign.
std::string scoreNumber(float value);

// The word the file uses for an interpolation code ("linear", "cosine", "step").
const char* interpolationWord(int32_t interpolation);

// Why a tempo of `beatsPerMinute` in bars of `beatsPerBar` beats is not one the file holds
// ("tempo 0 is out of range (20 to 400 beats per minute)", "zero beats a bar", ...); empty
// when it is.
std::string tempoProblem(float beatsPerMinute);
std::string barProblem(int32_t beatsPerBar);

// A tempo line as the file writes it: "tempo 0 120 6".
std::string tempoLine(const TempoChange& change);

// A key line as the file writes it, without indentation: "6 0.9 linear".
std::string keyLine(const Keyframe& key);
