#include "f1.glsl"
#include "missing.glsl"
%%
float x;
