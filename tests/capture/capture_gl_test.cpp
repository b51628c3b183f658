// The capture's GL side on the software renderer: the read-back ring returns exactly the
// picture of each frame, and the frame loop renders every frame of a span at its exact
// show time, keeps it as a simulation step, hands every rendered frame to the encoder and
// stops early on request without losing frames in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "capture/captureloop.h"
#include "capture/encoderthread.h"
#include "capture/framespan.h"
#include "capture/pixelreadback.h"
#include "capture/soundtrack.h"
#include "capture/videofile.h"
#include "main/demo.h"
#include "main/showrenderer.h"
#include "tempdir.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFps = 30;

class CaptureGl : public ::testing::Test {
protected:
    void SetUp() override {
        capture::routeLibraryMessages();
        demo = std::make_unique<Demo>(kWidth, kHeight, "capture test", false);
        ASSERT_TRUE(demo->initialized);
        renderer = std::make_unique<ShowRenderer>(*demo, capture::simulationRate(kFps));
    }

    // An encoder writing to a Matroska file in the temporary directory, with a second of
    // a quiet tone as its sound.
    void openFile(const capture::FrameSpan& span) {
        sound.rate = 44100;
        sound.left.assign(44100, 0.1f);
        sound.right.assign(44100, -0.1f);
        capture::VideoSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.fps = kFps;
        settings.quality = 18;
        settings.sampleRate = sound.rate;
        std::string error;
        ASSERT_TRUE(file.open(path().string(), capture::Container::Matroska, settings, error)) << error;
        readback = std::make_unique<capture::PixelReadback>(kWidth, kHeight, 3);
        encoder = std::make_unique<capture::EncoderThread>(file, sound, span, readback->frameBytes(), 3);
    }

    std::filesystem::path path() const { return temp.path() / "capture.mkv"; }

    // The show time the last upload of "AppInfo" carried.
    float uploadedShowTime() const {
        float block[4] = {};
        glGetNamedBufferSubData(demo->appInfoBuffer, 0, sizeof block, block);
        return block[2];
    }

    TempDir temp;
    std::unique_ptr<Demo> demo;
    std::unique_ptr<ShowRenderer> renderer;
    capture::Soundtrack sound;
    capture::VideoFile file;
    std::unique_ptr<capture::PixelReadback> readback;
    std::unique_ptr<capture::EncoderThread> encoder;
};

TEST_F(CaptureGl, TheRingReturnsEachFramesPictureBottomUpInBgra) {
    capture::PixelReadback ring(kWidth, kHeight, 3);
    ASSERT_EQ(ring.frameBytes(), static_cast<size_t>(kWidth * kHeight * 4));
    // Frames far enough apart to differ; each is collected two frames after it was started.
    const double times[] = {0.5, 3.0, 6.5, 9.0, 12.5, 15.0};
    std::vector<ShowFrame> expected;
    std::vector<std::vector<uint8_t>> collected;
    auto collect = [&](int64_t index) {
        collected.emplace_back(ring.frameBytes());
        ring.collect(index, collected.back().data());
    };
    for (int64_t k = 0; k < 6; ++k) {
        ASSERT_TRUE(renderer->renderAt(times[k], [&] {
            ring.start(k);
            expected.push_back(renderer->readFrame());
        }));
        if (k >= 2) collect(k - 2);
    }
    collect(4);
    collect(5);
    for (size_t k = 0; k < 6; ++k) {
        const ShowFrame& frame = expected[k];
        ASSERT_EQ(frame.width, kWidth);
        size_t differences = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* rgba = &frame.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                const uint8_t* bgra = &collected[k][(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                if (bgra[0] != rgba[2] || bgra[1] != rgba[1] || bgra[2] != rgba[0]) ++differences;
            }
        }
        EXPECT_EQ(differences, 0u) << "frame " << k;
    }
    // The frames are not all alike, so a ring that returned one slot every time would fail.
    EXPECT_NE(expected[1].rgba, expected[4].rgba);
}

TEST_F(CaptureGl, EveryFrameIsRenderedAtItsExactShowTimeAndKept) {
    const capture::FrameSpan span = capture::frameSpan(0.5, 1.0, kFps);
    ASSERT_EQ(span.count, 15);
    openFile(span);
    std::vector<float> times;
    const std::atomic<bool> never{false};
    const capture::LoopResult loop = capture::captureFrames(*renderer, span, *readback, *encoder, never,
                                                            [&] { times.push_back(uploadedShowTime()); });
    EXPECT_FALSE(loop.failed) << loop.error;
    EXPECT_FALSE(loop.interrupted);
    EXPECT_EQ(loop.frames, 15);
    // Each frame was a kept step of the simulation, the last at -3 + k/fps exactly.
    const int64_t last = span.first + span.count - 1;
    EXPECT_EQ(renderer->showTime(), -3.0 + static_cast<double>(last) / kFps);
    EXPECT_EQ(uploadedShowTime(), static_cast<float>(-3.0 + static_cast<double>(last) / kFps));
    std::string error;
    ASSERT_TRUE(encoder->finish(error)) << error;
    EXPECT_EQ(encoder->encoded(), 15);
    EXPECT_GT(std::filesystem::file_size(path()), 0u);
}

TEST_F(CaptureGl, AStopRequestEndsRenderingButHandsOverTheFramesInFlight) {
    const capture::FrameSpan span = capture::frameSpan(0.0, 2.0, kFps);
    openFile(span);
    std::atomic<bool> stop{false};
    int64_t handed = 0;
    const capture::LoopResult loop = capture::captureFrames(*renderer, span, *readback, *encoder, stop, [&] {
        if (++handed == 5) stop.store(true);
    });
    EXPECT_TRUE(loop.interrupted);
    EXPECT_FALSE(loop.failed);
    // Five frames were handed over when the request came, with two more rendered and in
    // the ring: those go too, and nothing after them is rendered.
    EXPECT_EQ(loop.frames, 7);
    EXPECT_EQ(handed, 7);
    EXPECT_EQ(renderer->showTime(), span.showTime(span.first + 6));
    std::string error;
    ASSERT_TRUE(encoder->finish(error)) << error;
    EXPECT_EQ(encoder->encoded(), 7);
}

}  // namespace
