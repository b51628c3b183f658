// The editor's preview scale and its picture beside the track view, on llvmpipe with the
// real data/shaders: pictures read back from the window. Runs from the repository root.
// Each test is its own process (one window per process).
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "continuousrun.h"
#include "glcontext.h"
#include "logcapture.h"
#include "main/showrenderer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// A path with no file behind it: the editor runs silently, driven by the times given.
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";
// A coarse grid, so that seeks across the show are quick; the offline renderer steps on
// the same one.
constexpr double stepsPerSecond = 10.0;
// The readout at the top right names the preview scale, so it differs between scales by
// design: rows above this (window coordinates, y down) are left out where that matters.
constexpr int belowReadout = 32;

// A picture read back from the window: RGBA8, top row first.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// The slider column's place at the top left (window coordinates), with a margin.
bool inSliderColumn(int x, int y) { return x <= Ui::editingWidth + 2 && y <= Ui::editingHeight + 2; }

// The mean of each k x k block, per colour channel: a picture seen at 1/k of its size.
std::vector<double> boxDown(const Picture& picture, int k) {
    const int w = picture.w / k;
    const int h = picture.h / k;
    std::vector<double> down(static_cast<size_t>(w) * h * 3, 0.0);
    for (int y = 0; y < h * k; ++y)
        for (int x = 0; x < w * k; ++x)
            for (int c = 0; c < 3; ++c)
                down[(static_cast<size_t>(y / k) * w + x / k) * 3 + c] += picture.at(x, y)[c] / double(k * k);
    return down;
}

// PSNR of two pictures seen at 1/k of their size, over the blocks clear of the slider
// column (the same on both, it would only lift the figure).
double psnrDownsampled(const Picture& a, const Picture& b, int k) {
    const std::vector<double> da = boxDown(a, k);
    const std::vector<double> db = boxDown(b, k);
    const int w = a.w / k;
    double squares = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < da.size(); ++i) {
        const int block = static_cast<int>(i / 3);
        if (inSliderColumn((block % w) * k + k - 1, (block / w) * k)) continue;
        squares += (da[i] - db[i]) * (da[i] - db[i]);
        ++count;
    }
    const double mse = squares / static_cast<double>(count);
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Pixels with some light, out of every pixel of the rectangle (window coordinates).
double litShare(const Picture& picture, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) lit += picture.at(x, y)[0] + picture.at(x, y)[1] + picture.at(x, y)[2] > 30;
    return static_cast<double>(lit) / ((x1 - x0) * (y1 - y0));
}

class EditorPreviewTest : public ::testing::Test {
protected:
    bool open(double at) {
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = at;
        editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, stepsPerSecond);
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        return true;
    }
    void TearDown() override { editor.reset(); }

    void seekTo(double time) {
        editor->seek(time);
        editor->finishSeek();
    }
    // The picture of the last frame (Mesa keeps it in the back buffer after the swap).
    Picture picture() const {
        Picture p{kWidth, kHeight, {}};
        const std::vector<unsigned char> bottomUp = readPresentedPixels(0, 0, kWidth, kHeight);
        p.rgba.resize(bottomUp.size());
        const size_t row = static_cast<size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((kHeight - 1 - y) * row), row,
                        p.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
        return p;
    }
    // The paused frame at the time shown, at `scale`.
    Picture frameAt(float scale) {
        editor->setPreviewScale(scale);
        editor->present(editor->time());
        return picture();
    }
    std::vector<float> points() const {
        std::vector<float> values(10240 * 4);
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(editor->production().pointCloud.vertexBuffer, 0,
                                static_cast<GLsizeiptr>(values.size() * sizeof(float)), values.data());
        return values;
    }

    std::unique_ptr<Editor> editor;
};

// At full size the editor draws the show as the offline renderer (framerender, capture)
// does, bit for bit, everywhere but under its slider column. Its overlay is left out: the
// box that says the soundtrack is missing is drawn whatever H hides.
TEST_F(EditorPreviewTest, AtFullSizeTheFramesAreTheOfflineRenderersBitForBit) {
    const std::vector<double> times = {4.21, 12.537, 33.27};  // between grid steps
    ASSERT_TRUE(open(-3.0));
    EXPECT_EQ(editor->previewScale(), 1.0f);
    editor->production().overlay = nullptr;
    std::vector<Picture> edited;
    for (double t : times) {
        seekTo(t);
        edited.push_back(picture());
    }
    editor.reset();

    Demo demo(kWidth, kHeight, "offline", false, "data\\shaders");
    ASSERT_TRUE(demo.initialized);
    ShowRenderer renderer(demo, stepsPerSecond);
    for (size_t k = 0; k < times.size(); ++k) {
        const ShowFrame frame = renderer.capture(times[k]);
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        size_t differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (inSliderColumn(x, y)) continue;
                const unsigned char* offline = &frame.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                differing += !std::equal(offline, offline + 3, edited[k].at(x, y));
            }
        EXPECT_EQ(differing, 0u) << "show time " << times[k];
        // Two black pictures would agree trivially.
        EXPECT_GT(litShare(edited[k], Ui::editingWidth + 3, 0, kWidth, kHeight), 0.05) << "show time " << times[k];
    }
}

