// The particle programs follow the score the production plays, not a copy of it: the
// "ScoreValues" block holds every channel's value at the show time "AppInfo" holds, and a
// changed key changes the particles from that key's time on and not before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "globject/gpublocks.h"
#include "main/demo.h"
#include "main/score.h"
#include "main/showrenderer.h"
#include "score/compiledscore.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr double kRate = 10.0;

// One fresh production playing `score`, with its renderer; only one can exist at a time.
struct Show {
    explicit Show(const Score& score) {
        demo = std::make_unique<Demo>(kWidth, kHeight, "score values test", false);
        if (!demo->initialized) return;
        demo->setScore(score);
        // The block was written at construction with the compiled-in score.
        demo->refreshScoreValues();
        renderer = std::make_unique<ShowRenderer>(*demo, kRate);
    }
    ~Show() {
        renderer.reset();
        demo.reset();
    }
    std::unique_ptr<Demo> demo;
    std::unique_ptr<ShowRenderer> renderer;
};

gpu::ScoreValues readScoreValues(const Demo& demo) {
    gpu::ScoreValues values{};
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glGetNamedBufferSubData(demo.scoreValuesBuffer, 0, sizeof values, &values);
    return values;
}

float readAppInfoTime(const Demo& demo) {
    gpu::AppInfo info{};
    glGetNamedBufferSubData(demo.appInfoBuffer, 0, sizeof info, &info);
    return info.showTime;
}

TEST(ScoreValues, HoldEveryChannelAndAlpha2AtTheTimeAppInfoHolds) {
    Show show(compiledScore());
    ASSERT_TRUE(show.demo->initialized);
    const Score& score = compiledScore();
    // Pre-roll, a jump of A0 (at 6), B0's backward extension (before 25), B9's ease and
    // the end of the show.
    for (const double time : {-2.5, 6.0, 20.05, 33.3, 49.5, 79.9}) {
        SCOPED_TRACE("show time " + std::to_string(time));
        bool inspected = false;
        ASSERT_TRUE(show.renderer->renderAt(time, [&] {
            inspected = true;
            const float held = readAppInfoTime(*show.demo);
            EXPECT_EQ(held, static_cast<float>(time));
            const gpu::ScoreValues values = readScoreValues(*show.demo);
            for (size_t k = 0; k < static_cast<size_t>(scoreChannelCount); ++k) {
                EXPECT_EQ(values.channelsA[k], sampleChannel(score.channelsA[k], held)) << "A" << k;
                EXPECT_EQ(values.channelsB[k], sampleChannel(score.channelsB[k], held)) << "B" << k;
            }
            EXPECT_EQ(values.alpha2, alpha2(held));
        }));
        ASSERT_TRUE(inspected);
    }
}

// The points after every grid step from `from` to `to`, with a cursor sweeping the window
// before each step so that the steps push particles; the push is worked out on the screen
// as the second scene's zoom (B3) shows it.
std::vector<std::vector<PointRecord>> pokedRun(const Score& score, double from, double to) {
    Show show(score);
    std::vector<std::vector<PointRecord>> states;
    if (!show.demo->initialized) return states;
    show.renderer->advanceTo(from);
    for (int k = 0; from + k / kRate <= to + 1e-9; ++k) {
        const double x = kWidth * (0.2 + 0.6 * std::fmod(k * 0.37, 1.0));
        const double y = kHeight * (0.25 + 0.5 * std::fmod(k * 0.61, 1.0));
        show.demo->onCursorPos(x, y);
        // Every grid step before the next one: this one.
        show.renderer->advanceTo(from + (k + 0.5) / kRate);
        states.push_back(show.renderer->readPoints());
    }
    return states;
}

TEST(ScoreValues, AChangedKeyChangesTheParticlesFromItsTimeOnAndNotBefore) {
    // B3 (the zoom) holds 1 from 25 and eases from its key at 31 on; the changed key starts
    // the ease from 0.8 instead, so the curve is the same up to 31 and differs from there.
    Score changed = compiledScore();
    ScoreChannel& zoom = changed.channelsB[3];
    ASSERT_EQ(zoom.keys[1].key.time, 31.0f);
    zoom.keys[1].key.value = 0.8f;
    ASSERT_EQ(firstChangedTime(compiledScore(), changed), std::optional<double>(31.0));

    const double from = 30.0;
    const double to = 32.0;
    const auto original = pokedRun(compiledScore(), from, to);
    const auto edited = pokedRun(changed, from, to);
    ASSERT_FALSE(original.empty());
    ASSERT_EQ(original.size(), edited.size());
    bool pushed = false;
    for (size_t k = 0; k < original.size(); ++k) {
        const double time = from + static_cast<double>(k) / kRate;
        SCOPED_TRACE("after the step at " + std::to_string(time));
        size_t differing = 0;
        for (size_t i = 0; i < original[k].size(); ++i) {
            if (original[k][i].w > 0.0f) pushed = true;
            if (std::memcmp(&original[k][i], &edited[k][i], sizeof(PointRecord)) != 0) ++differing;
        }
        // A step's passes read the values of the step before it: the step at 31 still saw
        // 30.9, the one after it sees 31.
        if (time <= 31.0 + 1e-9) {
            EXPECT_EQ(differing, 0u);
        } else {
            EXPECT_GT(differing, 0u);
        }
    }
    EXPECT_TRUE(pushed) << "the cursor should have pushed some particles";
}

}  // namespace
