/*
 * Fills one rectangle, or many as a single path, in one colour.
 */
#include "editor/overlay/overlaydrawing.h"

void fillRect(NVGcontext* vg, float x, float y, float w, float h, NVGcolor colour) {
    nvgBeginPath(vg);
    nvgRect(vg, x, y, w, h);
    nvgFillColor(vg, colour);
    nvgFill(vg);
}

void fillRects(NVGcontext* vg, const std::vector<ScreenBox>& rects, NVGcolor colour) {
    if (rects.empty()) return;
    nvgShapeAntiAlias(vg, 0);
    nvgFillColor(vg, colour);
    nvgBeginPath(vg);
    for (const ScreenBox& r : rects) nvgRect(vg, r.x, r.y, r.w, r.h);
    nvgFill(vg);
    // Antialiasing is set back to on, whatever the caller had before.
    nvgShapeAntiAlias(vg, 1);
}
