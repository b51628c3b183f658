#version 450 core
// Once per frame, after the particle step: the frame's time step, the decay of the
// interaction state, and the end of the pushes the particles have just taken.
layout(local_size_x = 1) in;
#include "appinfo.glsl"
#include "gamestate-storage.glsl"

void main() {
    // Show time stands still while paused, so the step is 0 then; a restart jumps back,
    // which must not give a negative step.
    float dt = max(app.time - gs.lastTime, 0.0);
    gs.dt = dt;
    gs.lastTime = app.time;
    // The particle step of this frame has taken the pending pushes.
    gs.poke.z = 0.0;
    gs.swirl.z = 0.0;
    // Exponential decays are exact for any step, so they do not depend on the frame rate.
    gs.poke.w *= exp(-1.2 * dt);
    gs.swirl.y *= exp(-0.6 * dt);
    gs.clock.x += 1.0;
    gs.clock.y += dt;
}
