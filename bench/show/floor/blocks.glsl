// The floor shader set of the show benchmark: every program of the production doing the
// least its interface allows (the same uniforms, blocks, stages and draws as a real set),
// so that the show's frame times can be set against the cost of the pipeline itself.
// The blocks are the production's own declarations.
#include "..\..\..\data\shaders\appinfo.glsl"
