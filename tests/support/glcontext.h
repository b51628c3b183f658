#pragma once
// A hidden window with an OpenGL 4.5 core context for GL tests on llvmpipe.
//
// The first call creates the window and loads the GL entry points; the context then stays
// current on the calling thread until the test binary exits. Needs a display (the test
// command starts Xvfb when there is none).

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Returns the shared hidden window, or nullptr when no 4.5 core context can be had.
GLFWwindow* sharedGlWindow();

// The window's presented picture in the rectangle at (x, y), w x h pixels, in GL's window
// coordinates (y up): RGBA8 rows, bottom row first. Mesa's software renderer keeps the
// presented picture in the back buffer after the swap, so that is where it is read; binds
// framebuffer 0 and sets the pack alignment to 1.
std::vector<unsigned char> readPresentedPixels(int x, int y, int w, int h);

// Fixture for GL suites: fails the test at once when there is no context.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// Shader stages for full-screen test passes drawn as a single point without attributes:
// a vertex stage that places the point, and a geometry stage that turns it into a quad
// covering the whole target.
extern const char* const pointVertexSource;
extern const char* const quadGeometrySource;

// A program linked straight from GLSL sources, one per stage type, outside the Shader
// class (a stand-in that a test makes current). 0 when a stage fails to compile or the
// program fails to link. The caller deletes it.
GLuint linkProgram(const std::vector<std::pair<GLenum, const char*>>& stages);

// glGetIntegerv / glGetIntegeri_v of one value, -1 when GL writes nothing.
GLint glInteger(GLenum name);
GLint glIndexedInteger(GLenum target, GLuint index);

// Reads back a w x h RGBA float rectangle from the framebuffer bound for reading.
std::vector<float> readPixelsRgba32f(int x, int y, int w, int h);
