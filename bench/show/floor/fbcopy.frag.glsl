#version 450 core
#include "blocks.glsl"
uniform sampler2D iChannel0;
out vec4 fragColor;

void main() {
    fragColor = vec4(texelFetch(iChannel0, ivec2(gl_FragCoord.xy), 0).rgb + app.time * 1e-9, 1.0);
}
