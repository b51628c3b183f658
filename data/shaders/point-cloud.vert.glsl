#version 450 core
// The particles as fine sparks of light, drawn through the show's camera with its 4:3
// projection fitted to the framebuffer. In the corridor they carry the colours of layer A
// (the "cubemap" sampler), as the planet's ring they are lit by its sun, shadowed and
// hidden by the planet, at the close they glow in the finale's warm inks; a push from the
// cursor makes them glow (the record's w). Positions come from the point buffer, which the
// compute programs keep (formations.glsl).
layout(location = 0) in vec3 position;
uniform mat4 model;
uniform mat4 view;
uniform mat4 proj;
uniform int nbPoints;
uniform vec2 iResolution;
uniform vec3 uColor;
// The layer's size over the picture's: below 1 for a preview that the filter scales up.
uniform float layerScale;
uniform sampler2D cubemap;
#include "appinfo.glsl"
// During the draw, storage binding 1 holds the point buffer itself (the compute passes
// leave it there), so this block is the particle records, not the game state.
layout(std430, binding = 1) buffer GameState {
    vec4 records[];
} cloud;
#include "camera.glsl"
#include "layers.glsl"
#include "palette.glsl"
#include "formations.glsl"
out vec3 color;
out float alpha;

// The grain's light as part of the planet's ring.
vec3 ringLight(vec3 v, vec3 ray, float t) {
    vec3 sun = sunDirection(cueSunB());
    float strength = 0.25 + 2.2 * cueSunB() + 0.12 * cueFlareB();
    float shadow = planetHit(v, sun) > 0.0 ? 0.06 : 1.0;
    // Ice scatters forwards: grains between the camera and the sun shine brightest.
    float forward = pow(max(dot(ray, sun), 0.0), 8.0);
    float r = length(v - planetCenter);
    float dust = 0.45 + ringDensity(r);
    vec3 tint = mix(inkAmber, vec3(1.0, 0.93, 0.82), 0.65);
    return tint * dust * strength * shadow * (0.3 + 3.0 * forward);
}

void main() {
    float t = app.time;
    vec4 viewPos = view * model * vec4(position, 1.0);
    vec4 clip = proj * viewPos;
    // The projection is built for 4:3; fit it to the framebuffer so figures stay round,
    // and follow the second scene's zoom.
    float aspect = app.resolution.x / max(app.resolution.y, 1.0);
    float zoom = cueZoomB();
    clip.x *= iResolution.x / iResolution.y / aspect;
    clip.xy /= zoom;
    gl_Position = clip;

    uint id = uint(gl_VertexID);
    vec4 h = hash4(id);
    float depth = max(-viewPos.z, 0.05);
    float heat = cloud.records[gl_VertexID].w;

    // Light from layer A: each particle takes the colour of its own spot of the scene
    // (fixed per particle), so the cloud carries the scene's inks, made richer, at a
    // brightness of its own: coloured sparks in front of the scene, not white holes in it.
    vec3 around = sceneNear(cubemap, 0.5 + (h.xy - 0.5) * 0.9) + 1e-4;
    float peak = max(max(around.r, around.g), around.b);
    vec3 hue = around / peak;
    hue = clamp(mix(vec3(dot(hue, vec3(0.3333))), hue, 1.8), 0.0, 1.0);
    float twinkle = 0.55 + 0.45 * sin(t * (3.0 + 5.0 * h.z) + h.y * tau);
    // A pulse of light runs along the thread (the figures are laid out in index order),
    // once round per bar.
    float along = fract(float(id) / float(max(nbPoints, 1)) - t * 0.5);
    twinkle += 1.5 * exp(-along * 40.0) * cueFadeA();
    vec3 corridor = uColor + hue * (0.35 + 0.45 * min(peak, 2.0)) * (0.6 + 0.9 * h.w * twinkle);

    float ring = smoothstep(24.5, 26.5, t) * (1.0 - smoothstep(55.5, 57.0, t));
    // The ray from the eye to the particle (a particle flung through the eye must not make
    // it undefined).
    float eyeDistance = max(length(viewPos.xyz), 1e-4);
    vec3 ray = viewPos.xyz / eyeDistance;
    vec3 c = mix(corridor, ringLight(viewPos.xyz, ray, t), ring);
    // The burst of the sun floods the flung grains with its light.
    c += vec3(1.0, 0.8, 0.55) * smoothstep(53.0, 55.0, t) * (1.0 - smoothstep(55.5, 57.0, t)) * 2.0;
    // At the close the corridor is gone; the gathered coil glows in the finale's warm inks.
    float close = smoothstep(74.0, 77.0, t);
    c = mix(c, mix(inkAmber, inkRose, h.x * 0.6) * (0.7 + 0.5 * twinkle), close);
    // The ring's grains glint on the beat while the music drives.
    c *= 1.0 + 0.8 * ring * cueDrive() * beatPulse(t, 6.0) * h.w;
    c += mix(inkTeal, vec3(1.0), 0.4) * (heat * 0.5);

    float a = smoothstep(-0.05, 0.3, t);
    // Hidden behind the planet.
    float planetT = planetHit(vec3(0.0), ray);
    if (planetT > 0.0 && planetT < eyeDistance) a *= 1.0 - ring;
    // The finale's sparks arrive after the burst and thin out into the corridor's depth.
    if (t > 57.0) a *= smoothstep(57.0, 58.2, t) * smoothstep(22.0, 10.0, depth);
    // The closing seed goes out.
    a *= 1.0 - smoothstep(79.0, 79.4, t);
    // Fine sparks: small points keep the rasteriser's work (and the picture) light;
    // the nearest grow to two pixels.
    float size = 9.0 / (depth * zoom) * (app.resolution.y / 720.0);
    gl_PointSize = clamp(size, 1.0, 2.0);
    color = c * (0.8 + 0.4 * h.z);
    alpha = clamp(a, 0.0, 1.0);
    if (layerScale > 0.0 && layerScale < 1.0) {
        // On a preview's coarser layer a spark covers more of the picture than it does at
        // full size; it is dimmed to the light it has there (its area, in layer pixels).
        float full = clamp(size / layerScale, 1.0, 2.0) * layerScale;
        alpha *= full * full / (gl_PointSize * gl_PointSize);
    }
    // A spark with no light is left out before it is rasterised: placed beyond the far
    // plane, it is clipped whole. (All of a point's fragments share its alpha, so this
    // drops exactly what a test per fragment would, without rasterising and shading it.)
    if (alpha <= 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
