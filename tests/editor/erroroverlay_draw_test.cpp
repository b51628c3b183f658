// The error overlay drawn through a real NanoVG GL3 context on llvmpipe, read back.
#include "glcontext.h"  // brings in the GL loader before the NanoVG backend header

#include <nanovg.h>
#define NANOVG_GL3
#include <nanovg_gl.h>

#include <string>
#include <vector>

#include "capture.h"
#include "editor/overlay/erroroverlay.h"
#include "ui/uifont.h"

namespace {

constexpr int W = 640;
constexpr int H = 360;
// The picture's green as the 8-bit target stores it.
constexpr float Green = 128.0f / 255.0f;

class ErrorOverlayDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        glCreateRenderbuffers(1, &colour);
        glNamedRenderbufferStorage(colour, GL_RGBA8, W, H);
        glCreateRenderbuffers(1, &depthStencil);
        glNamedRenderbufferStorage(depthStencil, GL_DEPTH24_STENCIL8, W, H);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        vg = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
        ASSERT_NE(vg, nullptr);
        StreamCapture quiet(std::cerr);
        fontLoaded = loadUiFont(vg);
    }
    void TearDown() override {
        if (vg) nvgDeleteGL3(vg);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depthStencil);
    }
    void render(const std::vector<std::string>& errors) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, W, H);
        glClearColor(0.0f, Green, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        nvgBeginFrame(vg, W, H, 1.0f);
        drawErrorOverlay(vg, W, H, errors);
        nvgEndFrame(vg);
        pixels = readPixelsRgba32f(0, 0, W, H);
    }
    // Red, green, blue at window coordinates (y down).
    std::vector<float> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(H - 1 - y) * W + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Pixels in a rectangle that are bright in every channel: text over the dark box.
    int brightIn(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::vector<float> c = at(x, y);
                if (c[0] > 0.6f && c[1] > 0.6f && c[2] > 0.6f) ++count;
            }
        return count;
    }

    GLuint colour = 0, depthStencil = 0, framebuffer = 0;
    NVGcontext* vg = nullptr;
    bool fontLoaded = false;
    std::vector<float> pixels;
};

TEST_F(ErrorOverlayDrawTest, NoErrorsDrawNothing) {
    render({});
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7) ASSERT_FLOAT_EQ(at(x, y)[1], Green) << x << "," << y;
}

TEST_F(ErrorOverlayDrawTest, ABoxWithOneTextLinePerError) {
    const std::vector<std::string> errors = {"data/shaders/scene-gates.glsl:22:37: error: `x' undeclared",
                                             "data/shaders/map.frag.glsl:23: note: included from here"};
    render(errors);
    const OverlayBox box = OverlayBox::inWindow(W, H, errors.size());
    // The box covers the picture: dark red, not the green below.
    const std::vector<float> inside = at(static_cast<int>(box.x + box.w) - 3, static_cast<int>(box.y) + 3);
    EXPECT_LT(inside[1], 0.1f);
    EXPECT_GT(inside[0], inside[1]);
    // The picture shows around it.
    EXPECT_FLOAT_EQ(at(W - 2, 2)[1], Green);
    EXPECT_FLOAT_EQ(at(static_cast<int>(box.x) + 10, static_cast<int>(box.y) - 3)[1], Green);
    // The machine carries the DejaVu fonts, as its neighbours require.
    ASSERT_TRUE(fontLoaded) << "no font to draw text with";
    // Each error line holds white text.
    for (size_t i = 0; i < errors.size(); ++i) {
        const int top = static_cast<int>(box.y + 8 + 18 * (i + 1));
        EXPECT_GT(brightIn(static_cast<int>(box.x), top, static_cast<int>(box.x + box.w), top + 18), 20) << i;
    }
}

TEST_F(ErrorOverlayDrawTest, ALongListStaysWithinTheWindow) {
    std::vector<std::string> errors;
    for (int i = 0; i < 200; ++i) errors.push_back("data/shaders/x.glsl:" + std::to_string(i) + ": error: y");
    render(errors);
    const OverlayBox box = OverlayBox::inWindow(W, H, OverlayBox::capacity(H));
    EXPECT_GE(box.y, 0.0f);
    // Above the box the picture is untouched.
    if (box.y >= 2.0f) {
        EXPECT_FLOAT_EQ(at(20, static_cast<int>(box.y) - 2)[1], Green);
    }
    EXPECT_LT(at(20, static_cast<int>(box.y) + 2)[1], 0.1f);
}

}  // namespace
