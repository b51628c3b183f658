#version 450 core
// Advances every particle by the frame's time step: a slow orbit around the z axis with a
// breathing radius, a swirl from the scroll wheel and a push away from the cursor.
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
#include "appinfo.glsl"
#include "gamestate-uniform.glsl"

void main() {
    uint i = gl_WorkGroupID.x;
    if (i >= uint(points.length())) return;
    vec4 p = points[i];
    float dt = gs.dt;
    float angle = dt * (0.3 + 0.2 * p.w + gs.swirl.y * 0.5);
    float c = cos(angle), s = sin(angle);
    p.xy = mat2(c, s, -s, c) * p.xy;
    // Breathe towards a radius that follows show time.
    float target = 1.2 + 0.25 * sin(app.time * 1.5708 + p.w * 6.2832);
    float radius = length(p.xyz);
    if (radius > 1e-4) p.xyz *= 1.0 + (target / radius - 1.0) * (1.0 - exp(-1.5 * dt));
    // The cursor pushes the particles near its ray outwards.
    vec2 away = p.yx * vec2(-1.0, 1.0) - gs.poke.xy * 2.0;
    float push = gs.poke.z * exp(-dot(away, away) * 2.0);
    p.xyz += normalize(p.xyz + 1e-5) * push * dt;
    points[i] = p;
}
