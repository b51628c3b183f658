// The track view with the song's note lanes, drawn through a real NanoVG GL3 context on
// llvmpipe at two zooms: the picture stays the one kept in tests/editor/notelanes-pictures
// (see the README there), each note's mark shows in its kind's colour where the layout puts
// it (drum hits warm, pitched notes cool and brighter the louder), the ground between marks
// shows none, and the lanes are drawn again exactly when the notes or their lanes change.
//
// NOTELANES_WRITE_REFERENCES=1 in the environment writes the pictures as the new references
// instead of comparing (only when the lanes' picture is changed on purpose).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "editor/scoreediting/notelanes.h"
#include "editor/scoreediting/trackviewdrawing.h"
#include "nanovgtarget.h"
#include "pngpicture.h"
#include "score/scorefile.h"
#include "score/tempomap.h"
#include "ui/uifont.h"

namespace {

using synth::Lane;

constexpr int W = 1280;
constexpr int H = 720;
constexpr std::array<float, 3> under = {0.25f, 0.45f, 0.30f};
const std::string folder = "tests/editor/notelanes-pictures/";
// The still parts come from a cached picture of 8 bits per premultiplied channel: a
// translucent colour may round differently by a step from one driver build to the next.
constexpr int roundingStep = 2;

// 20 s of a song: a kick on every beat, loud and soft in turn; a hat on every eighth; a bass
// line of four pitches, a note a second; a lead climbing and falling over an octave, two
// notes a second, soft, middling and loud in turn; a sweep rising from 6 to 8 s.
std::vector<synth::NoteEvent> twentySeconds() {
    std::vector<synth::NoteEvent> events;
    for (int k = 0; k < 40; ++k) events.push_back({Lane::Kick, 0.5 * k, 0.0, 0, k % 2 == 0 ? 1.0f : 0.55f});
    for (int k = 0; k < 80; ++k) events.push_back({Lane::Hat, 0.25 * k + 0.125, 0.0, 0, 0.3f});
    const int bass[] = {40, 43, 45, 47};
    for (int k = 0; k < 20; ++k) events.push_back({Lane::Bass, 1.0 * k, 0.8, bass[k % 4], 0.7f});
    const int lead[] = {60, 62, 64, 67, 69, 72, 69, 67, 64, 62};
    const float loudness[] = {0.2f, 0.5f, 0.9f};
    for (int k = 0; k < 40; ++k) events.push_back({Lane::Lead, 0.5 * k, 0.4, lead[k % 10], loudness[k % 3]});
    events.push_back({Lane::Sweep, 6.0, 2.0, 0, 0.6f});
    return events;
}

Picture cut(const std::vector<float>& rgba, const ScreenBox& box) {
    Picture picture;
    picture.width = static_cast<int>(box.w);
    picture.height = static_cast<int>(box.h);
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y) + picture.height; ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x) + picture.width; ++x) {
            const size_t i = (static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c)
                picture.rgb.push_back(static_cast<uint8_t>(std::lround(std::clamp(rgba[i + c], 0.0f, 1.0f) * 255.0f)));
        }
    }
    return picture;
}

// The colour (0..255) at window pixel (x, y) of a read-back target.
std::array<int, 3> pixelAt(const std::vector<float>& rgba, float x, float y) {
    const size_t i = (static_cast<size_t>(H - 1 - static_cast<int>(y)) * W + static_cast<size_t>(x)) * 4;
    return {static_cast<int>(std::lround(rgba[i] * 255.0f)), static_cast<int>(std::lround(rgba[i + 1] * 255.0f)),
            static_cast<int>(std::lround(rgba[i + 2] * 255.0f))};
}

struct Scene {
    const char* name;
    double from;
    double to;
};

const std::vector<Scene> scenes = {{"whole", -3.0, 80.0}, {"close", 8.0, 12.0}};

TrackTimeSpan spanOf(double from, double to) {
    constexpr double start = -3.0;
    constexpr double end = 80.0;
    TrackTimeSpan span(start, end);
    const double shown = (to - from) / (end - start);
    if (shown >= 1.0) return span;
    const double around = (from - start * shown) / (1.0 - shown);
    span.zoom(1.0 / shown, around);
    return span;
}

class NoteLanesDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        target = std::make_unique<NanoVgTarget>(W, H);
        ASSERT_TRUE(target->ready());
        {
            StreamCapture quiet(std::cerr);
            ASSERT_TRUE(loadUiFont(target->context()));
        }
        const ScoreParse parse = readScoreFile("tests/editor/trackview-pictures/score.txt");
        ASSERT_TRUE(parse.score.has_value());
        score = *parse.score;
        tempo = tempoMapOf(score);
        drawing = std::make_unique<TrackViewDrawing>(target->context());
        notes = std::make_shared<const SongNotes>(twentySeconds());
    }
    void TearDown() override {
        drawing.reset();
        target.reset();
    }

    // The view over `scene` with `shown` as its notes (their lanes in the layout), drawn
    // with `with`.
    std::vector<float> render(const Scene& scene, const std::shared_ptr<const SongNotes>& shown,
                              TrackViewDrawing& with) {
        span = spanOf(scene.from, scene.to);
        layout = TrackViewLayout::inWindow(W, H, 3, shown ? static_cast<int>(shown->lanes().size()) : 0);
        TrackViewInfo info;
        info.showTime = 70.0;
        info.soundCaption = "no music";
        info.notes = shown;
        std::vector<float> pixels = target->render(
            under, [&] { with.drawRest(score, tempo, layout, span, info); },
            [&] { with.drawStillParts(score, tempo, layout, span, info, 1.0f); });
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }
    std::vector<float> render(const Scene& scene) { return render(scene, notes, *drawing); }

    std::unique_ptr<NanoVgTarget> target;
    std::unique_ptr<TrackViewDrawing> drawing;
    std::shared_ptr<const SongNotes> notes;
    Score score;
    TempoMap tempo{defaultTempo()};
    TrackViewLayout layout;
    TrackTimeSpan span{-3.0, 80.0};
};

