#version 450 core
// Points stand still: the store never happens, but the blocks stay active.
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
#include "blocks.glsl"
#include "..\..\..\data\shaders\gamestate-uniform.glsl"

void main() {
    uint i = gl_WorkGroupID.x;
    if (i < uint(points.length()) && app.time < -1e30) points[i] += gs.poke;
}
