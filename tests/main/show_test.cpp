// The show as the shader files in data/shaders make it, stepped offline by the ShowRenderer
// at a small size: every section shows a picture, faded layers are black, the end is dark,
// the particle simulation does not depend on the frame rate, and a show time always gives
// the same picture.
#include "main/showrenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "main/demo.h"
#include "main/passtimer.h"
#include "main/showseeker.h"
#include "main/simulationstate.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
// Grid steps per second of show time: coarse enough to walk the whole show quickly, above
// 10 Hz so that a step falls inside the particle reset window just after show time 0.
constexpr double kRate = 15.0;

// Luminance statistics of a picture, from its 8-bit values.
struct FrameStats {
    double meanLuma = 0;   // 0..1
    double nearBlack = 0;  // fraction of pixels with luma below 0.04 (about 10 of 255)
    double nearWhite = 0;  // fraction of pixels with luma above 0.96
};

std::ostream& operator<<(std::ostream& out, const FrameStats& s) {
    return out << "mean luma " << s.meanLuma << ", near-black " << s.nearBlack << ", near-white " << s.nearWhite;
}

FrameStats statsOf(const ShowFrame& frame) {
    FrameStats s;
    const size_t pixels = frame.rgba.size() / 4;
    if (pixels == 0) return s;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &frame.rgba[i * 4];
        const double luma = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
        s.meanLuma += luma;
        if (luma < 0.04) s.nearBlack += 1;
        if (luma > 0.96) s.nearWhite += 1;
    }
    s.meanLuma /= static_cast<double>(pixels);
    s.nearBlack /= static_cast<double>(pixels);
    s.nearWhite /= static_cast<double>(pixels);
    return s;
}

// The largest colour component of a float layer; NaN and infinities count as not black.
float brightestComponent(const std::vector<float>& rgba) {
    float brightest = 0.0f;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            const float v = rgba[i + c];
            if (!std::isfinite(v)) return INFINITY;
            brightest = std::max(brightest, std::fabs(v));
        }
    return brightest;
}

// One fresh production with its renderer; only one can exist at a time (one App).
struct Show {
    explicit Show(double rate = kRate) {
        demo = std::make_unique<Demo>(kWidth, kHeight, "show test", false);
        if (demo->initialized) renderer = std::make_unique<ShowRenderer>(*demo, rate);
    }
    ~Show() {
        renderer.reset();
        demo.reset();
    }
    std::unique_ptr<Demo> demo;
    std::unique_ptr<ShowRenderer> renderer;
};

class ShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        show = std::make_unique<Show>();
        ASSERT_TRUE(show->demo->initialized) << "no window with an OpenGL 4.5 core context";
    }
    void TearDown() override { show.reset(); }
    ShowRenderer& renderer() { return *show->renderer; }

    std::unique_ptr<Show> show;
};

struct SectionCase {
    const char* section;
    std::vector<double> times;
};

TEST_F(ShowTest, EverySectionShowsAPictureThatIsNeitherBlankNorSaturated) {
    // Three times inside each section of the score, away from its edges; the last section
    // stops short of the final fade to black (checked on its own below).
    const SectionCase sections[] = {
        {"intro -1..0", {-0.6, -0.35, -0.1}}, {"0..6", {1.0, 3.0, 5.5}},        {"6..9", {6.4, 7.5, 8.6}},
        {"9..12", {9.4, 10.5, 11.6}},         {"12..15", {12.4, 13.5, 14.6}},   {"15..21", {15.5, 18.0, 20.5}},
        {"21..24", {21.4, 22.5, 23.6}},       {"24..25", {24.2, 24.5, 24.8}},   {"25..28", {25.4, 26.5, 27.6}},
        {"28..37", {29.0, 32.5, 36.0}},       {"37..44", {37.5, 40.5, 43.5}},   {"44..55", {45.0, 49.5, 54.0}},
        {"55..58", {55.4, 56.5, 57.6}},       {"58..70", {59.0, 64.0, 69.0}},   {"70..77", {71.0, 74.0, 76.5}},
        {"77..80", {77.3, 78.0, 78.7}},
    };
    for (const SectionCase& c : sections) {
        for (double time : c.times) {
            SCOPED_TRACE(std::string("section ") + c.section + ", show time " + std::to_string(time));
            const ShowFrame frame = renderer().capture(time);
            ASSERT_EQ(frame.width, kWidth);
            ASSERT_EQ(frame.height, kHeight);
            const FrameStats s = statsOf(frame);
            // Not blank: some light and at least a few percent of the picture lit.
            EXPECT_GE(s.meanLuma, 0.015) << s;
            EXPECT_LE(s.nearBlack, 0.97) << s;
            // Not saturated: no picture that is mostly clipped white.
            EXPECT_LE(s.meanLuma, 0.85) << s;
            EXPECT_LE(s.nearWhite, 0.25) << s;
        }
    }
}

