#include "gamestate-fields.glsl"
layout(std140, binding = 2) uniform GameState {
    GAME_STATE_FIELDS
} gs;
