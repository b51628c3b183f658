// The track view's picture stays the one it was: the view drawn through a real NanoVG GL3
// context on llvmpipe, at several zooms, with keys selected, the selected lane's curve, the
// loop, a selection box and the value field, against reference pictures kept in
// tests/editor/trackview-pictures, which were drawn one mark, line and label at a time and
// straight into the frame (see the README there). Drawing the same marks as one path per
// colour, and the still parts from a cached picture, must not change what they look like.
//
// TRACKVIEW_WRITE_REFERENCES=1 in the environment writes the pictures as the new references
// instead of comparing (only when the view is changed on purpose).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "editor/scoreediting/trackviewdrawing.h"
#include "nanovgtarget.h"
#include "pngpicture.h"
#include "score/scoreedits.h"
#include "score/scorefile.h"
#include "score/tempomap.h"
#include "soundsignals.h"
#include "ui/uifont.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
// What the view is drawn over: a colour far from the view's own, so that any change of its
// translucent shades shows.
constexpr std::array<float, 3> under = {0.25f, 0.45f, 0.30f};
const std::string folder = "tests/editor/trackview-pictures/";

// The still parts come from a cached picture of 8 bits per premultiplied channel, put over
// the frame: a translucent colour rounds there once more than when drawn straight into the
// frame, which moves a channel by at most `roundingStep` (of 255). Beyond that only marks
// that overlap may differ (two keys less than a mark's width apart at the zoom): one path
// blends their common pixels once, one by one the second mark blended over the first, a
// difference of a tenth of the step from mark to lane (the marks' alpha is 230 of 255),
// at most `overlapStep`, on `maxOverlapPixels` in these scenes (8 in the whole show, where
// B3's keys at 41 and 41.5 s overlap). A mark left out or drawn in another colour (64
// pixels), or moved by a pixel (its two edge columns, 16), breaks the bound, and so does a
// line, curve, text or shade that changes.
constexpr int roundingStep = 2;
constexpr int overlapStep = 24;
constexpr size_t maxOverlapPixels = 12;

// The part of a read-back target (RGBA floats, rows bottom first) inside `box`, as 8-bit
// RGB rows from the top.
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

// One picture of the view: a window of show time, the selected lane, what is selected and
// what else is shown.
struct Scene {
    const char* name;
    double from;
    double to;
    int selectedLane;
    std::vector<KeyRef> selection;
    double playhead;
    std::optional<timegrid::LoopSpan> loop;
    std::optional<ScreenBox> box;
    std::string status;
    bool field;
};

std::vector<Scene> scenes() {
    return {
        // The whole show: bar lines only, every key, A3's curve with its keys on it.
        {"whole",
         -3.0,
         80.0,
         3,
         {{ScoreList::A, 3, 4}, {ScoreList::B, 2, 1}},
         13.5,
         timegrid::LoopSpan{12.0, 15.0},
         std::nullopt,
         "unsaved",
         false},
        // Twelve seconds: beat lines, A0's curve with a jump, the jump's second key and a key
        // on another lane selected, a box dragged.
        {"bars",
         10.0,
         22.0,
         0,
         {{ScoreList::A, 0, 8}, {ScoreList::A, 8, 4}},
         16.2,
         std::nullopt,
         ScreenBox{400, 330, 260, 120},
         "recording",
         false},
        // Three seconds over the change of tempo at 40 s, the alpha2 lane selected.
        {"beats",
         38.5,
         41.5,
         alpha2Lane,
         {{ScoreList::B, 2, 1}},
         40.3,
         timegrid::LoopSpan{40.0, 42.0},
         std::nullopt,
         "",
         false},
        // The value field open over a zoom on the jumps at 6 s, A4's curve.
        {"field", 4.0, 8.0, 4, {{ScoreList::A, 4, 2}}, 6.0, std::nullopt, std::nullopt, "", true},
    };
}

// The view's span from `from` to `to`, zoomed in from the whole show as the keys do: the
// zoom keeps the time it is around at its share of the way across.
TrackTimeSpan spanOf(double from, double to) {
    constexpr double start = -3.0;
    constexpr double end = 80.0;
    TrackTimeSpan span(start, end);
    const double shown = (to - from) / (end - start);
    if (shown >= 1.0) return span;
    // The time whose share of the whole show is its share of the new span.
    const double around = (from - start * shown) / (1.0 - shown);
    span.zoom(1.0 / shown, around);
    return span;
}

