#version 450 core
// A point of light. The colour is premultiplied by the point's coverage, so the additive
// composition in the filter and the blending of the layer agree on how bright it is.
in vec3 color;
in float alpha;
out vec4 fragColor;

void main() {
    if (alpha <= 0.0) discard;
    fragColor = vec4(color * alpha, alpha);
}
