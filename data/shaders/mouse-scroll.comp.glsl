#version 450 core
// Every scroll event: the wheel turns the scenes and queues a swirl of the particles
// around the cursor.
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"
uniform vec2 scroll;

void main() {
    gs.scroll += scroll;
    gs.swirl.y += scroll.y * 0.2;
    gs.swirl.z += scroll.y * 0.35;
    gs.events.y = app.time;
    gs.events.w += 1.0;
}
