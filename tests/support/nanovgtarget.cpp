/*
 * Draws NanoVG frames into an off-screen framebuffer and returns the pixels as floats. The
 * constructor builds attachments, framebuffer and context; `render` clears before it draws, so it
 * can be called repeatedly.
 */
#include "nanovgtarget.h"  // brings in the GL loader before the NanoVG backend header

#define NANOVG_GL3
#include <nanovg_gl.h>

NanoVgTarget::NanoVgTarget(int width, int height, bool debug) : width(width), height(height) {
    glCreateRenderbuffers(1, &colour);
    glNamedRenderbufferStorage(colour, GL_RGBA8, width, height);
    glCreateRenderbuffers(1, &depthStencil);
    glNamedRenderbufferStorage(depthStencil, GL_DEPTH24_STENCIL8, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    // An incomplete framebuffer is only recorded, not thrown, so callers test `ready()` before
    // rendering.
    complete = glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    vg = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES | (debug ? NVG_DEBUG : 0));
}

NanoVgTarget::~NanoVgTarget() {
    if (vg) nvgDeleteGL3(vg);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depthStencil);
}

std::vector<float> NanoVgTarget::render(const std::array<float, 3>& clear, const std::function<void()>& draw,
                                       const std::function<void()>& beforeFrame) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(clear[0], clear[1], clear[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // This GL drawing lands at once, so it lies beneath whatever NanoVG draws.
    if (beforeFrame) beforeFrame();
    // With a pixel ratio of 1, one NanoVG unit is one pixel of the target.
    nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1.0f);
    draw();
    // NanoVG queues its shapes until the frame ends, so the pixels must be read after this.
    nvgEndFrame(vg);
    return readPixelsRgba32f(0, 0, width, height);
}
