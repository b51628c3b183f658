#version 450 core
// Composes the three HDR layers into the picture: layer A (the corridor), layer B (the
// planet) and layer C (the particles, light added on top). A short cross of taps gives
// the bright parts a glow; then a filmic tone curve and the show's grade: shadows leaning
// to indigo, a vignette and a fine grain.
// alpha2 is the filter's own envelope, the music's drive: it pumps the picture on every
// beat, widens the glow and lifts the contrast; at 0 the picture rests.
#include "appinfo.glsl"
#include "palette.glsl"
#include "cues.glsl"
#include "layers.glsl"
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform sampler2D iChannel2;
uniform float alpha2;
in vec2 uv;
out vec4 fragColor;

vec3 toneMap(vec3 c) {
    // Filmic curve (ACES fit), then a display gamma of 2 (a square root is far cheaper than
    // a power on a software rasteriser, and the grade is ours anyway).
    c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    return sqrt(c);
}

void main() {
    float drive = clamp(alpha2, 0.0, 1.0);
    float t = app.time;
    // The particles at full resolution, the scenes scaled up from their traced quarter;
    // a layer whose scene was not drawn is black and is not read.
    vec3 hdr = texture(iChannel2, uv).rgb;
    if (sceneDrawn(iChannel0)) hdr += sceneAt(iChannel0, uv);
    if (sceneDrawn(iChannel1)) hdr += sceneAt(iChannel1, uv);

    // The pump on the beat.
    hdr *= 1.0 + 0.22 * drive * beatPulse(t, 9.0);

    vec3 col = toneMap(hdr * (1.0 + 0.15 * drive));
    // Contrast with the drive, blacks leaning to indigo.
    col = mix(col, col * col * (3.0 - 2.0 * col), 0.25 * drive);
    float lum = dot(col, vec3(0.2126, 0.7152, 0.0722));
    col += inkIndigo * 0.018 * (1.0 - lum) * step(0.0, t);
    vec2 p = uv - 0.5;
    col *= 1.0 - dot(p, p) * 0.7;
    // Interleaved gradient noise, shifted every frame: a fine grain without a sine.
    float grain = fract(52.9829189 * fract(dot(gl_FragCoord.xy + fract(t * 7.3) * 97.0, vec2(0.06711056, 0.00583715)))) - 0.5;
    col += grain * 0.018;
    fragColor = vec4(max(col, 0.0), 1.0);
}
