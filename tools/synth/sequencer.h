#pragma once
// Turns the arrangement (sections of patterns, harmony, phrases, hits) into the flat list
// of notes the instruments play, and checks the arrangement's spelling on the way. Every
// step falls on the sixteenth-note lines of the arrangement's tempo map.

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "synth/arrangement.h"

namespace synth {

struct NoteEvent {
    Lane lane;
    double time;     // show seconds
    double length;   // gate in seconds (pitched notes, sweeps); 0 for plain drum hits
    int pitch;       // MIDI note number; 0 on drum lanes
    float velocity;  // 0..1

    bool operator==(const NoteEvent&) const = default;
};

// What in the arrangement a problem comes from, for a caller that knows where that was
// written (the song file reports it at its line and column).
struct ProblemSource {
    enum class Item { Arrangement, Section, Phrase, Hit, Harmony };
    // `part` of a problem with the item as a whole (its time, its lane).
    static constexpr std::size_t whole = std::numeric_limits<std::size_t>::max();

    Item item = Item::Arrangement;
    std::size_t index = 0;     // which section, phrase, hit or chord change
    std::size_t part = whole;  // a section's pattern lane; a phrase's token, counted from 0
};

struct Sequence {
    // Sorted by lane, then time.
    std::vector<NoteEvent> events;
    // One readable line per mistake in the arrangement (bad characters, misordered
    // sections, times off the sixteenth grid of the tempo map, ...). The events skip what
    // was wrong.
    std::vector<std::string> problems;
    // Where each problem comes from: sources[k] for problems[k].
    std::vector<ProblemSource> sources;
};

Sequence sequence(const Arrangement& song);

// The MIDI number of a note name such as "c4", "F#5" or "bb3" (c4 = 60); -1 if the text
// is not a note name.
int parseNoteName(const std::string& name);

}  // namespace synth
