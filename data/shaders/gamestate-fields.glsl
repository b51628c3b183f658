// Fields of "GameState": 96 bytes that only shaders read and write. Compute programs see it
// as storage (binding 1), the map passes and the particle step as a uniform block
// (binding 2); std140 and std430 give these members the same offsets.
//
//  offset  type   field
//   0      vec2   mouse       last cursor position in window pixels, y down
//   8      vec2   mouseDelta  cursor movement of the last cursor event
//  16      vec2   scroll      scroll offsets summed over all events
//  24      float  lastTime    show time seen by the previous "update"; the particle step
//                             advances from it to the current show time
//  28      float  dt          show time step of the last frame (0 while paused)
//  32      vec4   poke        xy: cursor in normalised device coordinates (y up);
//                             z: push the particles have still to take from the cursor
//                             (summed over the cursor events since the last frame);
//                             w: glow of the cursor light, 1 after a cursor event, fading
//                             as show time runs (it stays lit while paused)
//  48      vec4   swirl       x: unused; y: turn of the scenes from the scroll wheel, in
//                             radians, unwinding as show time runs; z: turn the particles
//                             have still to take around the cursor; w: unused
//  64      vec4   clock       x: frames since init, y: accumulated show time, zw: unused
//  80      vec4   events      x: show time of the last cursor event, y: of the last scroll,
//                             z: cursor events since init, w: scroll events since init
#define GAME_STATE_FIELDS \
    vec2 mouse;           \
    vec2 mouseDelta;      \
    vec2 scroll;          \
    float lastTime;       \
    float dt;             \
    vec4 poke;            \
    vec4 swirl;           \
    vec4 clock;           \
    vec4 events;
