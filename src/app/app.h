#pragma once
// The base of the production object: one window with an OpenGL 4.5 core context, the GL
// entry points, a NanoVG context for 2-D overlays, and the routing of every GLFW window
// and input event to an overridable handler.
//
// There is exactly one App per process: GLFW is initialised by the constructor and
// terminated by the destructor. Start-up failures are reported through `initialized` and
// the log, never by an exception; a derived class must test `initialized` at the start of
// its own constructor and touch no window, GL or NanoVG state when it is false. Every
// error GLFW reports (such as a missing display or an OpenGL version it cannot have) is
// written as an Error record "GLFW error 0x<code>: <description>": the constructor installs
// that error callback before it initialises GLFW.

#include <cstdint>

struct GLFWwindow;
struct NVGcontext;

// The handlers of a window's events, all empty here. Key, button, action and modifier
// values are GLFW's. An App is one (it receives its window's events by default); a driver
// that wraps an App (the editor around the production) is another, installed with
// App::routeEventsTo, and passes on what the App should still hear by calling its handlers.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void onKey(int /*key*/, int /*scancode*/, int /*action*/, int /*mods*/) {}
    virtual void onCursorPos(double /*x*/, double /*y*/) {}
    virtual void onCursorEnter(int /*entered*/) {}
    virtual void onMouseButton(int /*button*/, int /*action*/, int /*mods*/) {}
    virtual void onScroll(double /*xoffset*/, double /*yoffset*/) {}
    virtual void onWindowClose() {}
    virtual void onWindowSize(int /*width*/, int /*height*/) {}
    virtual void onFramebufferSize(int /*width*/, int /*height*/) {}
    virtual void onWindowPos(int /*x*/, int /*y*/) {}
    virtual void onIconify(int /*iconified*/) {}
    virtual void onFocus(int /*focused*/) {}
};

class App : public WindowEvents {
public:
    // Runs `init` with the same arguments and stores the outcome in `initialized`.
    // `fullscreen` opens the window on the primary monitor at its current video mode and
    // ignores the requested size.
    App(int32_t width, int32_t height, const char* title, bool fullscreen);
    // When initialized: deletes the NanoVG context, then terminates GLFW (which destroys
    // the window). Otherwise does nothing. Runs after the derived class has released its
    // own GL objects.
    ~App();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Framebuffer width divided by the window width given at creation.
    float pixelRatio();

    // The frame's slots, empty here; the event handlers are WindowEvents'.
    virtual void update() {}
    virtual void render() {}

    // Sends the window's events to `driver` instead of this App's own handlers; nullptr sends
    // them back. Not owned: the driver must stay until it is replaced or the App is gone.
    void routeEventsTo(WindowEvents* driver) { events = driver ? driver : this; }

    // Window size as created, or with followWindowSize the size the window was last given
    // (before onWindowSize hears of it); pixelRatio divides by this width.
    int32_t width = 0;
    int32_t height = 0;
    // Off: the size stays as created (playback's fullscreen window). On: it follows every
    // resize of the window (the editor's resizable window, whose slider column and overlays
    // are drawn and hit at the window's size).
    bool followWindowSize = false;
    GLFWwindow* window = nullptr;
    NVGcontext* vg = nullptr;
    bool initialized = false;

private:
    friend struct AppEvents;
    // Where the window's events go: this App unless a driver was installed.
    WindowEvents* events = this;
    // The start-up sequence; on failure GLFW is left terminated (or never initialised).
    bool init(int32_t width, int32_t height, const char* title, bool fullscreen);
};
