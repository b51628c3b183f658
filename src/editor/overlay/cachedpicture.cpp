#include "editor/overlay/cachedpicture.h"

#include <glad/gl.h>
#define NANOVG_GL3
#include <nanovg_gl.h>

#include <cmath>

CachedPicture::CachedPicture(NVGcontext* vg) : vg(vg) {}

CachedPicture::~CachedPicture() { release(); }

void CachedPicture::release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (stencil) glDeleteRenderbuffers(1, &stencil);
    if (image) nvgDeleteImage(vg, image);
    framebuffer = 0;
    stencil = 0;
    image = 0;
    pixelWidth = 0;
    pixelHeight = 0;
}

bool CachedPicture::allocate(int width, int height) {
    release();
    // Premultiplied, as NanoVG blends; flipped, as a framebuffer's rows run bottom up.
    image = nvgCreateImageRGBA(vg, width, height, NVG_IMAGE_PREMULTIPLIED | NVG_IMAGE_FLIPY | NVG_IMAGE_NEAREST,
                               nullptr);
    if (!image) return false;
    glCreateRenderbuffers(1, &stencil);
    glNamedRenderbufferStorage(stencil, GL_DEPTH24_STENCIL8, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, nvglImageHandleGL3(vg, image), 0);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        release();
        return false;
    }
    pixelWidth = width;
    pixelHeight = height;
    return true;
}

bool CachedPicture::paint(const ScreenBox& box, float pixelRatio, const std::function<void()>& draw) {
    // Whole pixels, so that the picture's texels fall on the frame's pixels one to one.
    const float x0 = std::floor(box.x);
    const float y0 = std::floor(box.y);
    placed = {x0, y0, std::ceil(box.x + box.w) - x0, std::ceil(box.y + box.h) - y0};
    const int width = static_cast<int>(std::lround(placed.w * pixelRatio));
    const int height = static_cast<int>(std::lround(placed.h * pixelRatio));
    ready = false;
    if (width <= 0 || height <= 0) return false;
    if ((width != pixelWidth || height != pixelHeight) && !allocate(width, height)) return false;

    GLint boundFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
    glStencilMask(0xff);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    nvgBeginFrame(vg, placed.w, placed.h, pixelRatio);
    // The calls are in window coordinates; the picture's corner is the box's.
    nvgTranslate(vg, -placed.x, -placed.y);
    draw();
    nvgEndFrame(vg);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    ready = true;
    return true;
}

void CachedPicture::compose() const {
    if (!ready) return;
    nvgSave(vg);
    nvgResetTransform(vg);
    nvgResetScissor(vg);
    nvgBeginPath(vg);
    nvgRect(vg, placed.x, placed.y, placed.w, placed.h);
    nvgFillPaint(vg, nvgImagePattern(vg, placed.x, placed.y, placed.w, placed.h, 0.0f, image, 1.0f));
    nvgFill(vg);
    nvgRestore(vg);
}
