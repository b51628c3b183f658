#version 450 core
// Every cursor event: remember the position, light the cursor light and queue a push for
// the particles near the cursor, as strong as the cursor moved (capped per event).
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"
uniform vec2 mouse;

void main() {
    gs.mouseDelta = mouse - gs.mouse;
    gs.mouse = mouse;
    vec2 size = max(app.resolution, vec2(1.0));
    vec2 ndc = mouse / size * 2.0 - 1.0;
    gs.poke.xy = vec2(ndc.x, -ndc.y);
    float moved = length(gs.mouseDelta) / size.y;
    gs.poke.z = min(gs.poke.z + min(moved * 0.6, 0.08), 0.4);
    gs.poke.w = 1.0;
    gs.events.x = app.time;
    gs.events.z += 1.0;
}
