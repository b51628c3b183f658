#pragma once
// Drawing helpers the editor's overlays share (the time display, the track view): NanoVG
// calls inside a NanoVG frame the caller has begun.

#include <nanovg.h>

#include <vector>

#include "editor/overlay/screenbox.h"

// Fills the rectangle at (x, y), w by h, with `colour`; leaves the path and fill colour set.
void fillRect(NVGcontext* vg, float x, float y, float w, float h, NVGcolor colour);

// Fills `rects` in one path without antialiasing, and nothing when there are none; leaves
// the path and fill colour set. NanoVG fills a path of several shapes through the stencil and
// antialiases it with a fringe around every shape, which would blend a line one pixel wide
// twice over; without the fringe each pixel whose centre lies in a rectangle is filled once
// (where rectangles do not overlap), so lines on whole pixels look as when they were filled
// one by one, and the edges of marks between pixels are crisp.
void fillRects(NVGcontext* vg, const std::vector<ScreenBox>& rects, NVGcolor colour);
