#version 450 core
// Advances every particle from the previous frame's show time to this one's. A particle
// is its place in the choreography (formations.glsl) plus a displacement that the cursor
// and the wheel give it; the displacement relaxes exponentially while show time runs.
// Both parts are exact for any time step, so the cloud moves the same at any frame rate.
// w is the particle's glow from being pushed, fading the same way; 0 means not displaced.
//
// Every particle's place in the choreography at this update is kept, with the update's show
// time, for the next one: a pushed particle's displacement is its position less the place
// it had then, so the choreography is worked out once per particle and frame. A software
// rasteriser runs every branch of a work group whether or not a lane takes it, so that
// second choreography would cost every particle, pushed or not.
//
// One point per work group, unless the build defines POINT_GROUP_SIZE (an editor's wide
// steps, see glpointcloud.h): every invocation works on the point of its global index
// alone, so the grouping never changes what is written.
#include "sys:defines"
#ifndef POINT_GROUP_SIZE
#define POINT_GROUP_SIZE 1
#endif
layout(local_size_x = POINT_GROUP_SIZE) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
layout(std430, binding = 2) buffer Places {
    vec4 places[];
};
#include "appinfo.glsl"
#include "gamestate-uniform.glsl"
#include "camera.glsl"
#include "formations.glsl"

const float settleRate = 2.0;  // per second: how fast a pushed particle returns
const float glowFade = 1.5;    // per second: how fast its glow fades (slower than it returns)
const float pushRadius = 0.3;  // in screen heights (normalised device units)
const float swirlRadius = 0.55;

void main() {
    uint i = gl_GlobalInvocationID.x;
    uint n = uint(points.length());
    if (i >= n) return;
    float now = app.time;
    float before = gs.lastTime;
    bool poked = gs.poke.z > 0.0 || gs.swirl.z != 0.0;
    // Nothing to advance (paused, or the first frame after a load): leave the record as it
    // is, bit for bit.
    if (now == before && !poked) return;

    vec4 record = points[i];
    vec4 placed = places[i];
    float dt = max(now - before, 0.0);
    vec3 place = viewToWorld(formation(i, n, now));
    vec3 p = place;
    float glow = record.w * exp(-glowFade * dt);
    // Only a particle that was pushed (it glows) carries a displacement; the others stand
    // exactly in the choreography.
    if (record.w > 0.0) {
        // A place kept at another time (the state was rewound, or the points were laid out
        // afresh since) does not tell the displacement: the particle lets go of it.
        vec3 displacement = placed.w == before ? record.xyz - placed.xyz : vec3(0.0);
        p += displacement * exp(-settleRate * dt);
        // By the time the glow is gone the displacement is far below a pixel: let go.
        if (glow < 1e-3) glow = 0.0;
    }

    if (poked) {
        // Work on the particle's place on screen, as the cursor sees it.
        vec3 v = worldToView(p);
        if (v.z < -0.05) {
            float aspect = app.resolution.x / max(app.resolution.y, 1.0);
            vec2 screen = viewToNdc(v, aspect) * vec2(aspect, 1.0) / cueZoomB();
            vec2 cursor = gs.poke.xy * vec2(aspect, 1.0);
            vec2 d = screen - cursor;
            float r2 = dot(d, d);
            // Pushed away from the cursor, stronger near it.
            float push = gs.poke.z * exp(-r2 / (pushRadius * pushRadius));
            vec2 moved = d * inversesqrt(max(r2, 1e-6)) * push;
            // Turned around the cursor by the wheel, more the nearer it is.
            float turn = gs.swirl.z * exp(-r2 / (swirlRadius * swirlRadius));
            float c = cos(turn), s = sin(turn);
            moved += mat2(c, s, -s, c) * d - d;
            // Back from screen units to view space at the particle's depth.
            vec2 shift = moved * (-v.z) * cameraTanHalfFov * cueZoomB();
            p += cameraRight * shift.x + cameraUp * shift.y;
            glow += push * 6.0 + abs(turn) * 1.5;
        }
    }
    points[i] = vec4(p, min(glow, 4.0));
    places[i] = vec4(place, now);
}
