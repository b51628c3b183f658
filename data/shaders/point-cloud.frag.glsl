#version 450 core
// A point of light, written premultiplied by its coverage: the frame leaves premultiplied
// blending on (one, one minus source alpha), so points lay over each other as light does,
// and the filter adds the layer's colour to the scenes.
in vec3 color;
in float alpha;
out vec4 fragColor;

void main() {
    fragColor = vec4(color * alpha, alpha);
}
