// The editor's wide steps (GlPointCloud::stepWide) write exactly what the production's
// steps of one point per work group write: the show's own programs, stepped both ways from
// the same state through the same times, with the cursor and the wheel pushing the
// particles on the way, leave the points, their places and "GameState" equal bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "globject/glpointcloud.h"
#include "globject/gpublocks.h"
#include "main/demo.h"
#include "main/showstepper.h"
#include "main/simulationstate.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr double kRate = 30.0;

std::vector<uint32_t> words(GLuint buffer, size_t bytes) {
    // The compute passes wrote through storage blocks; the read is a buffer read.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    std::vector<uint32_t> data(bytes / sizeof(uint32_t));
    glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(bytes), data.data());
    return data;
}

struct Held {
    std::vector<uint32_t> points;
    std::vector<uint32_t> places;
    std::vector<uint32_t> gameState;
};

Held held(const Demo& demo) {
    const size_t pointBytes = demo.pointCloud.nbPoints * sizeof(PointRecord);
    return {words(demo.pointCloud.vertexBuffer, pointBytes), words(demo.pointCloud.placeBuffer, pointBytes),
            words(demo.gameStateBuffer, gpu::gameStateBytes)};
}

// How many points carry a push (their glow, w, above 0).
size_t pushed(const Held& state) {
    size_t count = 0;
    for (size_t i = 3; i < state.points.size(); i += 4) {
        float w = 0.0f;
        static_assert(sizeof w == sizeof state.points[i]);
        std::memcpy(&w, &state.points[i], sizeof w);
        if (w > 0.0f) ++count;
    }
    return count;
}

struct Case {
    const char* what;
    double from;
    double to;
    // Whether the cursor and the wheel push the particles along the way.
    bool poked;
};

// Steps from `from` to `to` on the grid of kRate, as kept steps; with `poked`, cursor moves
// every fifth step and a turn of the wheel every seventh.
void stepThrough(Demo& demo, ShowStepper& stepper, const Case& c) {
    const int steps = static_cast<int>((c.to - c.from) * kRate);
    for (int k = 1; k <= steps; ++k) {
        if (c.poked && k % 5 == 0) demo.onCursorPos(kWidth * (0.3 + 0.02 * k), kHeight * (0.4 + 0.01 * k));
        if (c.poked && k % 7 == 0) demo.onScroll(0.0, k % 2 == 0 ? 1.0 : -1.0);
        stepper.keep(c.from + k / kRate);
    }
}

TEST(WideSteps, WriteWhatStepsOfOnePointPerGroupWriteBitForBit) {
    auto demo = std::make_unique<Demo>(kWidth, kHeight, "wide steps test", false);
    ASSERT_TRUE(demo->initialized) << "no window with an OpenGL 4.5 core context";
    ShowStepper stepper(*demo);
    demo->pointCloud.stepWide();
    ASSERT_TRUE(demo->pointCloud.wideUpdateProgram.isValid);
    GLint size[3] = {0, 0, 0};
    glGetProgramiv(demo->pointCloud.wideUpdateProgram.programId, GL_COMPUTE_WORK_GROUP_SIZE, size);
    ASSERT_EQ(size[0], static_cast<GLint>(GlPointCloud::wideGroupSize));
    SimulationState start(*demo);

    // Every section of the choreography, the re-seed after 0 and the pushes among them.
    const Case cases[] = {
        {"the seed bursting, the re-seed after 0", -0.5, 1.0, false},
        {"a figure of the heart taking over", 2.8, 3.9, true},
        {"the ring, pushed and turned", 29.5, 31.5, true},
        {"the burst", 54.6, 55.6, true},
        {"the streams gathering into the coil", 74.0, 75.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The section's start is reached in one step, then both runs go on from there.
        demo->pointCloud.wideSteps = false;
        stepper.keep(c.from);
        start.save();
        const Held before = held(*demo);

        stepThrough(*demo, stepper, c);
        const Held narrow = held(*demo);

        start.restore();
        demo->pointCloud.wideSteps = true;
        stepThrough(*demo, stepper, c);
        const Held wide = held(*demo);
        demo->pointCloud.wideSteps = false;

        // The runs moved the show, and the pushed cases pushed particles.
        EXPECT_NE(narrow.points, before.points);
        if (c.poked) {
            EXPECT_GT(pushed(narrow), 0u);
        }
        EXPECT_TRUE(wide.points == narrow.points) << "the points differ";
        EXPECT_TRUE(wide.places == narrow.places) << "the places differ";
        EXPECT_TRUE(wide.gameState == narrow.gameState) << "GameState differs";
    }
}

}  // namespace
