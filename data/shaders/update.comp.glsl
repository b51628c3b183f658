#version 450 core
// Once per frame: the frame's time step and the decay of the interaction state.
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"

void main() {
    // Show time stands still while paused, so dt is 0 then; a restart jumps back, which
    // must not give a negative step, and a long stall must not give a huge one.
    float dt = clamp(app.time - gs.lastTime, 0.0, 0.1);
    gs.dt = dt;
    gs.lastTime = app.time;
    gs.poke.z *= exp(-2.0 * dt);
    gs.swirl.y = mix(gs.swirl.y, gs.swirl.x, 1.0 - exp(-4.0 * dt));
    gs.clock.x += 1.0;
    gs.clock.y += dt;
}
