#include "editor/overlay/overlaydrawing.h"

void fillRect(NVGcontext* vg, float x, float y, float w, float h, NVGcolor colour) {
    nvgBeginPath(vg);
    nvgRect(vg, x, y, w, h);
    nvgFillColor(vg, colour);
    nvgFill(vg);
}
