#version 450 core
// One-pixel points.
layout(location = 0) in vec3 position;
uniform mat4 model;
uniform mat4 view;
uniform mat4 proj;
uniform int nbPoints;
uniform vec2 iResolution;
uniform vec3 uColor;
uniform sampler2D cubemap;
#include "blocks.glsl"
// At the draw, storage point 1 holds the point buffer.
layout(std430, binding = 1) buffer GameState {
    vec4 records[];
} cloud;
out vec3 color;

void main() {
    gl_Position = proj * view * model * vec4(position + cloud.records[gl_VertexID].w * 1e-9, 1.0);
    gl_PointSize = 1.0;
    color = uColor + textureLod(cubemap, vec2(0.5), 0.0).rgb * 1e-9 +
            vec3(float(nbPoints) * 1e-9 + iResolution.x * 1e-9 + app.time * 1e-9);
}
