#pragma once
// Draws the track view's note lanes (their geometry is notelanes.h's): the lanes' shades
// with the instruments' names on the left, and the notes' marks. Part of the view's still
// parts (trackviewdrawing.h), drawn into their picture with them.
//
// NanoVG calls inside a NanoVG frame the caller has begun; NanoVG's state is left as found.
// Each kind of mark is one path, filled once for all lanes: the pitched notes one per
// brightness, the drum hits one.

#include <nanovg.h>

#include "editor/music/songnotes.h"
#include "editor/scoreediting/trackview.h"

// The lanes' shades and captions, under the beat and bar lines.
void drawNoteLanes(NVGcontext* vg, const TrackViewLayout& layout, const SongNotes& notes);
// The marks of the notes in the span, over the lines; cut to the keys' area by the caller.
void drawNotes(NVGcontext* vg, const TrackViewLayout& layout, const TrackTimeSpan& span, const SongNotes& notes);
