#version 450 core
// The points on a line through the origin.
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points {
    vec4 points[];
};
uniform int nbPoints;

void main() {
    uint i = gl_WorkGroupID.x;
    if (i >= uint(nbPoints)) return;
    points[i] = vec4(float(i) / float(nbPoints) - 0.5, 0.0, 0.0, 0.0);
}
