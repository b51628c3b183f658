#version 450 core
in vec3 color;
in float alpha;
out vec4 fragColor;

void main() {
    // Round, soft-edged points.
    vec2 d = gl_PointCoord * 2.0 - 1.0;
    float r2 = dot(d, d);
    if (r2 > 1.0) discard;
    float a = (1.0 - r2) * alpha;
    fragColor = vec4(color * a, a);
}
