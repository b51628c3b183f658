#pragma once
// Drawing helpers the editor's overlays share (the time display, the track view): NanoVG
// calls inside a NanoVG frame the caller has begun.

#include <nanovg.h>

// Fills the rectangle at (x, y), w by h, with `colour`; leaves the path and fill colour set.
void fillRect(NVGcontext* vg, float x, float y, float w, float h, NVGcolor colour);