struct LayerCase {
    double time;
    int layer;  // 0: layer A, 1: layer B
    bool black;
    const char* why;
};

TEST_F(ShowTest, LayersFollowTheirFadesAndTheShowEndsDark) {
    const LayerCase cases[] = {
        {5.0, 0, false, "A6 is 1"},
        {10.0, 1, true, "B10 is 0 before 25"},
        {30.0, 1, false, "B10 is 1"},
        {40.0, 0, true, "A6 is 0 over 27..55"},
        {65.0, 1, true, "B10 is 0 after 60"},
        {78.0, 0, true, "A6 is 0 after 77"},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE("layer " + std::to_string(c.layer) + " at show time " + std::to_string(c.time) + ": " + c.why);
        std::vector<float> texels;
        ASSERT_TRUE(renderer().renderAt(c.time, [&] { texels = renderer().readLayer(c.layer); }));
        ASSERT_EQ(texels.size(), static_cast<size_t>(renderer().layerWidth()) * renderer().layerHeight() * 4);
        const float brightest = brightestComponent(texels);
        if (c.black) {
            // A faded-out layer adds nothing to the picture: the bound leaves room for rounding
            // noise, not for a dim picture.
            EXPECT_LE(brightest, 1e-3f);
        } else {
            EXPECT_GT(brightest, 0.05f);
        }
    }

    const FrameStats end = statsOf(renderer().capture(79.5));
    EXPECT_LE(end.meanLuma, 0.015) << end;
    EXPECT_GE(end.nearBlack, 0.97) << end;
}

struct Positions {
    std::vector<PointRecord> start;
    std::vector<PointRecord> end;
};

// A fresh show stepped on the grid up to `from`, then to `to` at `rate` steps per second.
Positions particlesOverSpan(double from, double to, double rate) {
    Show show;
    Positions p;
    if (!show.demo->initialized) return p;
    EXPECT_TRUE(show.renderer->advanceTo(from));
    EXPECT_TRUE(show.renderer->stepSpan(from, kRate));
    p.start = show.renderer->readPoints();
    EXPECT_TRUE(show.renderer->stepSpan(to, rate));
    p.end = show.renderer->readPoints();
    return p;
}

double meanDistance(const std::vector<PointRecord>& a, const std::vector<PointRecord>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::sqrt((a[i].x - b[i].x) * (a[i].x - b[i].x) + (a[i].y - b[i].y) * (a[i].y - b[i].y) +
                         (a[i].z - b[i].z) * (a[i].z - b[i].z));
    return sum / static_cast<double>(std::max<size_t>(a.size(), 1));
}

TEST(ShowSimulation, ParticlesMoveTheSameAtTenAndFortyStepsPerSecond) {
    // The same three seconds of show time, stepped at 10 and at 40 steps per second from the
    // same state. A simulation that advances by the frame's time step lands in nearly the
    // same place: the production's passes see a frame's time one or two frames late, which
    // shifts the simulated span by up to 2 * (1/10 - 1/40) = 0.15 s of the 3 s (5% of the
    // motion), and a first-order step adds an error of the same order. A simulation that
    // moves a fixed amount per frame moves four times as far at 40 steps per second: its
    // results differ by most of the motion. A quarter of the motion separates the two.
    const struct {
        double from;
        double to;
    } spans[] = {{1.0, 4.0}, {45.0, 48.0}};
    for (const auto& span : spans) {
        SCOPED_TRACE("show time " + std::to_string(span.from) + " to " + std::to_string(span.to));
        const Positions slow = particlesOverSpan(span.from, span.to, 10.0);
        const Positions fast = particlesOverSpan(span.from, span.to, 40.0);
        ASSERT_FALSE(slow.end.empty());
        ASSERT_EQ(slow.start.size(), fast.start.size());
        // Both runs start the span from the same state.
        ASSERT_EQ(meanDistance(slow.start, fast.start), 0.0);
        const double motion = meanDistance(fast.start, fast.end);
        const double disagreement = meanDistance(slow.end, fast.end);
        ASSERT_GT(motion, 1e-3) << "the particles should move over the span";
        EXPECT_LE(disagreement, 0.25 * motion) << "mean motion " << motion;
    }
}

TEST(ShowRendering, FramesOnASixtiethGridHoldTheirExactShowTime) {
    Show show(60.0);
    ASSERT_TRUE(show.demo->initialized);
    // Grid steps, then times between the steps of this grid.
    std::vector<double> times;
    for (int k : {1, 7, 180, 241, 300}) times.push_back(show.renderer->showStart() + k / 60.0);
    times.push_back(2.0 + 1.0 / 7.0);
    times.push_back(2.0 + 1.0 / 7.0 + 1e-6);
    for (double time : times) {
        float uploaded = NAN;
        ASSERT_TRUE(show.renderer->renderAt(time, [&] {
            glGetNamedBufferSubData(show.demo->appInfoBuffer, 8, sizeof uploaded, &uploaded);
        }));
        EXPECT_EQ(uploaded, static_cast<float>(time)) << "show time " << time;
    }
    // Time only moves forward, and nothing beyond the end of the show is stepped.
    EXPECT_FALSE(show.renderer->renderAt(1.0));
    EXPECT_FALSE(show.renderer->advanceTo(show.renderer->showEnd() + 0.01));
}

