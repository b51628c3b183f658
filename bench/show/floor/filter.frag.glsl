#version 450 core
// The plain sum of the three layers.
#include "blocks.glsl"
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform sampler2D iChannel2;
uniform float alpha2;
out vec4 fragColor;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 sum = texelFetch(iChannel0, texel, 0).rgb + texelFetch(iChannel1, texel, 0).rgb * alpha2 +
               texelFetch(iChannel2, texel, 0).rgb;
    fragColor = vec4(sum + app.time * 1e-9, 1.0);
}
