#version 450 core
// Every cursor event: remember the position and give the particles a push there.
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"
uniform vec2 mouse;

void main() {
    gs.mouseDelta = mouse - gs.mouse;
    gs.mouse = mouse;
    vec2 ndc = mouse / max(app.resolution, vec2(1.0)) * 2.0 - 1.0;
    gs.poke.xy = vec2(ndc.x, -ndc.y);
    gs.poke.z = min(gs.poke.z + length(gs.mouseDelta) * 0.02, 3.0);
    gs.events.x = app.time;
    gs.events.z += 1.0;
}
