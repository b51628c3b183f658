#include "editor/overlay/cachedpicture.h"

#include <glad/gl.h>
#define NANOVG_GL3
#include <nanovg_gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/overlay/picturepieces.h"

namespace {

// The blocks a plain ground is looked for in. Each piece costs a software renderer some
// triangles of setup and, being small, fills at less than its full rate; against that,
// blocks of 64 x 16 pixels still find the ground beside the help's columns and between its
// groups, and put the help over the frame faster than blocks from 8 x 2 to 32 x 8 did.
constexpr int blockWidth = 64;
constexpr int blockHeight = 16;

// A corner of a piece: in the picture's pixels from its bottom left corner, and for a plain
// piece its colour. Each piece is two triangles, six corners: a software renderer runs each
// instance of an instanced draw through its vertex stages on its own, which for hundreds of
// pieces costs more than the pieces save.
struct PieceVertex {
    int32_t corner[2];
    uint8_t colour[4];
};
constexpr int cornersPerPiece = 6;

// The picture's rectangle is given in normalized device coordinates (x0, y0, x1, y1), the
// corners in the picture's coordinates, from 0 at its bottom left corner to 1 at its top
// right.
const char* const vertexSource = R"(#version 450 core
layout(location = 0) in ivec2 corner;
layout(location = 1) in vec4 cornerColour;
uniform vec4 box;
uniform vec2 size;
out vec2 at;
flat out vec4 plainColour;
void main() {
    at = vec2(corner) / size;
    plainColour = cornerColour;
    gl_Position = vec4(mix(box.xy, box.zw, at), 0.0, 1.0);
}
)";

// The picture's texel under each pixel. The pieces cover the picture's texels one to a
// pixel, so at a pixel's centre the coordinates are a texel's centre, and the picture's
// nearest filter takes that texel. A lookup at interpolated coordinates costs a software
// renderer much less per pixel than one at computed integer ones (texelFetch from
// gl_FragCoord), and the picture covers much of the window.
const char* const lookupSource = R"(#version 450 core
layout(binding = 0) uniform sampler2D picture;
in vec2 at;
out vec4 colour;
void main() { colour = texture(picture, at); }
)";

// A plain piece's colour, given as the picture's bytes, which the vertex fetch turns into the
// floats a lookup of them gives.
const char* const plainSource = R"(#version 450 core
flat in vec4 plainColour;
out vec4 colour;
void main() { colour = plainColour; }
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

unsigned CachedPicture::buildProgram(const char* fragmentSource) {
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

CachedPicture::CachedPicture(NVGcontext* vg, Ground ground)
    : vg(vg), ground(ground), lookup(buildProgram(lookupSource)), plain(buildProgram(plainSource)) {
    glCreateBuffers(1, &pieceBuffer);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, pieceBuffer, 0, sizeof(PieceVertex));
    glEnableVertexArrayAttrib(vertexArray, 0);
    glVertexArrayAttribIFormat(vertexArray, 0, 2, GL_INT, offsetof(PieceVertex, corner));
    glVertexArrayAttribBinding(vertexArray, 0, 0);
    glEnableVertexArrayAttrib(vertexArray, 1);
    glVertexArrayAttribFormat(vertexArray, 1, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(PieceVertex, colour));
    glVertexArrayAttribBinding(vertexArray, 1, 0);
}

CachedPicture::~CachedPicture() {
    release();
    if (lookup) glDeleteProgram(lookup);
    if (plain) glDeleteProgram(plain);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &pieceBuffer);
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
    // Without its programs the picture could not be put anywhere.
    if (width <= 0 || height <= 0 || !lookup || !plain) return false;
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
    placePieces();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    ready = true;
    return true;
}

void CachedPicture::placePieces() {
    std::vector<PicturePiece> pieces;
    if (ground == Ground::MostlyPlain) {
        // The picture's framebuffer is bound; its rows come bottom first, as the texture's.
        std::vector<uint8_t> pixels(static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        pieces = cutIntoPieces(pixels, pixelWidth, pixelHeight, blockWidth, blockHeight);
    } else {
        PicturePiece whole;
        whole.x1 = pixelWidth;
        whole.y1 = pixelHeight;
        pieces.push_back(whole);
    }
    std::vector<PieceVertex> vertices;
    plainCount = 0;
    for (const PicturePiece& piece : pieces) {
        const int corners[cornersPerPiece][2] = {{piece.x0, piece.y0}, {piece.x1, piece.y0}, {piece.x0, piece.y1},
                                                 {piece.x0, piece.y1}, {piece.x1, piece.y0}, {piece.x1, piece.y1}};
        for (const auto& corner : corners)
            vertices.push_back({{corner[0], corner[1]},
                                {piece.colour[0], piece.colour[1], piece.colour[2], piece.colour[3]}});
        if (piece.flat) ++plainCount;
    }
    pieceCount = pieces.size();
    glNamedBufferData(pieceBuffer, static_cast<GLsizeiptr>(vertices.size() * sizeof(PieceVertex)), vertices.data(),
                      GL_STATIC_DRAW);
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
    glBindTextureUnit(0, nvglImageHandleGL3(vg, image));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray);
    // Plain pieces first, looked-up ones after: they never overlap, so the order changes no
    // pixel.
    for (const unsigned program : {plain, lookup}) {
        const size_t first = program == plain ? 0 : plainCount;
        const size_t count = program == plain ? plainCount : pieceCount - plainCount;
        if (count == 0) continue;
        glUseProgram(program);
        glUniform4f(glGetUniformLocation(program, "box"), x0, y0, x1, y1);
        glUniform2f(glGetUniformLocation(program, "size"), static_cast<float>(pixelWidth),
                    static_cast<float>(pixelHeight));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first) * cornersPerPiece,
                     static_cast<GLsizei>(count) * cornersPerPiece);
    }
    glBindVertexArray(0);
    glBindTextureUnit(0, 0);
    glUseProgram(0);
}
