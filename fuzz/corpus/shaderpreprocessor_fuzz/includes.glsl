#version 450
#include "f1.glsl"
void main() { gl_Position = vec4(noise(1.0)); }
%%
#include "sys:defines"
float noise(float x) { return fract(sin(x) * A); }
