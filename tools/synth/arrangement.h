#pragma once
// The vocabulary of the music: lanes (one instrument each), chords, sections of looping
// patterns, melodic phrases, one-shot hits, the mix and the automation. The soundtrack
// itself is one `Arrangement` value, a plain value that owns all of its data.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "score/score.h"
#include "synth/curve.h"

namespace synth {

// The instruments. The first ones, up to `Arp`, are played by the patterns of the sections.
enum class Lane {
    Kick,
    Clap,
    Snare,
    Hat,
    OpenHat,
    Bass,
    Sub,
    Pad,
    Glass,
    Stab,
    Arp,
    Lead,
    Bell,
    Crash,
    Impact,
    Sweep,
};
inline constexpr std::size_t laneCount = static_cast<std::size_t>(Lane::Sweep) + 1;
inline constexpr std::size_t patternLaneCount = static_cast<std::size_t>(Lane::Arp) + 1;

inline constexpr std::size_t index(Lane lane) { return static_cast<std::size_t>(lane); }
const char* laneName(Lane lane);
// Lanes that play synthesised drums (velocity only); the others play pitched voices.
bool isDrumLane(Lane lane);

// A chord: `root` is the bass note (MIDI, E1 to D#2); `tones` the voicing of pads and
// stabs, low to high, which arpeggios climb over two octaves.
struct Chord {
    std::string name;
    int root = 0;
    std::array<int, 4> tones{};

    bool operator==(const Chord&) const = default;
};

struct ChordChange {
    double time;        // show seconds
    std::size_t chord;  // index into Arrangement::chords

    bool operator==(const ChordChange&) const = default;
};

// A stretch of the song in which every pattern lane loops one pattern (or rests: empty).
// Patterns start at the section's start and run to the next section's start.
//
// Pattern strings have one character per sixteenth note (of the beat in force where it
// falls) and a whole number of beats:
//   drums     X accent, x normal, o soft, . rest
//   bass/sub  r root, R root an octave up, f fifth, F fifth an octave up
//   pad/stab  C the whole chord
//   arp       0-7 a step on the chord's ladder (its tones, then the same an octave up)
//   pitched   = holds the note, . rests
// A held note is struck again with the new chord when the harmony changes. A pitched
// pattern that begins with = carries the note sounding at the section's start on.
struct Section {
    double start;
    std::string name;
    std::array<std::string, patternLaneCount> patterns;

    bool operator==(const Section&) const = default;
};

// A melody for `lane` from `start` to `end`, looping: whitespace-separated tokens of
// `step` seconds each (a whole number of sixteenths at the tempo in force at `start`; the
// tokens after a change of tempo take as many sixteenths of the new beat); a note name (c4, f#5, bb3; upper case for an accent), . to hold,
// - to rest.
struct Phrase {
    Lane lane;
    double start;
    double end;
    double step;
    std::string notes;

    bool operator==(const Phrase&) const = default;
};

// A one-shot on a drum lane; `length` is the rise time of a sweep.
struct Hit {
    double time;
    Lane lane;
    float velocity;
    double length = 0.0;

    bool operator==(const Hit&) const = default;
};

// How a lane sits in the mix.
struct LaneMix {
    Lane lane;      // the lane this row is for (rows are in lane order)
    float levelDb;  // fader
    float pan;      // -1 left .. 1 right
    float reverb;   // send levels, relative to the fader
    float delay;
    float duck;     // how deep the kick pushes the lane down (sidechain), 0..1
    float gate;     // fraction of its written length a pitched note holds
    int transpose;  // semitones added to every pitch of the lane

    bool operator==(const LaneMix&) const = default;
};

// The level of a lane (a factor) and the shift of its filters (octaves) over show time.
struct LaneAutomation {
    Curve gain{1.0};
    Curve brightness{0.0};

    bool operator==(const LaneAutomation&) const = default;
};

struct Arrangement {
    // The tempo map every time is placed on (score/tempomap.h), the score's without its
    // comments; empty: the default map. Patterns and phrases step in sixteenths of the beat
    // in force where each step falls.
    std::vector<TempoChange> tempo;
    std::vector<Section> sections;     // ascending; the last one runs to the song's end
    std::vector<Chord> chords;         // the chords the harmony names
    std::vector<ChordChange> harmony;  // ascending; the first at or before every note
    std::vector<Phrase> phrases;
    std::vector<Hit> hits;
    std::vector<LaneMix> mix;  // one row per lane
    std::array<LaneAutomation, laneCount> automation;
    Curve masterGain{1.0};
    // Lowpass sweep over the dry mix, octaves below fully open (0 = open).
    Curve dip{0.0};

    bool operator==(const Arrangement&) const = default;
};

}  // namespace synth
