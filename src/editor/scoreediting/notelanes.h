#pragma once
// Where the song's notes go in the track view: the note lanes (TrackViewLayout::noteLane,
// one per instrument with notes, in SongNotes' order) and each note's mark in its lane.
// GL-free; notelanesdrawing.h draws the marks.
//
// A pitched note is a bar from the pixel column of its start over its gate (at least a
// pixel wide), a quarter of the lane high, placed by its pitch within the lane's pitch
// range: the lowest pitch at the bottom, the highest at the top, one alone in the middle.
// Its velocity is the bar's brightness, in velocitySteps steps. A drum hit is a tick in the
// pixel column where it sounds, rising from the lane's bottom by its velocity; a hit that
// rises over a length of its own (a sweep) is that long.

#include "editor/music/songnotes.h"
#include "editor/overlay/screenbox.h"
#include "editor/scoreediting/trackview.h"

// How many brightnesses a pitched note's velocity is shown in.
inline constexpr int velocitySteps = 3;
// The step of `velocity` (0..1): 0 the softest, velocitySteps - 1 the loudest.
int velocityStep(float velocity);

// The mark of `note` of `lane`, lane number `laneIndex` of the view (window coordinates,
// not cut to the keys' area).
ScreenBox noteMark(const TrackViewLayout& layout, const TrackTimeSpan& span, int laneIndex, const NoteLane& lane,
                   const synth::NoteEvent& note);
