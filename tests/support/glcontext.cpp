/*
 * Gives GL tests one hidden window, whose context is made on first use, and helpers that link
 * programs and read state and pixels back. The fixture triggers the creation before each test
 * body. The helpers call GL directly, so that context must already be current on their thread.
 */
#include "glcontext.h"

const char* const pointVertexSource = R"(#version 450
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// The corners run bottom left, bottom right, top left, top right, so the strip's two triangles
// share a diagonal and fill clip space from -1 to 1.
const char* const quadGeometrySource = R"(#version 450
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
void main() {
    gl_Position = vec4(-1.0, -1.0, 0.0, 1.0); EmitVertex();
    gl_Position = vec4( 1.0, -1.0, 0.0, 1.0); EmitVertex();
    gl_Position = vec4(-1.0,  1.0, 0.0, 1.0); EmitVertex();
    gl_Position = vec4( 1.0,  1.0, 0.0, 1.0); EmitVertex();
    EndPrimitive();
}
)";

GLFWwindow* sharedGlWindow() {
    // The initialiser runs once, so a failure is kept too: later calls return the same nullptr
    // without another try.
    static GLFWwindow* window = [] () -> GLFWwindow* {
        if (!glfwInit()) return nullptr;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* w = glfwCreateWindow(256, 256, "gl test", nullptr, nullptr);
        if (!w) return nullptr;
        glfwMakeContextCurrent(w);
        // Loading needs a current context, hence after glfwMakeContextCurrent.
        if (!gladLoadGL(glfwGetProcAddress)) return nullptr;
        return w;
    }();
    return window;
}

void GlTest::SetUp() {
    // A fatal failure here makes GoogleTest skip the test body.
    ASSERT_NE(sharedGlWindow(), nullptr) << "no OpenGL 4.5 core context (is DISPLAY set?)";
}

std::vector<float> readPixelsRgba32f(int x, int y, int w, int h) {
    std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

GLint glInteger(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint glIndexedInteger(GLenum target, GLuint index) {
    GLint value = -1;
    glGetIntegeri_v(target, index, &value);
    return value;
}

GLuint linkProgram(const std::vector<std::pair<GLenum, const char*>>& stages) {
    GLuint program = glCreateProgram();
    for (const auto& [type, source] : stages) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Attached shaders live on with the program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // Compile status is not queried, because a stage that failed to compile makes the link fail as
    // well.
    if (linked == 0) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::vector<unsigned char> readPresentedPixels(int x, int y, int w, int h) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The read buffer is state of the bound framebuffer, so binding comes before glReadBuffer.
    // Framebuffer 0 stays bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
