#version 450 core
// Resets the game state after every shader load.
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"

void main() {
    gs.mouse = app.resolution * 0.5;
    gs.mouseDelta = vec2(0.0);
    gs.scroll = vec2(0.0);
    gs.lastTime = app.time;
    gs.dt = 0.0;
    gs.poke = vec4(0.0);
    gs.swirl = vec4(0.0);
    gs.clock = vec4(0.0);
    gs.events = vec4(-1000.0, -1000.0, 0.0, 0.0);
}
