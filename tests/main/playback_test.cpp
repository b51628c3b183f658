// The playback run on llvmpipe with the real soundtrack on SDL's disk audio driver: the
// picture starts with the music, not with the window.
#include "main/playback.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/demo.h"
#include "timeline/timeline.h"
#include "platform/audiostream.h"
#include "audiopipe.h"
#include "logcapture.h"
#include "tempdir.h"

namespace {

const char* const soundtrack = "data\\sound\\track.wav";

struct Moment {
    bool soundStarted;
    double frameTime;  // show time of the frame drawn
    double showTime;   // show time of the picture at this moment
    double heardTime;  // show time of the sound heard at this moment
    double takenTime;  // show time of the sound, from the frames the device has taken
};

TEST(Playback, PictureAndMusicStartTogether) {
    TempDir tmp;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (tmp.path() / "audio.raw").c_str(), 1);

    // A small window keeps frames short, so the comparison runs many times in the first
    // moments of the music; the clock works the same in either mode.
    Demo demo(320, 180, "playback test", false);
    ASSERT_TRUE(demo.initialized);
    demo.setPlaying(true);
    demo.placeShowTime(timeline::showStart + demo.clock());
    AudioStream sound;
    ASSERT_TRUE(sound.open(soundtrack)) << "the soundtrack is rendered by the build into data/sound";
    ASSERT_GT(sound.bufferSeconds(), 0.0);

    std::vector<Moment> moments;
    int alignedFrames = 0;
    const PlaybackEnd end = runPlayback(demo, sound, [&] {
        // Both clocks are read at the same moment: the picture's show time moves on from
        // its frame's clock reading with the timer, the sound's is where the device is.
        const bool started = sound.started();
        const double sinceFrame = glfwGetTime() - demo.clock();
        const double heard = timeline::showTimeOfWav(sound.sinceFirstSample());
        const double taken = static_cast<double>(sound.framesTaken()) / sound.rate() - sound.bufferSeconds();
        moments.push_back(
            {started, demo.showTime(), demo.showTime() + sinceFrame, heard, timeline::showTimeOfWav(taken)});
        if (demo.showTime() > timeline::showStart + 0.005 && ++alignedFrames == 6)
            glfwSetWindowShouldClose(demo.window, GLFW_TRUE);
    });
    EXPECT_EQ(end, PlaybackEnd::WindowClosed);

    size_t compared = 0;
    for (const Moment& m : moments) {
        if (!m.soundStarted) {
            // Until the first sample is heard, the picture holds at the start of the pre-roll.
            EXPECT_NEAR(m.frameTime, timeline::showStart, 0.005);
            continue;
        }
        // A frame held at the start while the first sample came up says nothing about
        // the alignment after it.
        if (m.frameTime < timeline::showStart + 0.005) continue;
        EXPECT_NEAR(m.showTime, m.heardTime, 0.03);
        // The device has taken at most one buffer beyond what is heard, so the picture is
        // never behind the samples taken by more than that. (It may be ahead of them: the
        // disk driver paces itself with millisecond sleeps, and under load its thread runs
        // late, so no bound is asked the other way.)
        EXPECT_LE(m.takenTime, m.showTime + sound.bufferSeconds() + 0.03);
        ++compared;
    }
    EXPECT_EQ(compared, 6u) << "frames drawn while the music played";
    EXPECT_GT(sound.framesTaken(), 0);
}

TEST(Playback, WithoutASoundtrackTheShowStartsAtOnce) {
    TempDir tmp;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (tmp.path() / "audio.raw").c_str(), 1);

    Demo demo(1080, 720, "playback test", true);
    ASSERT_TRUE(demo.initialized);
    AudioStream sound;
    const std::string missing = (tmp.path() / "none.wav").string();
    ASSERT_FALSE(sound.open(missing));
    EXPECT_EQ(sound.openError().cause, AudioOpenError::Cause::Sound);
    EXPECT_EQ(sound.openError().message, missing + ": no such file");

    int frames = 0;
    runPlayback(demo, sound, [&] {
        if (++frames == 5) glfwSetWindowShouldClose(demo.window, GLFW_TRUE);
    });
    EXPECT_EQ(frames, 5);
    EXPECT_GT(demo.showTime(), timeline::showStart) << "the timer runs from the start";
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "audio.raw")) << "no device was opened for the silence";
}

// The audio device goes away mid-show, the way SDL loses any device (see AudioPipe): one
// Warning, and the show goes on with the timer from where it was, neither jumping nor
// stopping.
TEST(Playback, ALostAudioDeviceLeavesTheShowToTheTimer) {
    TempDir tmp;
    AudioPipe pipe(tmp.path());
    LogCapture log;

    Demo demo(320, 180, "playback test", false);
    ASSERT_TRUE(demo.initialized);
    demo.setPlaying(true);
    demo.placeShowTime(timeline::showStart + demo.clock());
    AudioStream sound;
    ASSERT_TRUE(sound.open(soundtrack));

    struct Frame {
        double showTime;
        double clock;
    };
    std::vector<Frame> frames;
    // Indices into `frames`: the first frame drawn after the reader left, and the first
    // after the loss was reported.
    std::optional<size_t> left;
    std::optional<size_t> reported;
    const auto lossReports = [&] {
        size_t n = 0;
        for (const std::string& m : log.messagesAt(LogLevel::Warning))
            n += m.find("The audio device is gone") != std::string::npos;
        return n;
    };
    const PlaybackEnd end = runPlayback(demo, sound, [&] {
        frames.push_back({demo.showTime(), demo.clock()});
        // Half a second into the music, the device goes.
        if (!left && demo.showTime() > timeline::showStart + 0.5) {
            pipe.leave();
            left = frames.size();
        }
        if (left && !reported && lossReports() > 0) reported = frames.size();
        // Two seconds of the show after the report, or a show that stands still for 20 s
        // of the timer (then the checks below say what went wrong).
        const bool enough = reported && demo.showTime() > frames[*reported - 1].showTime + 2.0;
        const bool stuck = left && glfwGetTime() > frames[*left - 1].clock + 20.0;
        if (enough || stuck) glfwSetWindowShouldClose(demo.window, GLFW_TRUE);
    });
    EXPECT_EQ(end, PlaybackEnd::WindowClosed) << "the show ended early";
    ASSERT_TRUE(left) << "the show never got half a second in";
    ASSERT_TRUE(reported) << "the loss of the device was never reported";
    EXPECT_EQ(lossReports(), 1u) << "the loss is reported once";
    EXPECT_EQ(log.messagesAt(LogLevel::Error).size(), 0u);

    // From the loss on, the show moves on with the timer frame by frame: never back, and
    // never further than the timer went.
    const Frame& atLoss = frames[*left - 1];
    for (size_t k = *left; k < frames.size(); ++k) {
        const double shown = frames[k].showTime - frames[k - 1].showTime;
        const double timed = frames[k].clock - frames[k - 1].clock;
        EXPECT_GE(shown, 0.0) << "frame " << k;
        // (Both are floats of a few seconds: a hair apart at most.)
        EXPECT_NEAR(shown, timed, 1e-4) << "frame " << k;
    }
    EXPECT_GT(frames.back().showTime, atLoss.showTime + 2.0) << "the show stopped with the music";
}

}  // namespace
