#include "f1.glsl"
float a;
%%
#include "sub\f0.glsl"
float b;