TEST(ShowRendering, SameShowTimeGivesTheSamePictureInEveryRun) {
    // 12.5 lies between grid steps, 20 on one; 12.5 + 1/60 lies on no grid of the show's,
    // nor on any grid of a power of two. The second run also takes frames at other times in
    // between, which must not change the frames asked for by both runs.
    const double sixtieth = 12.5 + 1.0 / 60.0;
    const std::vector<double> asked = {12.5, sixtieth, 20.0};
    const std::vector<std::vector<double>> runs = {{12.5, sixtieth, 20.0}, {3.01, 12.5, sixtieth, 16.0, 20.0}};
    std::vector<std::vector<ShowFrame>> pictures;
    for (const std::vector<double>& times : runs) {
        Show show;
        ASSERT_TRUE(show.demo->initialized);
        std::vector<ShowFrame> taken;
        for (double time : times) {
            ShowFrame frame = show.renderer->capture(time);
            if (std::find(asked.begin(), asked.end(), time) != asked.end()) taken.push_back(std::move(frame));
        }
        pictures.push_back(std::move(taken));
    }
    for (size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE("show time " + std::to_string(asked[i]));
        const ShowFrame& first = pictures[0][i];
        const ShowFrame& second = pictures[1][i];
        ASSERT_EQ(first.width, kWidth);
        ASSERT_EQ(second.width, kWidth);
        // Two black frames would agree trivially.
        EXPECT_GT(statsOf(first).meanLuma, 0.01);
        size_t differing = 0;
        for (size_t b = 0; b < first.rgba.size(); ++b)
            if (first.rgba[b] != second.rgba[b]) ++differing;
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(ShowTest, APassTimerOnTheProductionMeasuresEveryPassOfTheDrawnFrameOnly) {
    PassTimer timer(PassTimer::Method::FinishCpu);
    renderer().measureWith(&timer);
    // The renderer draws only the frame at 30 s; the steps before it are taken without
    // drawing and are not measured: the frame is the timer's first.
    ASSERT_TRUE(renderer().renderAt(30.0));
    renderer().measureWith(nullptr);
    ASSERT_TRUE(timer.latest().has_value());
    EXPECT_EQ(timer.latest()->frame, 0u);
    for (size_t k = 0; k < passCount; ++k) {
        SCOPED_TRACE(passName(static_cast<Pass>(k)));
        // The production runs its own passes; the editor's drawing over its frames is not one.
        EXPECT_EQ(timer.latest()->ran[k], k < productionPassCount);
        if (k < productionPassCount) EXPECT_GT(timer.latest()->ms[k], 0.0);
    }
}

// The point buffer's bytes as the simulation left them.
std::vector<uint8_t> pointBytes(const Demo& demo) {
    std::vector<uint8_t> bytes(demo.pointCloud.nbPoints * sizeof(PointRecord));
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glGetNamedBufferSubData(demo.pointCloud.vertexBuffer, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    return bytes;
}

// The seeker's books: a copy put back with the step it holds, and the steps after it, give
// the state of the run that went through without stopping; every kept step is announced.
TEST(ShowSeeker, ACopyPutBackAndSteppedOnReachesTheStateOfAContinuousRun) {
    Demo demo(kWidth, kHeight, "show seeker test", false);
    ASSERT_TRUE(demo.initialized);
    ShowSeeker seeker(demo, kRate);
    SimulationState copy(demo);
    std::vector<int64_t> announced;
    // Step 40 lies in the pre-roll, step 60 one second into the show: the reseed and the
    // particles' first second lie between them.
    seeker.afterStep = [&](int64_t k) {
        announced.push_back(k);
        if (k == 40) copy.save();
    };
    ASSERT_TRUE(seeker.stepUpTo(60));
    EXPECT_EQ(seeker.lastStep(), 60);
    ASSERT_EQ(announced.size(), 61u);
    EXPECT_EQ(announced.front(), 0);
    EXPECT_EQ(announced.back(), 60);
    const std::vector<uint8_t> continuous = pointBytes(demo);

    copy.restore();
    ASSERT_NE(pointBytes(demo), continuous) << "the copy must hold another state than the run's end";
    seeker.resumeFrom(40);
    announced.clear();
    ASSERT_TRUE(seeker.stepUpTo(60));
    ASSERT_EQ(announced.size(), 20u);
    EXPECT_EQ(announced.front(), 41);
    EXPECT_EQ(pointBytes(demo), continuous);
}

}  // namespace
