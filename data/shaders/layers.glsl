// How the scene layers are stored: traced at half resolution along each axis into the
// lower left corner of their layer (the traced part, `tracedSize` texels), with the texel
// just above its top left corner marking that the scene was drawn at all (it is then
// white; a cleared layer is black there). Alpha cannot carry the mark: the layers are
// cleared to an alpha of 0 or 1, and premultiplied blending over an alpha of 1 gives 1
// whatever is drawn. Sizes follow the framebuffer size in "AppInfo", which is what the
// viewport of every pass follows, so a resized window keeps passes and reads in step.
// Needs appinfo.glsl.
#ifndef LAYERS_GLSL
#define LAYERS_GLSL

// The production keeps its clears and scene passes inside the traced part and the mark row
// with the same scale (gpu::sceneScale).
const float sceneScale = 0.5;

// Texels of a layer that a scene pass traces, along each axis.
vec2 tracedSize() {
    return floor(max(app.resolution, vec2(2.0)) * sceneScale);
}

// The drawn mark: the texel just above the traced part's top left corner.
ivec2 markTexel() {
    return ivec2(0, int(tracedSize().y));
}

// The per-frame part of scaling a layer up (sceneAt): the traced size in texels (xy) and
// one texel in texture coordinates (zw). Both scene layers have the same size.
vec4 sceneUpscale(sampler2D layer) {
    return vec4(tracedSize(), 1.0 / vec2(textureSize(layer, 0)));
}

// A scene layer at a point of the screen (0..1), scaled up from its traced quarter: the
// nearest traced texel, blended along each axis towards its neighbour on that side (the
// layers are sampled with nearest filtering). For a scale of 2 this is bilinear filtering
// but for the diagonal neighbour's sixteenth, with three reads instead of four. `upscale`
// comes from sceneUpscale.
vec3 sceneAt(sampler2D layer, vec2 at, vec4 upscale) {
    vec2 texel = upscale.zw;
    vec2 traced = upscale.xy;
    vec2 pos = at * traced - 0.5;
    vec2 nearest = floor(pos + 0.5);
    vec2 offset = pos - nearest;  // -0.5..0.5 from the nearest texel's centre
    vec2 last = (traced - 0.5) * texel;
    vec2 centre = min((nearest + 0.5) * texel, last);
    vec2 toward = vec2(offset.x < 0.0 ? -texel.x : texel.x, offset.y < 0.0 ? -texel.y : texel.y);
    vec3 c = texture(layer, centre).rgb;
    vec3 alongX = texture(layer, min(centre + vec2(toward.x, 0.0), last)).rgb;
    vec3 alongY = texture(layer, min(centre + vec2(0.0, toward.y), last)).rgb;
    return c + (alongX - c) * abs(offset.x) + (alongY - c) * abs(offset.y);
}

// The nearest traced texel of a scene layer: cheap, for sampling it as light.
vec3 sceneNear(sampler2D layer, vec2 at) {
    vec2 traced = tracedSize();
    return texture(layer, (clamp(at, 0.0, 1.0) * (traced - 1.0) + 0.5) / vec2(textureSize(layer, 0))).rgb;
}

bool sceneDrawn(sampler2D layer) {
    return texelFetch(layer, markTexel(), 0).r > 0.5;
}

#endif
