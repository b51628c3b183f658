// One point in, a quad covering the target out.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

void main() {
    for (int i = 0; i < 4; ++i) {
        gl_Position = vec4(float(i & 1) * 2.0 - 1.0, float(i >> 1) * 2.0 - 1.0, 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
