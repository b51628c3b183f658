// The floor shader set of the show benchmark: every program of the production doing the
// least its interface allows (the same uniforms, blocks, stages and draws as a real set),
// so that the show's frame times can be set against the cost of the pipeline itself.
layout(std140, binding = 1) uniform AppInfo {
    vec2 resolution;
    float time;
    float padding;
} app;
// 96 bytes, as the production allocates.
#define GAME_STATE_FIELDS vec4 state[6];
