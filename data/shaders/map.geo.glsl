#version 450 core
// Turns the single point of a scene pass into its geometry, and works out once per frame
// what the scene needs from the channels (scene-setup.glsl).
//
// The scenes are smooth light, so they are traced at half the resolution along each axis:
// one quad covers the lower left quarter of the layer, and the filter scales it up. A
// second quad, one texel just above it, marks the layer as drawn, so the filter skips
// layers that are not (layers.glsl). A layer that is faded out emits nothing: its target
// keeps the clear colour, black, and the pass costs nothing.
layout(points) in;
layout(triangle_strip, max_vertices = 8) out;
#include "appinfo.glsl"
#include "gamestate-uniform.glsl"
uniform int mainSwitch;
uniform float slider0, slider1, slider2, slider3, slider4, slider5;
uniform float slider6, slider7, slider8, slider9, slider10, slider11;
out vec2 uv;          // 0..1 across the traced quarter, origin bottom left
flat out int marker;  // 1 on the drawn-mark texel
#define SCENE_SETUP_QUALIFIER out
#include "scene-setup.glsl"
#include "camera.glsl"
#include "palette.glsl"
#include "cues.glsl"
#include "layers.glsl"
#include "scene-constants.glsl"
#include "planet.glsl"

mat2 rotation(float a) {
    return mat2(cos(a), sin(a), -sin(a), cos(a));
}

// Layer A's channels: see scene-gates.glsl.
void setUpGates() {
    float t = app.time;
    // The wheel rolls the corridor; in the finale it also turns slowly by itself.
    float finale = clamp(slider7, 0.0, 1.0);
    mat2 roll = rotation(gs.swirl.y + finale * max(t - 58.0, 0.0) * 0.05);
    setup.gatesRoll = vec4(roll[0], roll[1]);
    float along = slider0 * 24.0 / gateSpacing;
    float first = floor(along) + 1.0;           // the nearest gate ahead
    float depth = (first - along) * gateSpacing;  // its distance, in (0, spacing]
    float twist = slider3 * 0.35;
    setup.gatesTurn = vec4(cos(first * twist), sin(first * twist), cos(twist), sin(twist));
    setup.gatesStart = vec4(depth, exp(-gateFog * depth), exp(-gateFog * gateSpacing), mod(first, 2.0));
    setup.gatesShape = vec4(-slider4 * 0.9, 0.0, 0.3 * clamp(slider3, 0.0, 1.0), max(slider2, 0.002) * 0.1);
    float flash = (slider10 + slider11) * beatPulse(t, 7.0);
    float pixel = 2.0 * cameraTanHalfFov / max(app.resolution.y * sceneScale, 1.0);
    // Broad bands carry far more light than hairlines; even them out.
    float width = setup.gatesShape.w;
    float widthGain = clamp(sqrt(0.006 / width), 0.3, 1.0);
    setup.gatesLight = vec4(pixel, clamp(1.0 - depth / gateSpacing, 0.0, 1.0),
                            slider9 * 6.0 * widthGain * (1.0 + 2.5 * flash), flash);
    float hue = slider8 + 0.25 * finale;
    setup.gatesInkA = ink(hue);
    setup.gatesInkB = ink(hue - 0.25) * 0.8;
    setup.gatesCoreInk = mix(ink(hue + 0.08), vec3(1.0, 0.85, 0.6), 0.4 + 0.4 * finale);
    // Through the finale the light at the end grows like a sunrise, until the close.
    float sunrise = finale * smoothstep(58.0, 72.0, t);
    setup.gatesCore = vec4(finale * (1.0 + sunrise), slider9 * (2.0 + 6.0 * flash) * (1.0 + 1.5 * sunrise), cos(t * 0.4), sin(t * 0.4));
}

// Layer B's channels: see scene-planet.glsl.
void setUpPlanet() {
    float aspect = app.resolution.x / max(app.resolution.y, 1.0);
    float zoom = slider3 * cameraTanHalfFov;
    float outside = clamp(slider8 * 2.0, 0.0, 1.0);
    float burst = clamp((slider9 - 0.5) / 14.5, 0.0, 1.0);
    setup.planetView = vec4(aspect * zoom, zoom, outside, burst);
    vec3 sun = sunDirection(slider8);
    setup.planetSun = sun;
    float spin = slider0 * 0.035 + gs.swirl.y;
    setup.planetSpun = ringU * cos(spin) + ringV * sin(spin);
    setup.planetSpunAcross = cross(ringNormal, setup.planetSpun);
    setup.planetSunSide = normalize(cross(sun, vec3(0.0, 1.0, 0.0)));
    mat2 drift = rotation(slider0 * 0.0015);
    setup.planetStars = vec4(drift[0], drift[1]);
    // The flare grows steadily, and floods the picture only in its last two seconds.
    float burst2 = burst * burst;
    float burst8 = burst2 * burst2 * burst2 * burst2;
    float flood = burst8 * burst8 * burst8;
    setup.planetLight = vec4(0.35 + 2.5 * outside + 0.4 * burst, 0.35 + 2.5 * outside + 0.5 * burst, burst2,
                             flood * 1.1);
}

// Writes the setup of the scene this pass draws.
void setUp(bool planet, float presence) {
    if (planet) setUpPlanet(); else setUpGates();
    setup.sceneGates = planet ? 0 : gateCount;
    // The layer's fade and its exposure in stops (slider1) scale the whole picture.
    setup.sceneCursor = vec4(gs.poke.xy, gs.poke.w, presence * exp2(slider1));
}

void emitQuad(vec2 lo, vec2 hi, int isMarker, bool planet, float presence) {
    const vec2 corners[4] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        // Outputs are undefined after each emitted vertex, so every vertex writes them all;
        // this runs once per frame, so the repeated setup costs nothing that matters.
        setUp(planet, presence);
        uv = corners[i];
        marker = isMarker;
        gl_Position = vec4(mix(lo, hi, corners[i]), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}

void main() {
    bool planet = mainSwitch == 2;
    float presence = clamp(planet ? slider10 : slider6, 0.0, 1.0);
    if (presence <= 0.0) return;
    // Pixel edges in normalised device coordinates of the viewport.
    vec2 pixel = 2.0 / max(app.resolution, vec2(1.0));
    vec2 traced = tracedSize() * pixel - 1.0;
    emitQuad(vec2(-1.0), traced, 0, planet, presence);
    vec2 mark = vec2(markTexel()) * pixel - 1.0;
    emitQuad(mark, mark + pixel, 1, planet, presence);
}
