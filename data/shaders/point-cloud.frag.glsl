#version 450 core
// A soft round sprite. The colour is premultiplied by its coverage, so the additive
// composition in the filter and the blending of the layer agree on how bright it is.
in vec3 color;
in float alpha;
in float sharpness;
out vec4 fragColor;

void main() {
    vec2 d = gl_PointCoord * 2.0 - 1.0;
    float r2 = dot(d, d);
    if (r2 > 1.0 || alpha <= 0.0) discard;
    // Tiny points keep flat coverage so they do not vanish between pixel centres.
    float falloff = mix(1.0, (1.0 - r2) * (1.0 - r2), sharpness);
    float a = alpha * falloff;
    fragColor = vec4(color * a, a);
}
