// The per-pass frame timer on llvmpipe: which passes a frame's figures cover, when the
// figures arrive with each method, and that frames left open or passes outside a frame do
// not leak into them. Nothing here depends on how fast anything runs.
#include "main/passtimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glcontext.h"

namespace {

// Work for a pass: clears of a framebuffer of its own, so every pass has something to
// finish and queries have something to measure.
class Target {
public:
    Target() {
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, GL_RGBA32F, 256, 256);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    }
    ~Target() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    void work() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        for (int i = 0; i < 4; ++i) {
            glClearColor(0.1f * static_cast<float>(i), 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

void runPass(PassTimer& timer, Pass pass, const Target& target) {
    PassScope scope(&timer, pass);
    target.work();
}

std::string ranList(const PassTimes& times) {
    std::string list;
    for (size_t k = 0; k < passCount; ++k)
        if (times.ran[k]) list += std::string(list.empty() ? "" : ", ") + passName(static_cast<Pass>(k));
    return list;
}

class PassTimerTest : public GlTest {};

struct MethodCase {
    const char* name;
    PassTimer::Method method;
    // Frames that must close after a frame before its figures arrive.
    size_t latency;
};

const MethodCase methods[] = {
    {"FinishCpu", PassTimer::Method::FinishCpu, 0},
    {"TimerQueries", PassTimer::Method::TimerQueries, PassTimer::queryLatency},
};

TEST_F(PassTimerTest, FiguresCoverTheFramesPassesAndArriveAfterTheMethodsLatency) {
    Target target;
    for (const MethodCase& c : methods) {
        SCOPED_TRACE(c.name);
        PassTimer timer(c.method);
        EXPECT_FALSE(timer.latest().has_value());
        // Frame 0 runs layer B and the filter; the frames after it run the UI pass only.
        for (size_t frame = 0; frame <= c.latency; ++frame) {
            timer.beginFrame();
            if (frame == 0) {
                runPass(timer, Pass::LayerB, target);
                runPass(timer, Pass::Filter, target);
            } else {
                runPass(timer, Pass::Ui, target);
            }
            // Queries of frame 0 are done by the time they are read.
            glFinish();
            timer.endFrame();
            if (frame < c.latency) {
                EXPECT_FALSE(timer.latest().has_value()) << "after frame " << frame;
            }
        }
        ASSERT_TRUE(timer.latest().has_value());
        const PassTimes& times = *timer.latest();
        EXPECT_EQ(times.frame, 0u);
        EXPECT_EQ(ranList(times), "layer B, filter");
        for (Pass pass : {Pass::LayerB, Pass::Filter}) {
            const double ms = times.ms[static_cast<size_t>(pass)];
            EXPECT_TRUE(std::isfinite(ms) && ms >= 0.0) << passName(pass) << ": " << ms;
        }
        // Wall time of finished work is never zero on the steady clock.
        if (c.method == PassTimer::Method::FinishCpu) {
            EXPECT_GT(times.ms[static_cast<size_t>(Pass::Filter)], 0.0);
        }
        for (Pass pass : {Pass::LayerA, Pass::PointUpdate, Pass::PointDraw, Pass::Ui})
            EXPECT_EQ(times.ms[static_cast<size_t>(pass)], 0.0) << passName(pass);
    }
}

TEST_F(PassTimerTest, AFrameLeftOpenIsForgottenAndPassesOutsideAFrameAreNotMeasured) {
    Target target;
    for (const MethodCase& c : methods) {
        SCOPED_TRACE(c.name);
        PassTimer timer(c.method);
        // Outside any frame: neither measured nor closing anything.
        runPass(timer, Pass::LayerA, target);
        timer.endFrame();
        EXPECT_FALSE(timer.latest().has_value());
        // A step that is not drawn: opened, a pass, never closed.
        timer.beginFrame();
        runPass(timer, Pass::PointUpdate, target);
        // The drawn frame.
        timer.beginFrame();
        runPass(timer, Pass::PointDraw, target);
        glFinish();
        timer.endFrame();
        for (size_t frame = 0; frame < c.latency; ++frame) {
            timer.beginFrame();
            glFinish();
            timer.endFrame();
        }
        ASSERT_TRUE(timer.latest().has_value());
        EXPECT_EQ(timer.latest()->frame, 0u);
        EXPECT_EQ(ranList(*timer.latest()), "pt draw");
    }
}

TEST_F(PassTimerTest, APassMeasuredTwiceInAFrameIsOneEntryAndANullTimerMeasuresNothing) {
    Target target;
    PassTimer timer(PassTimer::Method::FinishCpu);
    timer.beginFrame();
    runPass(timer, Pass::LayerA, target);
    {
        // An empty pass: only the finishes and the clock.
        PassScope scope(&timer, Pass::LayerA);
    }
    {
        PassScope ignored(nullptr, Pass::Filter);
        target.work();
    }
    timer.endFrame();
    ASSERT_TRUE(timer.latest().has_value());
    EXPECT_EQ(ranList(*timer.latest()), "layer A");
}

TEST(PassName, EveryPassHasItsOwnName) {
    std::vector<std::string> names;
    for (size_t k = 0; k < passCount; ++k) names.push_back(passName(static_cast<Pass>(k)));
    EXPECT_EQ(names, (std::vector<std::string>{"layer A", "layer B", "pt update", "pt draw", "filter", "UI", "editor"}));
}

}  // namespace
