// The track view's picture stays the one it was: the view drawn through a real NanoVG GL3
// context on llvmpipe, at several zooms, with keys selected, the selected lane's curve, the
// loop, a selection box and the value field, against reference pictures kept in
// tests/editor/trackview-pictures (drawn one mark, line and label at a time, before the
// drawing was batched and cached). Drawing the same marks in fewer calls must not change
// what they look like.
//
// TRACKVIEW_WRITE_REFERENCES=1 in the environment writes the pictures as the new references
// instead of comparing (only when the view is changed on purpose).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "editor/scoreediting/trackview.h"
#include "capture.h"
#include "nanovgtarget.h"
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

// The same picture drawn the same way differs in no pixel. Drawing a lane's marks as one path
// instead of one path each changes how NanoVG antialiases the marks' edges: a fill of
// several shapes is drawn through the stencil with fringes only around its outline, a lone
// convex shape with its own fringe. Both cover the same pixels and differ only along edges
// that are not on whole pixels, so no colour channel may be off by more than `maxStep`
// (of 255) and at most `maxDifferingShare` of the view's pixels may differ at all. A mark
// left out, moved by a pixel or drawn in another colour breaks both at once (a mark is 8 by
// 8 pixels, with a colour step of at least 20 against its lane).
constexpr int maxStep = 12;
constexpr double maxDifferingShare = 0.002;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first
};

Picture readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb = std::move(rgb);
    return picture;
}

bool writePng(const std::string& path, const Picture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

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
        {"whole", -3.0, 80.0, 3, {{ScoreList::A, 3, 4}, {ScoreList::B, 2, 1}}, 13.5, timegrid::LoopSpan{12.0, 15.0},
         std::nullopt, "unsaved", false},
        // Twelve seconds: beat lines, A0's curve with a jump, the jump's second key and a key
        // on another lane selected, a box dragged.
        {"bars", 10.0, 22.0, 0, {{ScoreList::A, 0, 8}, {ScoreList::A, 8, 4}}, 16.2, std::nullopt,
         ScreenBox{400, 330, 260, 120}, "recording", false},
        // Three seconds over the change of tempo at 40 s, the alpha2 lane selected.
        {"beats", 38.5, 41.5, alpha2Lane, {{ScoreList::B, 2, 1}}, 40.3, timegrid::LoopSpan{40.0, 42.0}, std::nullopt,
         "", false},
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
        music = musicOf20Seconds();
    }
    void TearDown() override {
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

    std::vector<float> render(const Scene& scene) {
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
        std::vector<float> pixels =
            target->render(under, [&] { drawTrackView(target->context(), score, tempo, layout, span, info); });
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        viewArea = layout.area;
        spanShown = span;
        return pixels;
    }

    std::unique_ptr<NanoVgTarget> target;
    std::unique_ptr<SoundLane> soundLane;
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
            if (step > 0) ++differing;
            worst = std::max(worst, step);
        }
        const double share = static_cast<double>(differing) / static_cast<double>(drawn.rgb.size() / 3);
        std::cout << scene.name << ": " << differing << " pixels differ (" << share * 100.0 << " %), by at most "
                  << worst << "\n";
        EXPECT_LE(worst, maxStep);
        EXPECT_LE(share, maxDifferingShare);
        if (worst > maxStep || share > maxDifferingShare) {
            const std::string kept = "trackview-" + std::string(scene.name) + "-drawn.png";
            if (writePng(kept, drawn)) std::cout << "the picture drawn is kept in " << kept << "\n";
        }
    }
    if (write) GTEST_SKIP() << "wrote the reference pictures to " << folder;
}

}  // namespace
