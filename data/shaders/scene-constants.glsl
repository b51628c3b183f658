// Fixed figures of the two scenes, shared by their per-frame setup and their tracing.
#ifndef SCENE_CONSTANTS_GLSL
#define SCENE_CONSTANTS_GLSL

// The corridor of gates.
const int gateCount = 11;
const float gateSpacing = 1.2;
const float gateFog = 0.13;
const float floorLevel = -1.3;

#endif
