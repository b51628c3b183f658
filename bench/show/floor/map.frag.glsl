#version 450 core
// Near-black layers; every input the production sets stays active.
#include "blocks.glsl"
#include "..\..\..\data\shaders\gamestate-uniform.glsl"
uniform int mainSwitch;
uniform sampler2D iChannel1;
uniform float slider0, slider1, slider2, slider3, slider4, slider5;
uniform float slider6, slider7, slider8, slider9, slider10, slider11;
out vec4 fragColor;

void main() {
    float s = slider0 + slider1 + slider2 + slider3 + slider4 + slider5 + slider6 + slider7 + slider8 + slider9 +
              slider10 + slider11 + gs.lastTime + app.time + float(mainSwitch) + texture(iChannel1, vec2(0.5)).r;
    fragColor = vec4(vec3(s * 1e-9), 1.0);
}
