#include "gamestate-fields.glsl"
layout(std430, binding = 1) buffer GameState {
    GAME_STATE_FIELDS
} gs;