// At 1/2 and 1/4 the picture is the full one seen at that size: both downsampled to it
// agree within a PSNR bound, which pictures of another time do not reach.
TEST_F(EditorPreviewTest, APreviewIsTheFullPictureDownsampled) {
    // The bound at 1/k. A preview that shows the wrong part of its layers, or layers of the
    // wrong size, falls far below it; the sparks (a layer's pixel at any size, which the
    // filter does not blend) and the scenes' fine gate lines keep the right one from a far
    // higher figure. The pictures here lie between 25.8 and 32 dB at 1/2, between 23 and 29
    // at 1/4.
    const auto minPsnr = [](int k) { return k == 2 ? 24.0 : 21.0; };
    ASSERT_TRUE(open(-3.0));
    editor->onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    std::vector<Picture> fulls;
    for (double t : {12.5, 26.37, 41.0}) {
        // The previews first: what a full frame at this time leaves in the layers beyond a
        // preview's corner must not be what makes the preview right.
        editor->setPreviewScale(0.25f);
        seekTo(t);
        std::vector<Picture> previews;
        for (const int k : {4, 2}) {
            previews.push_back(frameAt(1.0f / static_cast<float>(k)));
            EXPECT_EQ(editor->production().layerSize(), (PixelSize{kWidth / k, kHeight / k}));
        }
        const Picture full = frameAt(1.0f);
        EXPECT_EQ(editor->production().layerSize(), (PixelSize{kWidth, kHeight}));
        for (const int k : {4, 2}) {
            const Picture& preview = previews[k == 4 ? 0 : 1];
            const double db = psnrDownsampled(full, preview, k);
            std::cout << "show time " << t << ", 1/" << k << ": PSNR " << db << " dB\n";
            EXPECT_GE(db, minPsnr(k)) << "show time " << t << " at 1/" << k;
            EXPECT_NE(full.rgba, preview.rgba) << "the preview is no cheaper picture";
        }
        fulls.push_back(full);
    }
    // The bound tells pictures apart: a full picture against another time's is below it.
    for (size_t k = 1; k < fulls.size(); ++k) {
        const double db = psnrDownsampled(fulls[k - 1], fulls[k], 4);
        std::cout << "another time, 1/4: PSNR " << db << " dB\n";
        EXPECT_LT(db, minPsnr(4));
    }
}

// The simulation never sees the preview: a run played at 1/4 arrives at the state a run
// at full size does, and so does the picture drawn there at full size.
TEST_F(EditorPreviewTest, ThePreviewLeavesTheSimulationAsItIs) {
    ASSERT_TRUE(open(-3.0));
    editor->onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    const double target = 6.43;
    playContinuouslyTo(*editor, -3.0, target);
    const std::vector<float> fullPoints = points();
    const Picture full = picture();

    editor->setPreviewScale(0.25f);
    playContinuouslyTo(*editor, -3.0, target);
    EXPECT_EQ(points(), fullPoints);
    EXPECT_EQ(frameAt(1.0f).rgba, full.rgba);
}

