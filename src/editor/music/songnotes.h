#pragma once
// The song's notes as the editor shows them: the note events the synthesizer plays
// (synth::sequence), grouped into one lane per instrument that has any, in the
// synthesizer's lane order, each with the pitch range its notes span. A value: it owns its
// notes, and a new song makes a new one. GL-free.
//
// The editor reads them from the song file (data/sound/song.txt) against the tempo map of
// the score in use when the music it plays is the song's own render; readSongNotes does the
// reading, Editor::setSongNotes takes the result.

#include <optional>
#include <string>
#include <vector>

#include "score/tempomap.h"
#include "synth/sequencer.h"

// One instrument's notes.
struct NoteLane {
    synth::Lane instrument = synth::Lane::Kick;
    // The drums have no pitch: their hits are drawn as ticks.
    bool drums = false;
    // The lowest and highest pitch among the notes (MIDI; 0 and 0 on a drum lane).
    int lowestPitch = 0;
    int highestPitch = 0;
    // By time.
    std::vector<synth::NoteEvent> notes;
};

class SongNotes {
public:
    // No notes: no lanes.
    SongNotes() = default;
    // The notes of `events`, in any order.
    explicit SongNotes(std::vector<synth::NoteEvent> events);

    // The lanes of the instruments with notes, in the synthesizer's lane order.
    const std::vector<NoteLane>& lanes() const { return byInstrument; }
    bool empty() const { return byInstrument.empty(); }
    // The index in lanes() of `instrument`'s lane; nothing when it has no notes.
    std::optional<int> laneOf(synth::Lane instrument) const;

    // The note start nearest show time `time`, within `within` seconds of it either way
    // (the earlier of two as near); nothing when none is that near.
    std::optional<double> nearestStart(double time, double within) const;

private:
    std::vector<NoteLane> byInstrument;
    // Every note's start, sorted, each time once.
    std::vector<double> starts;
};

// The song file at `songPath` (a path as the platform opens it) read against `tempo` and
// sequenced: the note events, or the errors of the song (at their file:line:col) and the
// problems the sequencer found in it; `events` is empty when there are errors.
struct SongNotesReading {
    std::vector<synth::NoteEvent> events;
    std::vector<std::string> errors;
};
SongNotesReading readSongNotes(const std::string& songPath, const TempoMap& tempo);
