#version 450 core
// Points stand still: the store never happens, but the blocks stay active.
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
#include "blocks.glsl"
layout(std140, binding = 2) uniform GameState {
    GAME_STATE_FIELDS
} gs;

void main() {
    uint i = gl_WorkGroupID.x;
    if (i < uint(points.length()) && app.time < -1e30) points[i] += gs.state[0];
}
