// How the scene layers are stored: traced at half resolution along each axis into the
// lower left quarter of their layer, with the layer's top right texel marking that the
// scene was drawn at all (it is then white; a cleared layer is black there). Alpha cannot
// carry the mark: the layers are cleared to an alpha of 0 or 1, and premultiplied blending
// over an alpha of 1 gives 1 whatever is drawn.
#ifndef LAYERS_GLSL
#define LAYERS_GLSL

const float sceneScale = 0.5;

// A scene layer at a point of the screen (0..1), scaled up with bilinear filtering made of
// four nearest samples (the layers are sampled with nearest filtering), kept inside the
// traced quarter.
vec3 sceneAt(sampler2D layer, vec2 at) {
    vec2 size = vec2(textureSize(layer, 0));
    vec2 pos = at * size * sceneScale - 0.5;
    vec2 f = fract(pos);
    vec2 texel = 1.0 / size;
    vec2 last = vec2(sceneScale) - 0.5 * texel;
    vec2 lo = min((floor(pos) + 0.5) * texel, last);
    vec2 hi = min(lo + texel, last);
    vec3 bottom = mix(texture(layer, lo).rgb, texture(layer, vec2(hi.x, lo.y)).rgb, f.x);
    vec3 top = mix(texture(layer, vec2(lo.x, hi.y)).rgb, texture(layer, hi).rgb, f.x);
    return mix(bottom, top, f.y);
}

// The nearest traced texel of a scene layer: cheap, for sampling it as light.
vec3 sceneNear(sampler2D layer, vec2 at) {
    return texture(layer, min(at, vec2(0.999)) * sceneScale).rgb;
}

bool sceneDrawn(sampler2D layer) {
    return texelFetch(layer, textureSize(layer, 0) - 1, 0).r > 0.5;
}

#endif
