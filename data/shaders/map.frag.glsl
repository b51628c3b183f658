#version 450 core
// The two scene layers. mainSwitch 0: layer A, a tunnel flight; mainSwitch 2: layer B, a
// rotating kaleidoscope. Channels arrive as slider0..slider11; slider1 is the
// exposure of either layer in stops.
#include "appinfo.glsl"
#include "gamestate-uniform.glsl"
uniform int mainSwitch;
uniform sampler2D iChannel1;
uniform float slider0, slider1, slider2, slider3, slider4, slider5;
uniform float slider6, slider7, slider8, slider9, slider10, slider11;
in vec2 uv;
out vec4 fragColor;

vec3 palette(float t) {
    return 0.5 + 0.5 * cos(6.2832 * (t + vec3(0.0, 0.33, 0.67)));
}

// Layer A. slider0: travel; slider2: ring width; slider3: twist; slider4: hue;
// slider5: ring brightness; slider6: fade; slider7: finale; slider8: wall hue;
// slider9: light; slider10 and slider11: accents.
vec3 sceneA(vec2 p) {
    if (slider6 <= 0.0) return vec3(0.0);  // faded out: skip the work
    float r = max(length(p), 1e-3);
    float depth = 0.35 / r + slider0 * 4.0;
    float angle = atan(p.y, p.x) / 6.2832 + slider3 * 0.05 / r + gs.swirl.y * 0.1;
    float rings = smoothstep(clamp(slider2, 0.005, 0.5), 0.0, abs(fract(depth) - 0.5));
    float spokes = smoothstep(0.45, 0.5, abs(fract(angle * 8.0) - 0.5));
    vec3 wall = palette(slider4 * 0.2 + slider8 + depth * 0.05 + slider7 * 0.5);
    vec3 col = wall * (0.15 + slider9) * (rings * (0.5 + slider5) + spokes * 0.3);
    col *= smoothstep(0.0, 0.6, r);  // the far end fades into the dark
    col += vec3(1.0, 0.8, 0.6) * (slider10 + slider11) * 0.8 * exp(-r * 3.0);
    return col * clamp(slider6, 0.0, 1.0) * 2.0;
}

// Layer B. slider0: rotation; slider2: brightness; slider3: zoom; slider8: saturation;
// slider9: folds; slider10: fade.
vec3 sceneB(vec2 p) {
    if (slider10 <= 0.0) return vec3(0.0);
    float a = slider0 * 0.02;
    p = mat2(cos(a), sin(a), -sin(a), cos(a)) * p * (1.5 / max(slider3, 0.1));
    float folds = clamp(slider9, 0.5, 15.0);
    float sectors = 3.0 + floor(folds * 0.5);
    float ang = atan(p.y, p.x);
    float seg = 6.2832 / sectors;
    ang = abs(mod(ang, seg) - seg * 0.5);
    vec2 q = vec2(cos(ang), sin(ang)) * length(p);
    float v = sin(q.x * (6.0 + folds) - app.time) * cos(q.y * 9.0 + app.time * 0.7);
    vec3 col = mix(vec3(0.6), palette(v * 0.3 + 0.6), clamp(slider8 * 2.0, 0.0, 1.0));
    col *= smoothstep(0.0, 1.0, abs(v)) * (0.3 + slider2) * 1.5;
    return col * clamp(slider10, 0.0, 1.0);
}

void main() {
    vec2 p = (uv - 0.5) * app.resolution / app.resolution.y * 2.0;
    vec3 col = mainSwitch == 2 ? sceneB(p) : sceneA(p);
    col *= exp2(slider1);  // exposure in stops
    fragColor = vec4(col, 1.0);
}
