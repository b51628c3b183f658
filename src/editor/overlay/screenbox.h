#pragma once
// A rectangle of the editor's overlays in window coordinates (y down, as GLFW reports the
// cursor): its top left corner, width and height. GL-free.

struct ScreenBox {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
