#include "f1.glsl"
%%
#INCLUDE "f2.glsl"
%%
#include "sub\sub\f3.glsl" 	
%%
#include "f4.glsl"
%%
float deepest;
