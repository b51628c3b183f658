// The editor's music on llvmpipe, with SDL's disk audio driver as the device: a soundtrack
// that is missing shows in the error box while the timer drives the show; a new mix saved
// over the file is taken at the playhead, a broken save keeps the last good music and says
// why until a good one; music appears when a good file does; dragging the playhead plays
// grains of the music there (not with G off); and --latency shifts the picture against the
// music. Each test is its own process (one window per process).
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor/overlay/erroroverlay.h"
#include "editor/overlay/timedisplay.h"
#include "glcontext.h"
#include "logcapture.h"
#include "tempdir.h"
#include "timeline/timeline.h"
#include "wavbytes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int rate = 8000;

// Mono 16-bit at `rate`, `seconds` long: every frame of WAV second s holds `level` * (1 + s),
// so a grain heard tells the second it was taken from by its peak.
std::string stepsWav(int seconds, int level) {
    std::vector<int16_t> samples;
    for (int i = 0; i < seconds * rate; ++i) samples.push_back(static_cast<int16_t>(level * (1 + i / rate)));
    return wavbytes::pcm16(samples, 1, rate);
}

// An editor's safe save: a temporary file renamed over the original.
void saveByRename(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".part";
    std::ofstream(temporary, std::ios::binary) << bytes;
    fs::rename(temporary, path);
}

bool logged(const LogCapture& log, LogLevel level, const std::string& text) {
    const std::vector<std::string> messages = log.messagesAt(level);
    return std::any_of(messages.begin(), messages.end(),
                       [&text](const std::string& m) { return m.find(text) != std::string::npos; });
}

class EditorMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (tmp.path() / "audio.raw").c_str(), 1);
    }
    // Opens the editor on the soundtrack `track.wav` of the test's folder (which may not
    // exist) and waits for its start-up seek; false when no window could be had.
    bool open(double at, const EditorOptions& extra = {}) {
        EditorOptions options = extra;
        options.width = kWidth;
        options.height = kHeight;
        options.at = at;
        editor = std::make_unique<Editor>(options, "data\\shaders", track().string(), 2.0);
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        return true;
    }
    void TearDown() override { editor.reset(); }

    fs::path track() const { return tmp.path() / "track.wav"; }

    // Frames until `done` holds; false after 20 s of them.
    bool framesUntil(const std::function<bool()>& done) {
        const double deadline = glfwGetTime() + 20.0;
        while (!done()) {
            if (glfwGetTime() > deadline) return false;
            editor->frame();
            glfwPollEvents();
        }
        return true;
    }

    // The picture of the paused frame (RGBA8, bottom row first), drawn twice: after a swap
    // the back buffer read holds the frame before the last one.
    std::vector<unsigned char> pausedPicture() {
        editor->frame();
        editor->frame();
        return picture();
    }
    std::vector<unsigned char> picture() const {
        int w = 0;
        int h = 0;
        glfwGetFramebufferSize(editor->production().window, &w, &h);
        return readPresentedPixels(0, 0, w, h);
    }
    // Pixels that differ between two pictures, inside and outside the place of the error box
    // with one line.
    struct Differences {
        int inside = 0;
        int outside = 0;
    };
    Differences differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) const {
        int w = 0;
        int h = 0;
        glfwGetFramebufferSize(editor->production().window, &w, &h);
        const OverlayBox box = OverlayBox::inWindow(static_cast<float>(w), static_cast<float>(h), 1);
        Differences d;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
                if (std::equal(&a[i], &a[i] + 3, &b[i])) continue;
                const bool in = x >= box.x - 1 && x <= box.x + box.w + 1 && y >= box.y - 1 && y <= box.y + box.h + 1;
                ++(in ? d.inside : d.outside);
            }
        }
        return d;
    }

    TempDir tmp;
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorMusicTest, AMissingSoundtrackIsShownInTheErrorBoxAndTheTimerDrivesTheShow) {
    LogCapture log;
    ASSERT_TRUE(open(4.0));
    const std::string problem = track().string() + ": no such file";
    EXPECT_EQ(editor->soundtrackProblem(), problem);
    EXPECT_FALSE(editor->musicPlays());
    EXPECT_TRUE(logged(log, LogLevel::Warning, problem)) << "the log names the file and the reason";
    EXPECT_EQ(editor->soundtrackPath(), track().string());

    // Playing, the timer carries the show: as far as the timer goes.
    editor->play(true);
    editor->frame();
    const double timer0 = glfwGetTime();
    const double show0 = editor->time();
    ASSERT_TRUE(framesUntil([&] { return glfwGetTime() > timer0 + 1.0; }));
    editor->frame();
    EXPECT_NEAR(editor->time() - show0, glfwGetTime() - timer0, 0.15);
    EXPECT_TRUE(editor->playing());
    editor->play(false);

    // The box over the picture, with the time display hidden (the box stays). Paused, the
    // frames keep their picture.
    editor->onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    const std::vector<unsigned char> withProblem = pausedPicture();

    // A good file written later opens the music; the box goes: the picture differs from the
    // one with the problem where the box was, and only there.
    saveByRename(track(), stepsWav(90, 100));
    ASSERT_TRUE(framesUntil([&] { return editor->soundtrackTakes() == 1; }));
    EXPECT_TRUE(editor->musicPlays());
    EXPECT_EQ(editor->soundtrackProblem(), "");
    const Differences d = differences(withProblem, pausedPicture());
    EXPECT_GT(d.inside, 2000) << "no error box where it belongs";
    EXPECT_EQ(d.outside, 0);
}

