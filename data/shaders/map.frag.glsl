#version 450 core
// The two scene layers, ray-traced analytically through the show's camera.
// mainSwitch 0: layer A, a corridor of light gates over a black mirror (scene-gates.glsl);
// mainSwitch 2: layer B, a ringed planet eclipsing its sun (scene-planet.glsl).
// The channels arrive as slider0..slider11; slider1 is either layer's exposure in stops.
#include "appinfo.glsl"
#include "gamestate-uniform.glsl"
uniform int mainSwitch;
uniform sampler2D iChannel1;
uniform float slider0, slider1, slider2, slider3, slider4, slider5;
uniform float slider6, slider7, slider8, slider9, slider10, slider11;
in vec2 uv;
flat in int marker;
out vec4 fragColor;

#define SCENE_SETUP_QUALIFIER in
#include "scene-setup.glsl"
#include "camera.glsl"
#include "palette.glsl"
#include "hash.glsl"
#include "scene-constants.glsl"
#include "planet.glsl"
#include "scene-gates.glsl"
#include "scene-planet.glsl"

void main() {
    // The mark that tells the filter this layer was drawn (see layers.glsl). Opaque white
    // over the cleared black comes out white under any blending the frame may have left.
    if (marker == 1) {
        fragColor = vec4(1.0);
        return;
    }
    float aspect = app.resolution.x / max(app.resolution.y, 1.0);
    vec2 ndc = uv * 2.0 - 1.0;
    // A real branch on a uniform, so only one scene is traced (a conditional expression
    // may be flattened into evaluating both).
    vec3 col;
    if (mainSwitch == 2) {
        col = scenePlanet(ndc, aspect);
    } else {
        col = sceneGates(ndc, aspect);
    }
    col *= setup.sceneCursor.w;
    // Opaque, so the layer looks the same whether or not blending is on.
    fragColor = vec4(max(col, vec3(0.0)), 1.0);
}
