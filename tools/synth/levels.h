#pragma once
// Each instrument's level over show time, from the notes the sequencer gives and the
// instruments' own envelopes: the level table the shaders read (score/leveltable.h). It needs
// nothing of a render, so it can be made again for every new song, before or after one.
//
// The level of a lane at a time is that of the loudest of its notes sounding then (a chord's
// tones do not add up): the note's velocity times its envelope, as the synthesizer applies
// it (the amplitude envelope of a pitched note, which peaks at 1, with its gate; a drum hit's
// drumLevel), times the lane's gain automation. What the mix does to the whole lane (the
// fader, the kick's ducking, the sends, the master fade) is left out: a shader gets the
// instrument's own punch and swell and may combine them as it likes. A lane that plays
// nothing is 0.

#include <cstddef>
#include <vector>

#include "score/leveltable.h"
#include "synth/arrangement.h"
#include "synth/sequencer.h"

namespace synth {

// The table has a row every this many frames of the soundtrack (4.76 ms): a kick's body
// takes 200 ms to fall to 1/e and a closed hat's 22 ms, so each is seen near its top.
inline constexpr std::size_t levelRowFrames = 210;

// The levels of `song`, whose sequenced notes are `notes` (sequence(song).events), from the
// soundtrack's first frame to its end, at every levelRowFrames-th frame.
LevelTable instrumentLevels(const Arrangement& song, const std::vector<NoteEvent>& notes);

}  // namespace synth