// A new mix saved over the file while the show plays is taken at the playhead: the picture
// goes on without a jump, the music is the new file's (its length), and the loop stays. A
// broken save keeps that music and shows why; the next good save clears it.
TEST_F(EditorMusicTest, ANewMixIsTakenAtThePlayheadABrokenOneKeepsTheLastGood) {
    LogCapture log;
    tmp.write("track.wav", stepsWav(90, 100));
    ASSERT_TRUE(open(20.0));
    ASSERT_TRUE(editor->musicPlays()) << editor->soundtrackProblem();
    EXPECT_DOUBLE_EQ(editor->musicStream().duration(), 90.0);
    editor->toggleLoop();
    ASSERT_TRUE(editor->loop());
    editor->play(true);
    ASSERT_TRUE(framesUntil([&] { return editor->musicStream().started() && editor->time() > 20.3; }));

    saveByRename(track(), stepsWav(88, 200));
    double before = editor->time();
    ASSERT_TRUE(framesUntil([&] {
        const bool taken = editor->soundtrackTakes() == 1;
        if (!taken) before = editor->time();
        return taken;
    }));
    EXPECT_DOUBLE_EQ(editor->musicStream().duration(), 88.0);
    EXPECT_TRUE(editor->playing());
    EXPECT_TRUE(editor->loop());
    // Within the loop's bar, on from where it was (a frame's worth, not a jump).
    EXPECT_GE(editor->time(), before - 1e-9);
    EXPECT_LT(editor->time(), before + 0.5);
    EXPECT_TRUE(logged(log, LogLevel::Info, "New music from " + track().string()));

    saveByRename(track(), "this is no sound file\n");
    ASSERT_TRUE(framesUntil([&] { return !editor->soundtrackProblem().empty(); }));
    EXPECT_EQ(editor->soundtrackProblem().rfind(track().string() + ": not a sound file that can be decoded", 0), 0u)
        << editor->soundtrackProblem();
    EXPECT_TRUE(logged(log, LogLevel::Warning, "the last good music keeps playing"));
    EXPECT_TRUE(editor->musicPlays());
    EXPECT_DOUBLE_EQ(editor->musicStream().duration(), 88.0);
    EXPECT_TRUE(editor->musicStream().isPlaying());

    saveByRename(track(), stepsWav(86, 300));
    ASSERT_TRUE(framesUntil([&] { return editor->soundtrackTakes() == 2; }));
    EXPECT_EQ(editor->soundtrackProblem(), "");
    EXPECT_DOUBLE_EQ(editor->musicStream().duration(), 86.0);
}

