#version 450 core
// Lays the particles out afresh: a sphere shell, evenly spread (golden-angle spiral);
// w holds each particle's phase.
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
uniform int nbPoints;

void main() {
    uint i = gl_WorkGroupID.x;
    if (i >= uint(nbPoints)) return;
    float n = float(max(nbPoints, 1));
    float k = float(i) + 0.5;
    float z = 1.0 - 2.0 * k / n;
    float r = sqrt(max(0.0, 1.0 - z * z));
    float phi = k * 2.39996323;
    points[i] = vec4(r * cos(phi), r * sin(phi), z, fract(k * 0.618034));
}
