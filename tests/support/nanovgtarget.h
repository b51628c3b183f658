#pragma once
// An off-screen 8-bit RGBA target with a stencil attachment (NanoVG's fills need one) and a
// NanoVG GL3 context that draws into it, for the suites that read back what NanoVG drew.
// Needs the shared GL context (glcontext.h) current.

#include <nanovg.h>

#include <array>
#include <functional>
#include <vector>

#include "glcontext.h"

class NanoVgTarget {
public:
    // A target of `width` x `height` pixels and an antialiasing context with stencil
    // strokes, which checks GL errors after each flush with `debug`; when either cannot be
    // had, `ready` says so.
    NanoVgTarget(int width, int height, bool debug = false);
    // Deletes the context and the target, and binds the default framebuffer.
    ~NanoVgTarget();
    NanoVgTarget(const NanoVgTarget&) = delete;
    NanoVgTarget& operator=(const NanoVgTarget&) = delete;

    bool ready() const { return vg != nullptr && complete; }
    NVGcontext* context() const { return vg; }

    // Clears the target to `clear` (red, green, blue; alpha 1), runs `beforeFrame` (GL
    // drawing, when given) and then `draw` inside one NanoVG frame of the target's size, and
    // reads the picture back: RGBA floats, rows bottom first.
    std::vector<float> render(const std::array<float, 3>& clear, const std::function<void()>& draw,
                              const std::function<void()>& beforeFrame = {});

private:
    int width;
    int height;
    GLuint colour = 0;
    GLuint depthStencil = 0;
    GLuint framebuffer = 0;
    bool complete = false;
    NVGcontext* vg = nullptr;
};