// Paused, a click on the timeline strip and a drag along it play grains of the music where
// the playhead goes (each WAV second's frames say which second they are); with G the drag
// is silent.
TEST_F(EditorMusicTest, DraggingThePlayheadPlaysGrainsOfTheMusicThere) {
    LogCapture log;
    tmp.write("track.wav", stepsWav(86, 200));
    ASSERT_TRUE(open(0.0));
    ASSERT_TRUE(editor->musicPlays()) << editor->soundtrackProblem();
    EXPECT_TRUE(editor->scrubSoundOn());
    const TimelineStrip strip = TimelineStrip::inWindow(kWidth, kHeight, timeline::showStart, timeline::showEnd);
    const double y = strip.y + strip.h / 2;
    // The loudest frame heard from `from` on, once a second and a half has been recorded
    // after it. The device plays a grain with its next buffer (128 ms at this rate), but the
    // disk driver writes through stdio, so the file on disk trails what was played by up to
    // a stdio block (4 KiB: 256 ms here): `from`, read from the file's size, can be that
    // early, and the grain that late to show. Half a second left a grain cut at the window's
    // end under load.
    const auto peakAfter = [&](size_t from) {
        const size_t frames = rate * 3 / 2;
        std::vector<int16_t> heard;
        EXPECT_TRUE(framesUntil([&] {
            heard = wavbytes::rawPcm16(tmp.path() / "audio.raw");
            return heard.size() >= from + frames;
        }));
        int peak = 0;
        for (size_t k = from; k < heard.size(); ++k) peak = std::max(peak, std::abs(static_cast<int>(heard[k])));
        return peak;
    };

    // The pointer is moved for real as well: the X server's own pointer sits wherever the
    // last program left it, and the window's events (its entering under the pointer, read
    // by the frames' event polling) would otherwise drag the playhead there while the strip
    // is pressed. A move the program makes itself is not reported back to it.
    const auto pointAt = [&](double x) {
        glfwSetCursorPos(editor->production().window, x, y);
        glfwPollEvents();
        editor->onCursorPos(x, y);
    };

    // A press at show time 10.5 (WAV 13.5 s: frames of 200 * 14), then a drag to 40.5 (WAV
    // 43.5 s: 200 * 44). A grain's middle is the music's level, less a frame's rounding.
    // SDL writes silence for the device from its opening until it is started.
    const size_t pressAt = wavbytes::rawPcm16(tmp.path() / "audio.raw").size();
    pointAt(strip.xAt(10.5));
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    EXPECT_NEAR(editor->time(), 10.5, 0.2);
    const int first = peakAfter(pressAt);
    EXPECT_NEAR(first, 200 * 14, 2);
    const size_t dragAt = wavbytes::rawPcm16(tmp.path() / "audio.raw").size();
    pointAt(strip.xAt(40.5));
    EXPECT_NEAR(editor->time(), 40.5, 0.2);
    EXPECT_NEAR(peakAfter(dragAt), 200 * 44, 2);
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_FALSE(editor->playing());
    EXPECT_EQ(editor->musicStream().framesTaken(), 0) << "the music did not play";

    editor->onKey(GLFW_KEY_G, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(editor->scrubSoundOn());
    EXPECT_TRUE(logged(log, LogLevel::Info, "Scrub sound off"));
    const size_t silentFrom = wavbytes::rawPcm16(tmp.path() / "audio.raw").size();
    pointAt(strip.xAt(60.5));
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    pointAt(strip.xAt(70.5));
    editor->onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    EXPECT_NEAR(editor->time(), 70.5, 0.2) << "the drag still seeks";
    EXPECT_EQ(peakAfter(silentFrom), 0) << "a grain with the scrub sound off";
}

TEST_F(EditorMusicTest, NoScrubStartsWithTheScrubSoundOff) {
    tmp.write("track.wav", stepsWav(86, 200));
    EditorOptions options;
    options.scrubSound = false;
    ASSERT_TRUE(open(0.0, options));
    EXPECT_FALSE(editor->scrubSoundOn());
    editor->onKey(GLFW_KEY_G, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(editor->scrubSoundOn());
}

// While the music plays, the picture shows the music's position less the latency given:
// later for a positive one, sooner for a negative one.
TEST_F(EditorMusicTest, TheLatencyShiftsThePictureAgainstTheMusic) {
    tmp.write("track.wav", stepsWav(86, 200));
    for (const double latency : {0.0, 200.0, -150.0}) {
        SCOPED_TRACE(latency);
        EditorOptions options;
        options.latencyMilliseconds = latency;
        editor.reset();
        ASSERT_TRUE(open(10.0, options));
        ASSERT_TRUE(editor->musicPlays());
        editor->play(true);
        // Past the start's settling (the music catching up, the picture never going back).
        const double start = glfwGetTime();
        ASSERT_TRUE(framesUntil([&] { return glfwGetTime() > start + 1.5; }));
        for (int k = 0; k < 10; ++k) {
            // The frame reads the music between these two readings.
            const double before = timeline::showTimeOfWav(editor->musicStream().position());
            editor->frame();
            const double after = timeline::showTimeOfWav(editor->musicStream().position());
            EXPECT_GE(editor->time(), before - latency / 1000.0 - 0.005);
            EXPECT_LE(editor->time(), after - latency / 1000.0 + 0.005);
        }
        editor->play(false);
    }
}

}  // namespace