class TrackViewDrawTest : public GlTest {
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
        const ScoreParse parse = readScoreFile(folder + "score.txt");
        ASSERT_TRUE(parse.score.has_value()) << (parse.errors.empty() ? "" : parse.errors.front());
        score = *parse.score;
        tempo = tempoMapOf(score);
        soundLane = std::make_unique<SoundLane>(target->context());
        drawing = std::make_unique<TrackViewDrawing>(target->context());
        music = musicOf20Seconds();
    }
    void TearDown() override {
        drawing.reset();
        soundLane.reset();
        target.reset();
    }

    // 20 s of music from the show's start: a click on every beat, a tone from 2 to 12 s.
    static std::shared_ptr<const musicanalysis::AnalysisResult> musicOf20Seconds() {
        DecodedSound sound = soundsignals::silence(20.0);
        for (double t = 0.25; t < 20.0; t += 0.5) soundsignals::addClick(sound, t, 0.8f);
        soundsignals::addSine(sound, 2.0, 12.0, 220.0, 0.3f, 1.0);
        auto result = std::make_shared<musicanalysis::AnalysisResult>();
        std::string failure;
        result->waveform =
            std::make_shared<const musicanalysis::WaveformSummary>(*musicanalysis::WaveformSummary::of(sound));
        result->onsets = std::make_shared<const std::vector<double>>(*musicanalysis::detectOnsets(sound, failure));
        result->sound = std::make_shared<const DecodedSound>(std::move(sound));
        result->complete = true;
        return result;
    }

    std::vector<float> render(const Scene& scene) { return render(scene, *drawing, score, tempo); }
    // The scene drawn with `with`, of `drawn` and its tempo map `map`.
    std::vector<float> render(const Scene& scene, TrackViewDrawing& with, const Score& drawn, const TempoMap& map) {
        const TrackTimeSpan span = spanOf(scene.from, scene.to);
        const TrackViewLayout layout = TrackViewLayout::inWindow(W, H, scene.selectedLane);
        TrackViewInfo info;
        info.showTime = scene.playhead;
        info.loop = scene.loop;
        info.selection = scene.selection;
        info.box = scene.box;
        info.status = scene.status;
        if (scene.field) {
            TrackViewField field;
            field.caption = "key A4";
            field.time = TextField("6");
            field.value = TextField("0.25");
            field.error = "a value the score file would not read";
            info.field = field;
        }
        info.sound = soundLane.get();
        info.music = music.get();
        info.musicStart = -3.0;
        info.soundCaption = "waveform";
        std::vector<float> pixels = target->render(
            under, [&] { with.drawRest(drawn, map, layout, span, info); },
            [&] { with.drawStillParts(drawn, map, layout, span, info, 1.0f); });
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        viewArea = layout.area;
        spanShown = span;
        return pixels;
    }

    std::unique_ptr<NanoVgTarget> target;
    std::unique_ptr<SoundLane> soundLane;
    std::unique_ptr<TrackViewDrawing> drawing;
    std::shared_ptr<const musicanalysis::AnalysisResult> music;
    Score score;
    TempoMap tempo{defaultTempo()};
    ScreenBox viewArea;
    TrackTimeSpan spanShown{-3.0, 80.0};
};

