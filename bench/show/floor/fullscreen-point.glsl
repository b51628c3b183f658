// The full-screen passes draw one point; the geometry stage makes the quad.
void main() {
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
