// Cached pictures put over a frame on llvmpipe, whole or in plain and looked-up pieces: each
// way gives the pixels that drawing the picture's NanoVG calls straight into the frame gives
// (but for the rounding of the picture's 8-bit premultiplied channels), and the two ways give
// the same pixels bit for bit.
#include "editor/overlay/cachedpicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "capture.h"
#include "editor/overlay/helpoverlay.h"
#include "editor/overlay/overlaydrawing.h"
#include "nanovgtarget.h"
#include "ui/uifont.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
// What the pictures are put over: a colour far from theirs, so that a translucent pixel
// blended wrongly shows.
constexpr std::array<float, 3> under = {0.25f, 0.45f, 0.30f};
// A premultiplied 8-bit channel rounds once more than drawing straight does: a step or two.
constexpr float roundingStep = 2.5f / 255.0f;

struct Case {
    const char* what;
    ScreenBox box;
    std::function<void(NVGcontext*)> draw;
    // Whether the picture has parts that are not plain ground.
    bool lookedUp;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::vector<Case> cases() {
    return {
        {"the help", HelpBox::inWindow(W, H), [](NVGcontext* vg) { drawHelpOverlay(vg, W, H); }, true},
        {"a translucent panel", ScreenBox{100, 200, 300, 150},
         [](NVGcontext* vg) { fillRect(vg, 100, 200, 300, 150, nvgRGBA(12, 16, 28, 235)); }, false},
    };
}

class CachedPictureDrawTest : public GlTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        target = std::make_unique<NanoVgTarget>(W, H);
        ASSERT_TRUE(target->ready());
        StreamCapture quiet(std::cerr);
        ASSERT_TRUE(loadUiFont(target->context()));
    }
    void TearDown() override { target.reset(); }

    // The frame with the picture painted by `picture` and put over it.
    std::vector<float> composed(CachedPicture& picture, const Case& c) {
        return target->render(
            under, [] {},
            [&] {
                EXPECT_TRUE(picture.paint(c.box, 1.0f, [&] { c.draw(target->context()); }));
                picture.compose();
            });
    }

    std::unique_ptr<NanoVgTarget> target;
};

TEST_P(CachedPictureDrawTest, WholeOrInPiecesThePictureIsWhatDrawingItStraightGives) {
    const Case& c = GetParam();
    const std::vector<float> straight = target->render(under, [&] { c.draw(target->context()); });

    CachedPicture whole(target->context());
    const std::vector<float> fromWhole = composed(whole, c);
    EXPECT_EQ(whole.plainPieces(), 0u);
    EXPECT_EQ(whole.lookedUpPieces(), 1u);

    CachedPicture pieces(target->context(), CachedPicture::Ground::MostlyPlain);
    const std::vector<float> fromPieces = composed(pieces, c);
    EXPECT_GT(pieces.plainPieces(), 0u);
    EXPECT_EQ(pieces.lookedUpPieces() > 0, c.lookedUp);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_EQ(fromWhole.size(), straight.size());
    float worst = 0.0f;
    size_t covered = 0;
    for (size_t p = 0; p < straight.size() / 4; ++p) {
        bool differs = false;
        for (size_t k = 0; k < 3; ++k) {
            worst = std::max(worst, std::fabs(fromWhole[p * 4 + k] - straight[p * 4 + k]));
            differs = differs || std::fabs(straight[p * 4 + k] - under[k]) > roundingStep;
        }
        if (differs) ++covered;
    }
    EXPECT_LE(worst, roundingStep);
    // The picture is there at all: most of its box differs from what it is put over.
    EXPECT_GT(static_cast<double>(covered), 0.9 * c.box.w * c.box.h);
    EXPECT_TRUE(fromPieces == fromWhole) << "the pieces put other pixels than the whole picture";
}

INSTANTIATE_TEST_SUITE_P(Pictures, CachedPictureDrawTest, ::testing::ValuesIn(cases()));

}  // namespace
