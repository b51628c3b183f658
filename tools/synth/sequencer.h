#pragma once
// Turns the arrangement (sections of patterns, harmony, phrases, hits) into the flat list
// of notes the instruments play, and checks the arrangement's spelling on the way.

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

struct Sequence {
    // Sorted by lane, then time.
    std::vector<NoteEvent> events;
    // One readable line per mistake in the arrangement (bad characters, misordered
    // sections, times off the sixteenth grid, ...). The events skip what was wrong.
    std::vector<std::string> problems;
};

Sequence sequence(const Arrangement& song);

// The MIDI number of a note name such as "c4", "F#5" or "bb3" (c4 = 60); -1 if the text
// is not a note name.
int parseNoteName(const std::string& name);

}  // namespace synth
