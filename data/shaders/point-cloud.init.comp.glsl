#version 450 core
// Lays the particles out afresh where the choreography has them at show time 0: gathered
// in the seed at the heart of the corridor, about to burst. w, each particle's glow from
// being pushed, starts at 0.
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
uniform int nbPoints;
#include "camera.glsl"
#include "formations.glsl"

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(nbPoints)) return;
    points[i] = vec4(viewToWorld(formation(i, uint(nbPoints), 0.0)), 0.0);
}
