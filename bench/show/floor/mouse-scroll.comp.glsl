#version 450 core
// One store into the game state.
layout(local_size_x = 1) in;
#include "blocks.glsl"
layout(std430, binding = 1) buffer GameState {
    GAME_STATE_FIELDS
} gs;
uniform vec2 scroll;

void main() {
    gs.state[0].xy = scroll;
}
