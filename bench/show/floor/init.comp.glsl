#version 450 core
// One store into the game state.
layout(local_size_x = 1) in;
#include "blocks.glsl"
#include "..\..\..\data\shaders\gamestate-storage.glsl"


void main() {
    gs.mouse = vec2(app.time);
}
