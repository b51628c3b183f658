// The picture's place in the window and the size its layers are rendered at.
#include "main/picturearea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SizeCase {
    PixelSize picture;
    float scale;
    PixelSize layers;
};

class LayerSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LayerSize, IsThePicturesScaledToTheNearestPixel) {
    EXPECT_EQ(layerSizeFor(GetParam().picture, GetParam().scale), GetParam().layers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerSize,
    ::testing::Values(SizeCase{{1280, 720}, 1.0f, {1280, 720}}, SizeCase{{1280, 720}, 0.5f, {640, 360}},
                      SizeCase{{1280, 720}, 0.25f, {320, 180}}, SizeCase{{441, 248}, 0.5f, {221, 124}},
                      SizeCase{{441, 248}, 0.25f, {110, 62}}, SizeCase{{1, 1}, 0.25f, {1, 1}},
                      SizeCase{{3, 2}, 0.25f, {1, 1}},
                      // Outside [smallestLayerScale, 1], and not a number: held.
                      SizeCase{{640, 360}, 2.0f, {640, 360}}, SizeCase{{640, 360}, 0.0f, {40, 23}},
                      SizeCase{{640, 360}, -1.0f, {40, 23}},
                      SizeCase{{640, 360}, std::numeric_limits<float>::quiet_NaN(), {40, 23}}));

struct BoxCase {
    PixelRect box;
    double aspect;
    PixelRect picture;
};

class Letterbox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Letterbox, IsTheLargestCentredRectangleOfTheAspect) {
    const PixelRect got = letterbox(GetParam().box, GetParam().aspect);
    EXPECT_EQ(got, GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Letterbox,
    ::testing::Values(
        // A wide box: bars beside the picture.
        BoxCase{{0, 472, 1280, 248}, 1280.0 / 720.0, {419, 472, 441, 248}},
        BoxCase{{0, 234, 640, 126}, 16.0 / 9.0, {208, 234, 224, 126}},
        // A tall box: bars above and below.
        BoxCase{{0, 0, 400, 600}, 16.0 / 9.0, {0, 187, 400, 225}},
        BoxCase{{10, 20, 300, 300}, 2.0, {10, 95, 300, 150}},
        // The box's own shape fills it.
        BoxCase{{0, 0, 1280, 720}, 1280.0 / 720.0, {0, 0, 1280, 720}},
        // A sliver keeps at least a pixel.
        BoxCase{{0, 0, 1000, 1}, 1.0, {499, 0, 1, 1}},
        // Nothing to place in, or no shape: the box.
        BoxCase{{5, 5, 0, 100}, 1.5, {5, 5, 0, 100}}, BoxCase{{0, 0, 100, 50}, 0.0, {0, 0, 100, 50}},
        BoxCase{{0, 0, 100, 50}, -2.0, {0, 0, 100, 50}},
        BoxCase{{0, 0, 100, 50}, std::numeric_limits<double>::infinity(), {0, 0, 100, 50}},
        BoxCase{{0, 0, 100, 50}, std::numeric_limits<double>::quiet_NaN(), {0, 0, 100, 50}}));

// Any box and aspect: inside the box, centred to the pixel, one side filling it, the other
// (when it does not fill the box too) within half a pixel of the aspect's.
TEST(Letterbox, StaysInsideTheBoxCentredAndTrueToTheAspect) {
    for (int w = 1; w <= 300; w += 7)
        for (int h = 1; h <= 300; h += 11)
            for (const double aspect : {0.3, 0.75, 1.0, 4.0 / 3.0, 16.0 / 9.0, 2.39}) {
                const PixelRect box{3, 9, w, h};
                const PixelRect p = letterbox(box, aspect);
                ASSERT_GE(p.x, box.x);
                ASSERT_GE(p.y, box.y);
                ASSERT_LE(p.x + p.w, box.x + box.w);
                ASSERT_LE(p.y + p.h, box.y + box.h);
                ASSERT_TRUE(p.w == box.w || p.h == box.h) << w << "x" << h << " " << aspect;
                ASSERT_LE(std::abs((p.x - box.x) - (box.x + box.w - p.x - p.w)), 1);
                ASSERT_LE(std::abs((p.y - box.y) - (box.y + box.h - p.y - p.h)), 1);
                if (p.h < box.h && p.h > 1) ASSERT_LE(std::abs(p.h - box.w / aspect), 0.5 + 1e-9);
                if (p.w < box.w && p.w > 1) ASSERT_LE(std::abs(p.w - box.h * aspect), 0.5 + 1e-9);
            }
}

}  // namespace
