#include "editor/overlay/cachedpicture.h"

#include <glad/gl.h>
#define NANOVG_GL3
#include <nanovg_gl.h>

#include <cmath>

namespace {

// A rectangle given in normalized device coordinates (x0, y0, x1, y1), as a strip of four
// vertices without attributes, with the picture's coordinates from 0 at its bottom left
// corner to 1 at its top right.
const char* const vertexSource = R"(#version 450 core
uniform vec4 box;
out vec2 at;
void main() {
    at = vec2((gl_VertexID & 1) != 0 ? 1.0 : 0.0, (gl_VertexID & 2) != 0 ? 1.0 : 0.0);
    gl_Position = vec4(mix(box.xy, box.zw, at), 0.0, 1.0);
}
)";

// The picture's texel under each pixel. The rectangle covers the picture's texels one to a
// pixel, so at a pixel's centre the coordinates are a texel's centre, and the picture's
// nearest filter takes that texel. A lookup at interpolated coordinates costs a software
// renderer much less per pixel than one at computed integer ones (texelFetch from
// gl_FragCoord), and the picture covers much of the window.
const char* const fragmentSource = R"(#version 450 core
layout(binding = 0) uniform sampler2D picture;
in vec2 at;
out vec4 colour;
void main() { colour = texture(picture, at); }
)";

GLuint compiled(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned CachedPicture::buildProgram() {
    const GLuint vertex = compiled(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compiled(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint linked = 0;
    if (vertex && fragment) {
        linked = glCreateProgram();
        glAttachShader(linked, vertex);
        glAttachShader(linked, fragment);
        glLinkProgram(linked);
        GLint ok = GL_FALSE;
        glGetProgramiv(linked, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(linked);
            linked = 0;
        }
    }
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return linked;
}

CachedPicture::CachedPicture(NVGcontext* vg) : vg(vg), program(buildProgram()) {
    glCreateVertexArrays(1, &vertexArray);
}

CachedPicture::~CachedPicture() {
    release();
    if (program) glDeleteProgram(program);
    glDeleteVertexArrays(1, &vertexArray);
}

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
    // Premultiplied, as NanoVG blends.
    image = nvgCreateImageRGBA(vg, width, height, NVG_IMAGE_PREMULTIPLIED | NVG_IMAGE_NEAREST, nullptr);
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
    ratio = pixelRatio;
    ready = false;
    // Without its program the picture could not be put anywhere.
    if (width <= 0 || height <= 0 || !program) return false;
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
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The box in framebuffer pixels, bottom up, and in normalized device coordinates.
    const int left = static_cast<int>(std::lround(placed.x * ratio));
    const int bottom = viewport[3] - static_cast<int>(std::lround((placed.y + placed.h) * ratio));
    const float x0 = 2.0f * static_cast<float>(left - viewport[0]) / static_cast<float>(viewport[2]) - 1.0f;
    const float y0 = 2.0f * static_cast<float>(bottom - viewport[1]) / static_cast<float>(viewport[3]) - 1.0f;
    const float x1 = x0 + 2.0f * static_cast<float>(pixelWidth) / static_cast<float>(viewport[2]);
    const float y1 = y0 + 2.0f * static_cast<float>(pixelHeight) / static_cast<float>(viewport[3]);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "box"), x0, y0, x1, y1);
    glBindTextureUnit(0, nvglImageHandleGL3(vg, image));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTextureUnit(0, 0);
    glUseProgram(0);
}
