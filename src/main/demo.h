#pragma once
// The production: the one App subclass of the program.

#include "app/app.h"

class Demo : public App {
public:
    // `playback` opens a fullscreen window and plays; its inverse opens the editing mode.
    Demo(int32_t width, int32_t height, const char* title, bool playback);

    void render() override;
};
