#version 450 core
// The particles as sized points, coloured from layer A at their place on screen.
layout(location = 0) in vec3 position;
uniform mat4 model;
uniform mat4 view;
uniform mat4 proj;
uniform int nbPoints;
uniform vec2 iResolution;
uniform vec3 uColor;
uniform sampler2D cubemap;
#include "appinfo.glsl"
// During the draw, storage binding 1 holds the point buffer itself (the compute passes
// leave it there), so this block is the particle records, not the game state.
layout(std430, binding = 1) buffer GameState {
    vec4 records[];
} cloud;
out vec3 color;
out float alpha;

void main() {
    vec4 record = cloud.records[gl_VertexID];
    vec4 viewPos = view * model * vec4(position, 1.0);
    gl_Position = proj * viewPos;
    gl_PointSize = clamp(2.5 * (iResolution.y / 600.0) * 5.0 / max(-viewPos.z, 0.1), 1.0, 6.0);

    vec2 screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;
    vec3 scene = textureLod(cubemap, clamp(screen, 0.0, 1.0), 0.0).rgb;
    float twinkle = 0.5 + 0.5 * sin(record.w * 6.2832 + app.time * 3.0 + float(gl_VertexID) / float(nbPoints));
    color = uColor + scene * 1.5 + vec3(0.25, 0.35, 0.6) * twinkle;
    alpha = clamp(app.time + 1.0, 0.0, 1.0);
}
