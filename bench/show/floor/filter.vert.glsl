#version 450 core
#include "fullscreen-point.glsl"
