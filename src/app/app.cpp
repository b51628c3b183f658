#include "app/app.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <nanovg.h>
#define NANOVG_GL3
#include <nanovg_gl.h>

#include <iostream>

#include "logger/logger.h"
#include "platform/process.h"

namespace {

App* appOf(GLFWwindow* window) { return static_cast<App*>(glfwGetWindowUserPointer(window)); }

}  // namespace

// The GLFW callbacks: each hands its event to the App's event target.
struct AppEvents {
    static WindowEvents* of(GLFWwindow* window) { return appOf(window)->events; }
    static void key(GLFWwindow* w, int key, int scancode, int action, int mods) {
        of(w)->onKey(key, scancode, action, mods);
    }
    static void cursorPos(GLFWwindow* w, double x, double y) { of(w)->onCursorPos(x, y); }
    static void cursorEnter(GLFWwindow* w, int entered) { of(w)->onCursorEnter(entered); }
    static void mouseButton(GLFWwindow* w, int button, int action, int mods) {
        of(w)->onMouseButton(button, action, mods);
    }
    static void scroll(GLFWwindow* w, double dx, double dy) { of(w)->onScroll(dx, dy); }
    static void windowClose(GLFWwindow* w) { of(w)->onWindowClose(); }
    static void windowSize(GLFWwindow* w, int width, int height) {
        App* app = appOf(w);
        if (app->followWindowSize) {
            app->width = width;
            app->height = height;
        }
        app->events->onWindowSize(width, height);
    }
    static void framebufferSize(GLFWwindow* w, int width, int height) { of(w)->onFramebufferSize(width, height); }
    static void windowPos(GLFWwindow* w, int x, int y) { of(w)->onWindowPos(x, y); }
    static void iconify(GLFWwindow* w, int iconified) { of(w)->onIconify(iconified); }
    static void focus(GLFWwindow* w, int focused) { of(w)->onFocus(focused); }
};

namespace {

// GLFW's one funnel for its errors: each becomes an Error record, so a start that fails
// (no display, no OpenGL 4.5 context) says why.
void glfwErrorCallback(int code, const char* description) {
    LOG(Error) << "GLFW error 0x" << std::hex << code << ": " << description;
}

}  // namespace

App::App(int32_t w, int32_t h, const char* title, bool fullscreen) {
    initialized = init(w, h, title, fullscreen);
}

App::~App() {
    if (!initialized) return;
    nvgDeleteGL3(vg);
    glfwTerminate();
}

bool App::init(int32_t w, int32_t h, const char* title, bool fullscreen) {
    // Start-up output may go to a pipe whose reader has gone (`brimo52 | head -1`); that
    // must not end the show.
    ignoreBrokenPipes();
    // Before glfwInit, so a failing initialisation is reported too.
    glfwSetErrorCallback(glfwErrorCallback);
    // The next App of this process (offline renderers start one after another) must find
    // the display server still accepting connections when this one terminates GLFW.
    holdDisplayConnection();
    // A display server that goes away mid-show ends the process with a message, not a crash.
    exitOnDisplayLoss();
    // Frames allocate and free the same memory over and over; keep it rather than fault it
    // back in every frame.
    keepFrameMemory();
    if (!glfwInit()) return false;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);

    if (fullscreen) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) {
            glfwWindowHint(GLFW_RED_BITS, mode->redBits);
            glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
            glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
            glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
            window = glfwCreateWindow(mode->width, mode->height, title, monitor, nullptr);
            width = mode->width;
            height = mode->height;
        }
    } else {
        window = glfwCreateWindow(w, h, title, nullptr, nullptr);
        width = w;
        height = h;
    }

    if (!window) {
        glfwTerminate();
        return false;
    }

    glfwMakeContextCurrent(window);
    glfwSetWindowUserPointer(window, this);

    int version = gladLoadGL(glfwGetProcAddress);
    if (version == 0) {
        LOG(Error) << "Failed to initialize OpenGL context";
        glfwTerminate();
        return false;
    }
    LOG(Info) << "Running over OpenGL " << GLAD_VERSION_MAJOR(version) << "." << GLAD_VERSION_MINOR(version);

    glfwSetKeyCallback(window, AppEvents::key);
    glfwSetCursorPosCallback(window, AppEvents::cursorPos);
    glfwSetCursorEnterCallback(window, AppEvents::cursorEnter);
    glfwSetMouseButtonCallback(window, AppEvents::mouseButton);
    glfwSetScrollCallback(window, AppEvents::scroll);
    glfwSetWindowCloseCallback(window, AppEvents::windowClose);
    glfwSetWindowSizeCallback(window, AppEvents::windowSize);
    glfwSetFramebufferSizeCallback(window, AppEvents::framebufferSize);
    glfwSetWindowPosCallback(window, AppEvents::windowPos);
    glfwSetWindowIconifyCallback(window, AppEvents::iconify);
    glfwSetWindowFocusCallback(window, AppEvents::focus);

    glfwMakeContextCurrent(window);

    std::cout << "Starting NanoVG" << std::endl;
    vg = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES | NVG_DEBUG);
    if (!vg) {
        LOG(Error) << "Failed to initialize NanoVG context";
        glfwTerminate();
        return false;
    }
    return true;
}

float App::pixelRatio() {
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    return static_cast<float>(framebufferWidth) / static_cast<float>(width);
}
