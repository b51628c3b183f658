#include "main/demo.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

Demo::Demo(int32_t w, int32_t h, const char* title, bool playback) : App(w, h, title, playback) {}

void Demo::render() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
}
