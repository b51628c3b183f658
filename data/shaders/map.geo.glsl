#version 450 core
// Turns the single point of a scene pass into its geometry. The scenes are smooth light,
// so they are traced at half the resolution along each axis: one quad covers the lower
// left quarter of the layer, and the filter scales it up. A second quad, one texel in the
// layer's top right corner, marks the layer as drawn, so the filter skips layers that
// are not. A layer that is faded out emits nothing: its target keeps the clear colour,
// black, and the pass costs nothing.
layout(points) in;
layout(triangle_strip, max_vertices = 8) out;
#include "appinfo.glsl"
uniform int mainSwitch;
uniform float slider6;   // presence of layer A
uniform float slider10;  // presence of layer B
out vec2 uv;             // 0..1 across the traced quarter, origin bottom left
flat out int marker;     // 1 on the drawn-mark texel

void emitQuad(vec2 lo, vec2 hi, int isMarker) {
    const vec2 corners[4] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        uv = corners[i];
        marker = isMarker;
        gl_Position = vec4(mix(lo, hi, corners[i]), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}

void main() {
    float presence = mainSwitch == 2 ? slider10 : slider6;
    if (presence <= 0.0) return;
    emitQuad(vec2(-1.0), vec2(0.0), 0);
    emitQuad(vec2(1.0) - 2.0 / max(app.resolution, vec2(1.0)), vec2(1.0), 1);
}
