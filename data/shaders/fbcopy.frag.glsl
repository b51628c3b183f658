#version 450 core
// Copies a layer to the target texel for texel.
#include "appinfo.glsl"
uniform sampler2D iChannel0;
in vec2 uv;
out vec4 fragColor;

void main() {
    ivec2 texel = ivec2(uv * app.resolution);
    fragColor = vec4(texelFetch(iChannel0, texel, 0).rgb, 1.0);
}
