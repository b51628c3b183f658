// "AppInfo": 16 bytes uploaded by the program every frame (uniform buffer binding 1).
layout(std140, binding = 1) uniform AppInfo {
    vec2 resolution;  // framebuffer size in pixels
    float time;       // show time in seconds (-3 at start, 0 when the show begins)
    float padding;
} app;
