#version 450 core
// Composes the three HDR layers into the picture: layer A (scene), layer B (second scene)
// and layer C (particles), tone mapped, with the alpha2 envelope lifting layer B's glow.
#include "appinfo.glsl"
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform sampler2D iChannel2;
uniform float alpha2;
in vec2 uv;
out vec4 fragColor;

vec3 toneMap(vec3 c) {
    // Filmic curve (ACES fit), then display gamma.
    c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    return pow(c, vec3(1.0 / 2.2));
}

void main() {
    vec3 a = texture(iChannel0, uv).rgb;
    vec3 b = texture(iChannel1, uv).rgb;
    vec3 c = texture(iChannel2, uv).rgb;
    vec3 hdr = a + b * (0.6 + 0.4 * clamp(alpha2, 0.0, 1.0)) + c;
    vec2 p = uv - 0.5;
    float vignette = 1.0 - dot(p, p) * 0.9;
    // A touch of animated grain keeps gradients from banding.
    float grain = fract(sin(dot(uv * app.resolution + app.time, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    fragColor = vec4(toneMap(hdr * vignette) + grain * 0.02, 1.0);
}