TEST_F(NoteLanesDrawTest, BothZoomsDrawTheirReferencePicture) {
    const bool write = std::getenv("NOTELANES_WRITE_REFERENCES") != nullptr;
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const Picture drawn = cut(render(scene), layout.area);
        const std::string path = folder + scene.name + ".png";
        if (write) {
            ASSERT_TRUE(writePng(path, drawn)) << "cannot write " << path;
            continue;
        }
        const Picture reference = readPng(path);
        ASSERT_EQ(reference.width, drawn.width) << "cannot read " << path;
        ASSERT_EQ(reference.height, drawn.height);
        size_t differing = 0;
        for (size_t c = 0; c < drawn.rgb.size(); ++c)
            differing += std::abs(static_cast<int>(drawn.rgb[c]) - reference.rgb[c]) > roundingStep;
        EXPECT_EQ(differing, 0u);
        if (differing > 0) {
            const std::string kept = "notelanes-" + std::string(scene.name) + "-drawn.png";
            if (writePng(kept, drawn)) std::cout << "the picture drawn is kept in " << kept << "\n";
        }
    }
    if (write) GTEST_SKIP() << "wrote the reference pictures to " << folder;
}

// Every mark in view, probed at its middle: warm for a drum hit, cool for a pitched note,
// the louder lead notes brighter; the lanes' ground between the kicks shows no mark.
TEST_F(NoteLanesDrawTest, EachNoteShowsInItsKindsColourWhereTheLayoutPutsIt) {
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::vector<float> pixels = render(scene);
        const ScreenBox keys = layout.keyArea();
        std::array<std::vector<int>, velocitySteps> leadBrightness;
        size_t probed = 0;
        for (size_t index = 0; index < notes->lanes().size(); ++index) {
            const NoteLane& lane = notes->lanes()[index];
            for (const synth::NoteEvent& note : lane.notes) {
                const ScreenBox mark = noteMark(layout, span, static_cast<int>(index), lane, note);
                const float x = std::floor(mark.x + 0.5f * std::min(mark.w, 1.0f));
                if (x < keys.x || x >= keys.x + keys.w) continue;
                // Where marks of a lane crowd into one another only the last one shows.
                if (lane.instrument == Lane::Hat && mark.w < 1.5f && span.length() > 20.0) continue;
                const std::array<int, 3> colour = pixelAt(pixels, x, mark.y + mark.h * 0.5f);
                SCOPED_TRACE(::testing::Message() << synth::laneName(lane.instrument) << " at " << note.time);
                if (lane.drums) {
                    EXPECT_GT(colour[0], colour[2] + 60);
                } else {
                    EXPECT_GT(colour[2], colour[0] + 40);
                }
                if (lane.instrument == Lane::Lead)
                    leadBrightness[static_cast<size_t>(velocityStep(note.velocity))].push_back(colour[0] + colour[1] +
                                                                                               colour[2]);
                ++probed;
            }
        }
        EXPECT_GT(probed, 20u);
        for (size_t step = 1; step < leadBrightness.size(); ++step) {
            ASSERT_FALSE(leadBrightness[step].empty());
            EXPECT_GT(*std::min_element(leadBrightness[step].begin(), leadBrightness[step].end()),
                      *std::max_element(leadBrightness[step - 1].begin(), leadBrightness[step - 1].end()))
                << "velocity step " << step;
        }
        // Halfway between two kicks (at 9.25 s, between the hats' eighths): the kick lane's
        // ground.
        const ScreenBox kickLane = layout.noteLane(*notes->laneOf(Lane::Kick));
        const std::array<int, 3> ground =
            pixelAt(pixels, std::floor(layout.xAt(span, 9.25)), kickLane.y + kickLane.h - 1.0f);
        EXPECT_LT(ground[0], ground[2] + 30) << "no mark";
    }
}

// The lanes are still parts: the same frame again draws nothing anew; new notes (even the
// same ones, from a new reading) and hidden lanes draw them once, as a fresh drawing does.
TEST_F(NoteLanesDrawTest, TheLanesAreDrawnAgainExactlyWhenTheNotesOrTheirLanesChange) {
    const Scene& scene = scenes[1];
    const std::vector<float> first = render(scene);
    ASSERT_EQ(drawing->stillDrawings(), 1u);
    EXPECT_EQ(render(scene), first);
    EXPECT_EQ(drawing->stillDrawings(), 1u);

    // The same notes from a new reading.
    notes = std::make_shared<const SongNotes>(twentySeconds());
    EXPECT_EQ(render(scene), first);
    EXPECT_EQ(drawing->stillDrawings(), 2u);

    // A note moved.
    std::vector<synth::NoteEvent> events = twentySeconds();
    events.back().time = 9.0;
    notes = std::make_shared<const SongNotes>(events);
    const std::vector<float> moved = render(scene);
    EXPECT_EQ(drawing->stillDrawings(), 3u);
    EXPECT_NE(moved, first);
    {
        TrackViewDrawing fresh(target->context());
        EXPECT_EQ(render(scene, notes, fresh), moved);
    }

    // The lanes hidden: the view as it is without notes.
    const std::vector<float> hidden = render(scene, nullptr, *drawing);
    EXPECT_EQ(drawing->stillDrawings(), 4u);
    EXPECT_NE(hidden, moved);
    TrackViewDrawing fresh(target->context());
    EXPECT_EQ(render(scene, nullptr, fresh), hidden);
}

}  // namespace