TEST_F(TrackViewDrawTest, EveryZoomDrawsTheMarksOfItsReferencePicture) {
    const bool write = std::getenv("TRACKVIEW_WRITE_REFERENCES") != nullptr;
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        const Picture drawn = cut(render(scene), viewArea);
        std::cout << scene.name << ": show time " << spanShown.from() << " to " << spanShown.to() << "\n";
        const std::string path = folder + scene.name + ".png";
        if (write) {
            ASSERT_TRUE(writePng(path, drawn)) << "cannot write " << path;
            continue;
        }
        const Picture reference = readPng(path);
        ASSERT_EQ(reference.width, drawn.width) << "cannot read " << path;
        ASSERT_EQ(reference.height, drawn.height);
        size_t differing = 0;
        int worst = 0;
        for (size_t p = 0; p < drawn.rgb.size() / 3; ++p) {
            int step = 0;
            for (size_t c = 0; c < 3; ++c)
                step = std::max(step, std::abs(static_cast<int>(drawn.rgb[p * 3 + c]) - reference.rgb[p * 3 + c]));
            if (step > roundingStep) ++differing;
            worst = std::max(worst, step);
        }
        std::cout << scene.name << ": " << differing << " pixels differ beyond rounding, by at most " << worst << "\n";
        EXPECT_LE(worst, overlapStep);
        EXPECT_LE(differing, maxOverlapPixels);
        if (worst > overlapStep || differing > maxOverlapPixels) {
            const std::string kept = "trackview-" + std::string(scene.name) + "-drawn.png";
            if (writePng(kept, drawn)) std::cout << "the picture drawn is kept in " << kept << "\n";
        }
    }
    if (write) GTEST_SKIP() << "wrote the reference pictures to " << folder;
}

// The still parts are drawn into their picture again exactly when something they show
// changed: the same frame again draws nothing anew, a moved playhead neither (it is drawn
// over the picture), and each change below draws them once, giving the picture a drawing
// without a cache gives.
TEST_F(TrackViewDrawTest, TheStillPartsAreDrawnAgainExactlyWhenWhatTheyShowChanges) {
    Scene scene = scenes()[1];
    const std::vector<float> first = render(scene);
    EXPECT_EQ(drawing->stillDrawings(), 1u);
    EXPECT_EQ(render(scene), first);
    EXPECT_EQ(drawing->stillDrawings(), 1u);
    scene.playhead += 1.0;
    const std::vector<float> moved = render(scene);
    EXPECT_EQ(drawing->stillDrawings(), 1u);
    EXPECT_NE(moved, first);
    {
        TrackViewDrawing fresh(target->context());
        EXPECT_EQ(render(scene, fresh, score, tempo), moved);
    }

    struct Change {
        const char* what;
        std::function<void(Scene&, Score&, TempoMap&)> make;
    };
    const std::vector<Change> changes = {
        {"a key's value", [](Scene&, Score& s, TempoMap&) { s.channelsA[0].keys[6].key.value = 4.5f; }},
        {"a key on another lane",
         [](Scene&, Score& s, TempoMap&) {
             s = insertKey(s, {ScoreList::B, 5}, Keyframe{16.5f, 0.5f, Step}).score;
         }},
        {"a key's time", [](Scene&, Score& s, TempoMap&) { s.channelsA[3].keys[5].key.time = 14.0f; }},
        {"a marker's name", [](Scene&, Score& s, TempoMap&) { s.markers[4].name = "held"; }},
        {"the tempo",
         [](Scene&, Score&, TempoMap& t) {
             TempoChange slower;
             slower.beatsPerMinute = 100.0f;
             slower.beatsPerBar = 4;
             t = TempoMap({slower});
         }},
        {"the selection",
         [](Scene& c, Score&, TempoMap&) {
             c.selection.push_back({ScoreList::A, 3, 5});
         }},
        {"the selected lane", [](Scene& c, Score&, TempoMap&) { c.selectedLane = 5; }},
        {"the zoom", [](Scene& c, Score&, TempoMap&) { c.to -= 3.0; }},
        {"a scroll", [](Scene& c, Score&, TempoMap&) { c.from += 2.0, c.to += 2.0; }},
        {"the loop",
         [](Scene& c, Score&, TempoMap&) {
             c.loop = timegrid::LoopSpan{12.0, 15.0};
         }},
    };
    std::vector<float> before = moved;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const uint64_t drawings = drawing->stillDrawings();
        change.make(scene, score, tempo);
        const std::vector<float> after = render(scene);
        EXPECT_EQ(drawing->stillDrawings(), drawings + 1);
        EXPECT_NE(after, before);
        TrackViewDrawing fresh(target->context());
        EXPECT_EQ(render(scene, fresh, score, tempo), after);
        before = after;
    }
}

}  // namespace
