#version 450 core
// Composes the three HDR layers into the picture: layer A (the corridor) and layer B (the
// planet), scaled up from their traced quarter, and layer C (the particles, light added on
// top); then a filmic tone curve and the show's grade: blacks leaning to indigo, a
// vignette and a fine grain.
// alpha2 is the filter's own envelope, the music's drive: it pumps the picture on every
// beat and lifts the contrast; at 0 the picture rests (worked out in filter.geo.glsl).
#include "appinfo.glsl"
#include "palette.glsl"
#include "layers.glsl"
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform sampler2D iChannel2;
uniform float alpha2;
in vec2 uv;
flat in vec4 grade;
flat in vec2 finish;
flat in vec4 upscale;
out vec4 fragColor;

void main() {
    // The particles' layer was drawn at the layers' size ("AppInfo"), which is this
    // pass's own for the full picture (texel for pixel) and a fraction of it for a preview
    // (the nearest texel: sparks stay sharp).
    vec3 hdr = texelFetch(iChannel2, ivec2(uv * app.resolution), 0).rgb;
    if (grade.x > 0.0) hdr += sceneAt(iChannel0, uv, upscale);
    if (grade.y > 0.0) hdr += sceneAt(iChannel1, uv, upscale);

    // Filmic curve (ACES fit), then a display gamma of 2 (a square root is far cheaper
    // than a power on a software rasteriser, and the grade is ours anyway).
    vec3 c = hdr * grade.z;
    c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    vec3 col = sqrt(c);
    // The drive lifts contrast and colour; at rest the picture is a little softer and paler.
    col = mix(col, col * col * (3.0 - 2.0 * col), grade.w);
    col = mix(vec3(dot(col, vec3(0.2126, 0.7152, 0.0722))), col, 0.85 + grade.w);
    col += inkIndigo * (finish.x * (1.0 - col.g));
    vec2 p = uv - 0.5;
    col *= 1.0 - dot(p, p) * 0.7;
    // Interleaved gradient noise, shifted every frame: a fine grain without a sine.
    float grain = fract(52.9829189 * fract(dot(gl_FragCoord.xy + finish.y, vec2(0.06711056, 0.00583715)))) - 0.5;
    fragColor = vec4(col + grain * 0.018, 1.0);
}
