#include "f1.glsl"
#include "f1.glsl"
#include "f1.glsl"
#include "f1.glsl"
%%
#include "f2.glsl"
#include "f2.glsl"
#include "f2.glsl"
#include "f2.glsl"
%%
vec4 colour = vec4(1.0);
vec4 other = vec4(0.5);
