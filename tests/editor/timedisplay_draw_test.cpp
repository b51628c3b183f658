// The time display drawn through a real NanoVG GL3 context on llvmpipe: the strip and the
// pass table's box and labels from their pictures, the rest drawn anew, look as the display
// drawn straight into the frame does (but for the rounding of the pictures' 8-bit
// premultiplied channels), and the pictures are painted again exactly when what they show
// changed.
#include "editor/overlay/timedisplaydrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "nanovgtarget.h"
#include "ui/uifont.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
// What the display is drawn over: a colour far from its own, so that any change of its
// translucent shades shows.
constexpr std::array<float, 3> under = {0.25f, 0.45f, 0.30f};
constexpr float roundingStep = 2.5f / 255.0f;

TimeDisplayInfo infoWithFigures() {
    TimeDisplayInfo info;
    info.showTime = 13.25;
    info.frameMilliseconds = 12.5;
    info.loop = timegrid::LoopSpan{12.0, 15.0};
    for (int beat = 0; beat < 160; ++beat) info.snapshots.push_back({-3.0 + beat * 0.5, beat % 7 < 4});
    info.build = "shaders ok";
    info.score = "score file";
    info.sections = {-3.0, 0.0, 12.0, 40.0, 61.5};
    info.passes = {{"passes (cpu)", "8 frames"}, {"layer A", "3.25 ms"}, {"layer B", "1.50 ms"},
                   {"pt update", "-"},           {"editor", "0.75 ms"}, {"total", "17.50 ms"}};
    info.at = BarBeat{7, 3};
    info.showStart = -3.0;
    info.showEnd = 80.0;
    return info;
}

class TimeDisplayDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        target = std::make_unique<NanoVgTarget>(W, H);
        ASSERT_TRUE(target->ready());
        StreamCapture quiet(std::cerr);
        ASSERT_TRUE(loadUiFont(target->context()));
        drawing = std::make_unique<TimeDisplayDrawing>(target->context());
    }
    void TearDown() override {
        drawing.reset();
        target.reset();
    }

    std::vector<float> render(const TimeDisplayInfo& info) { return render(info, *drawing); }
    std::vector<float> render(const TimeDisplayInfo& info, TimeDisplayDrawing& with, float width = W,
                              float height = H) {
        std::vector<float> pixels = target->render(
            under, [&] { with.drawRest(width, height, info); },
            [&] { with.drawStillParts(width, height, info, 1.0f); });
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }
    // Every part drawn straight into the frame, in the display's order.
    std::vector<float> renderStraight(const TimeDisplayInfo& info) {
        NVGcontext* vg = target->context();
        return target->render(under, [&] {
            drawReadout(vg, W, info);
            if (!info.passes.empty()) {
                drawPassTableGround(vg, W, info.passes);
                drawPassTableFigures(vg, W, info.passes);
            }
            drawStrip(vg, W, H, info);
            drawPlayhead(vg, W, H, info);
        });
    }

    std::unique_ptr<NanoVgTarget> target;
    std::unique_ptr<TimeDisplayDrawing> drawing;
};

struct Scene {
    const char* what;
    std::function<void(TimeDisplayInfo&)> make;
};

TEST_F(TimeDisplayDrawTest, FromItsPicturesTheDisplayLooksAsDrawnStraight) {
    const std::vector<Scene> scenes = {
        {"figures, loop, sections and seekable beats", [](TimeDisplayInfo&) {}},
        {"no figures, no loop", [](TimeDisplayInfo& i) { i.passes.clear(), i.loop.reset(); }},
        {"seeking, no beat seekable",
         [](TimeDisplayInfo& i) {
             i.state = EditorState::Seeking;
             i.progress = 0.4;
             for (SnapshotMark& mark : i.snapshots) mark.taken = false;
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        TimeDisplayInfo info = infoWithFigures();
        scene.make(info);
        const std::vector<float> straight = renderStraight(info);
        const std::vector<float> cached = render(info);
        ASSERT_EQ(cached.size(), straight.size());
        float worst = 0.0f;
        size_t drawn = 0;
        for (size_t p = 0; p < straight.size() / 4; ++p) {
            bool differs = false;
            for (size_t k = 0; k < 3; ++k) {
                worst = std::max(worst, std::fabs(cached[p * 4 + k] - straight[p * 4 + k]));
                differs = differs || std::fabs(straight[p * 4 + k] - under[k]) > roundingStep;
            }
            if (differs) ++drawn;
        }
        EXPECT_LE(worst, roundingStep);
        // The display is there: at least the strip's pixels differ from the ground.
        const TimelineStrip strip = TimelineStrip::inWindow(W, H, info.showStart, info.showEnd);
        EXPECT_GT(static_cast<double>(drawn), strip.w * strip.h);
    }
}

// A frame like the last paints nothing anew, nor do the readout, the figures and the
// playhead (drawn over the pictures), though they change the frame; each change below
// paints the pictures that show it once, giving what a drawing without pictures gives.
TEST_F(TimeDisplayDrawTest, ThePicturesArePaintedAgainExactlyWhenWhatTheyShowChanges) {
    TimeDisplayInfo info = infoWithFigures();
    const std::vector<float> first = render(info);
    EXPECT_EQ(drawing->stillDrawings(), 2u);
    EXPECT_EQ(render(info), first);
    EXPECT_EQ(drawing->stillDrawings(), 2u);
    info.showTime = 30.0;
    info.frameMilliseconds = 14.0;
    info.passes[1].value = "4.00 ms";
    info.passes[0].value = "9 frames";
    const std::vector<float> moved = render(info);
    EXPECT_EQ(drawing->stillDrawings(), 2u);
    EXPECT_NE(moved, first);

    struct Change {
        const char* what;
        std::function<void(TimeDisplayInfo&)> make;
        // Pictures that show it: the strip, the table or both.
        uint64_t paints;
    };
    const std::vector<Change> changes = {
        {"a beat becomes seekable", [](TimeDisplayInfo& i) { i.snapshots[5].taken = true; }, 1},
        {"the loop", [](TimeDisplayInfo& i) { i.loop = timegrid::LoopSpan{20.0, 24.0}; }, 1},
        {"a section", [](TimeDisplayInfo& i) { i.sections.push_back(70.0); }, 1},
        {"the show's span", [](TimeDisplayInfo& i) { i.showEnd = 90.0; }, 1},
        {"the timing method", [](TimeDisplayInfo& i) { i.passes[0].label = "passes (queries)"; }, 1},
        {"a row of figures", [](TimeDisplayInfo& i) { i.passes.insert(i.passes.begin() + 1, {"filter", "2.00 ms"}); },
         1},
    };
    std::vector<float> before = moved;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const uint64_t paints = drawing->stillDrawings();
        change.make(info);
        const std::vector<float> after = render(info);
        EXPECT_EQ(drawing->stillDrawings(), paints + change.paints);
        EXPECT_NE(after, before);
        TimeDisplayDrawing fresh(target->context());
        EXPECT_EQ(render(info, fresh), after);
        before = after;
    }

    // A window of another size moves both.
    const uint64_t paints = drawing->stillDrawings();
    render(info, *drawing, W - 100, H - 50);
    EXPECT_EQ(drawing->stillDrawings(), paints + 2);
}

}  // namespace
