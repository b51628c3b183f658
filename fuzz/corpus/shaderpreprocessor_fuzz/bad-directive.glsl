#include <f1.glsl>
%%
unused
