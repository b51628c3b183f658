#pragma once
// The math types shared with the shaders: 32-bit float vectors and a column-major 4x4
// float matrix laid out as in GLSL (a vec3 is 12 bytes; element [c][r] is column c,
// row r), handed to GL untransposed.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using mat4 = glm::mat4;

static_assert(sizeof(vec3) == 12, "vec3 must match GLSL's tightly packed client layout");
static_assert(sizeof(mat4) == 64, "mat4 must be 16 floats");