// With the track view shown, the show's picture fills the area above the view at the
// window's aspect ratio, centred between black bars; the view's lanes are beside it, not
// over it.
TEST_F(EditorPreviewTest, WithTheTrackViewTheShowIsLetterboxedAboveTheLanes) {
    ASSERT_TRUE(open(12.5));
    EXPECT_EQ(editor->pictureArea(), (PixelRect{0, 0, kWidth, kHeight}));
    editor->onKey(GLFW_KEY_T, 0, GLFW_PRESS, 0);
    ASSERT_TRUE(editor->trackViewVisible());
    editor->present(12.5);
    const Picture shown = picture();

    // Its place, in window coordinates (y down): as high as the room above the view, as
    // wide as the window's shape gives, in the middle.
    const PixelRect area = editor->pictureArea();
    EXPECT_EQ(editor->production().pictureArea(), area);
    const TrackViewLayout layout = editor->trackLayout();
    const int top = kHeight - (area.y + area.h);
    const int bottom = kHeight - area.y;
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, static_cast<int>(std::lround(layout.area.y)));
    EXPECT_EQ(area.w, static_cast<int>(std::lround(area.h * double(kWidth) / kHeight)));
    EXPECT_LT(area.w, kWidth);
    EXPECT_EQ(area.x, (kWidth - area.w) / 2);
    EXPECT_EQ(editor->production().layerSize(), area.size());

    // The picture is there, and only black bars beside it, above the view (but for the
    // slider column and the readout drawn over them).
    EXPECT_GT(litShare(shown, area.x, belowReadout, area.x + area.w, bottom), 0.1);
    size_t barPixels = 0;
    size_t litBars = 0;
    for (int y = belowReadout; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if ((x >= area.x && x < area.x + area.w) || inSliderColumn(x, y)) continue;
            ++barPixels;
            litBars += shown.at(x, y)[0] + shown.at(x, y)[1] + shown.at(x, y)[2] != 0;
        }
    EXPECT_GT(barPixels, 1000u);
    EXPECT_EQ(litBars, 0u);

    // Nothing of the view is drawn over it: without the editor's overlay the picture's
    // place holds the same pixels.
    std::function<void()> overlay = editor->production().overlay;
    editor->production().overlay = nullptr;
    editor->present(12.5);
    const Picture bare = picture();
    editor->production().overlay = overlay;
    for (int y = belowReadout; y < bottom; ++y)
        ASSERT_TRUE(std::equal(shown.at(area.x, y), shown.at(area.x + area.w, y), bare.at(area.x, y))) << "row " << y;
    // ... while the view is drawn below it.
    EXPECT_NE(std::vector<unsigned char>(shown.at(0, bottom), shown.at(0, kHeight - 1)),
              std::vector<unsigned char>(bare.at(0, bottom), bare.at(0, kHeight - 1)));

    // Hidden again, the show fills the window.
    editor->onKey(GLFW_KEY_T, 0, GLFW_PRESS, 0);
    editor->present(12.5);
    EXPECT_EQ(editor->production().pictureArea(), (PixelRect{0, 0, kWidth, kHeight}));
    EXPECT_GT(litShare(picture(), Ui::editingWidth + 3, bottom, kWidth, kHeight - 40), 0.1);
}

// The sliders, the timeline strip and the track view are drawn at the window's own
// resolution whatever the preview scale: beside the letterboxed picture (over its black
// bars) every pixel is the same at every scale, but for the readout, which names it.
TEST_F(EditorPreviewTest, TheSlidersStripAndTrackViewStayAtFullResolution) {
    ASSERT_TRUE(open(12.5));
    editor->onKey(GLFW_KEY_T, 0, GLFW_PRESS, 0);
    const Picture full = frameAt(1.0f);
    const PixelRect area = editor->pictureArea();
    const auto outsidePicture = [&](const Picture& p) {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inPicture = x >= area.x && x < area.x + area.w && kHeight - 1 - y >= area.y &&
                                       kHeight - 1 - y < area.y + area.h;
                if (inPicture || (y < belowReadout && x >= area.x)) continue;
                pixels.insert(pixels.end(), p.at(x, y), p.at(x, y) + 3);
            }
        return pixels;
    };
    const std::vector<unsigned char> expected = outsidePicture(full);
    // There is something drawn there: the sliders, the lanes, the strip.
    const size_t drawn = std::count_if(expected.begin(), expected.end(), [](unsigned char c) { return c > 60; });
    EXPECT_GT(drawn, expected.size() / 10);
    for (const float scale : {0.5f, 0.25f}) {
        const Picture preview = frameAt(scale);
        EXPECT_EQ(editor->production().layerSize(), layerSizeFor(area.size(), scale));
        EXPECT_EQ(outsidePicture(preview), expected) << "scale " << scale;
        EXPECT_NE(preview.rgba, full.rgba) << "scale " << scale;
    }
}

// The preview key cycles through the scales offered, says each in the log, and the
// --preview-scale option sets the first.
TEST_F(EditorPreviewTest, TheKeyCyclesThroughTheScales) {
    EditorOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.at = 2.0;
    options.previewScale = 0.5f;
    editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, stepsPerSecond);
    ASSERT_TRUE(editor->production().initialized);
    editor->finishSeek();
    EXPECT_EQ(editor->previewScale(), 0.5f);
    EXPECT_EQ(editor->production().layerSize(), (PixelSize{kWidth / 2, kHeight / 2}));
    LogCapture log;
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        editor->onKey(GLFW_KEY_Q, 0, GLFW_PRESS, 0);
        seen.push_back(editor->previewScale());
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.5f}));
    EXPECT_EQ(log.messagesAt(LogLevel::Info),
              (std::vector<std::string>{"Preview at 1/4 size", "Preview at full size", "Preview at 1/2 size"}));
    // A scale set otherwise is held within what the layers can be, and the key goes on
    // from the full picture.
    editor->setPreviewScale(0.0f);
    EXPECT_EQ(editor->previewScale(), smallestLayerScale);
    editor->setPreviewScale(3.0f);
    EXPECT_EQ(editor->previewScale(), 1.0f);
    editor->setPreviewScale(0.3f);
    editor->onKey(GLFW_KEY_Q, 0, GLFW_PRESS, 0);
    EXPECT_EQ(editor->previewScale(), 1.0f);
}

}  // namespace
