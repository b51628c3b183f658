#version 450 core
// Turns the filter's single point into a quad covering its viewport (the picture's place in
// the window), and works out once per frame what the composition needs: which scene layers
// were drawn (layers.glsl) and the grade that follows the drive (alpha2).
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
#include "appinfo.glsl"
#include "cues.glsl"
#include "layers.glsl"
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform float alpha2;
out vec2 uv;  // 0..1 across the picture, origin bottom left
// x: 1 when layer A was drawn; y: 1 when layer B was drawn; z: exposure with the beat's
// pump; w: contrast.
flat out vec4 grade;
// x: strength of the indigo in the blacks; y: shift of the grain this frame.
flat out vec2 finish;
// How the scene layers scale up to the window (layers.glsl, sceneUpscale).
flat out vec4 upscale;

void main() {
    float drive = clamp(alpha2, 0.0, 1.0);
    float t = app.time;
    const vec2 corners[4] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        // Outputs are undefined after each emitted vertex, so every vertex writes them all.
        grade = vec4(sceneDrawn(iChannel0) ? 1.0 : 0.0, sceneDrawn(iChannel1) ? 1.0 : 0.0,
                     (1.0 + 0.15 * drive) * (1.0 + 0.22 * drive * beatPulse(t, 9.0)), 0.25 * drive);
        upscale = sceneUpscale(iChannel0);
        finish = vec2(t >= 0.0 ? 0.018 : 0.0, fract(t * 7.3) * 97.0);
        uv = corners[i] * 0.5 + 0.5;
        gl_Position = vec4(corners[i], 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
