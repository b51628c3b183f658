// Turns the single point of a full-screen pass into a quad covering the target.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
out vec2 uv;  // 0..1 across the target, origin bottom left

void main() {
    const vec2 corners[4] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        uv = corners[i] * 0.5 + 0.5;
        gl_Position = vec4(corners[i], 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
