#version 450 core
// Every scroll event: the wheel turns the swirl of the particles and the scenes.
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"
uniform vec2 scroll;

void main() {
    gs.scroll += scroll;
    gs.swirl.x += scroll.y * 0.25;
    gs.events.y = app.time;
    gs.events.w += 1.0;
}
