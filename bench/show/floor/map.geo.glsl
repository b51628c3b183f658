#version 450 core
#include "fullscreen-quad.glsl"
