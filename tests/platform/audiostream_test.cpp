// The audio stream's loop on SDL's disk driver, which writes what the device plays to a
// file at real-time pace. The fixture's every frame names its own place in the file.
#include "platform/audiostream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/report.h"
#include "audiopipe.h"
#include "tempdir.h"

namespace {

constexpr int rate = 8000;

void put16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}
void put32(std::string& out, uint32_t value) {
    put16(out, static_cast<int>(value & 0xffff));
    put16(out, static_cast<int>(value >> 16));
}

// Mono 16-bit at `rate`: frame i holds 1 + i (never 0, so silence is exact zeros).
std::string countingWav(int frames) {
    std::string data;
    for (int i = 0; i < frames; ++i) put16(data, 1 + i);
    std::string wav = "RIFF";
    put32(wav, static_cast<uint32_t>(36 + data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, rate);
    put32(wav, rate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<uint32_t>(data.size()));
    return wav + data;
}

TEST(AudioStreamLoop, RepeatsItsSpanSeamlesslyAndReportsThePositionWithinIt) {
    TempDir tmp;
    tmp.write("track.wav", countingWav(2 * rate));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (tmp.path() / "audio.raw").c_str(), 1);

    // Positions read after the first buffer has been heard, when all of them lie in the span.
    std::vector<double> positions;

    {
        AudioStream sound;
        ASSERT_TRUE(sound.open((tmp.path() / "track.wav").string()));
        sound.seek(1.0);
        sound.setLoop(1.0, 1.25);
        sound.play();
        // Until the position has gone back to the span's start four times, however slowly the
        // machine runs; the deadline only turns a stream that never loops into a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int wrapsSeen = 0;
        while (wrapsSeen < 4 && std::chrono::steady_clock::now() < deadline) {
            if (sound.sinceFirstSample() > 0.01) {
                positions.push_back(sound.position());
                const size_t k = positions.size() - 1;
                if (k > 0 && positions[k - 1] - positions[k] > 0.1) ++wrapsSeen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        ASSERT_EQ(wrapsSeen, 4) << "the position went back " << wrapsSeen << " times within 30 s";
        sound.pause();
    }

    // What was played: 8000, 8001, ..., 9999, 8000, ... with nothing else in between.
    std::ifstream file(tmp.path() / "audio.raw", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int> played;
    for (size_t k = 0; k + 1 < raw.size(); k += 2) {
        const int value = static_cast<int16_t>(static_cast<uint8_t>(raw[k]) | (static_cast<uint8_t>(raw[k + 1]) << 8));
        if (value != 0) played.push_back(value - 1);
    }
    ASSERT_GT(played.size(), 4000u);
    EXPECT_EQ(played.front(), rate);  // the first start has no fade
    int jumps = 0;
    // The fade of the final pause scales the last few frames out of the pattern.
    for (size_t k = 1; k + 64 < played.size(); ++k) {
        if (played[k] == played[k - 1] + 1) continue;
        ++jumps;
        EXPECT_EQ(played[k - 1], rate * 5 / 4 - 1) << "frame " << k;
        EXPECT_EQ(played[k], rate) << "frame " << k;
    }
    EXPECT_GE(jumps, 3);

    // The position stays within the span and goes back only at a repetition.
    ASSERT_GT(positions.size(), 50u);
    int wraps = 0;
    for (size_t k = 0; k < positions.size(); ++k) {
        EXPECT_GE(positions[k], 1.0 - 1e-3) << k;
        EXPECT_LE(positions[k], 1.25 + 1e-3) << k;
        if (k == 0 || positions[k] >= positions[k - 1]) continue;
        if (positions[k - 1] - positions[k] > 0.1) {
            ++wraps;
            EXPECT_LT(positions[k], 1.0 + 0.05) << k;
            EXPECT_GT(positions[k - 1], 1.25 - 0.05) << k;
        } else {
            // The reckoning between two callbacks may step back by a hair, never more.
            EXPECT_LT(positions[k - 1] - positions[k], 0.01) << k;
        }
    }
    EXPECT_GE(wraps, 3);
}

std::vector<std::pair<PlatformLevel, std::string>> reports;

void keepReport(PlatformLevel level, const std::string& message) { reports.emplace_back(level, message); }

// The device goes away the way SDL loses any device (see AudioPipe).
TEST(AudioStreamDevice, AGoneDeviceIsSeenAndReportedOnce) {
    TempDir tmp;
    tmp.write("track.wav", countingWav(4 * rate));
    AudioPipe pipe(tmp.path());
    reports.clear();
    const PlatformReporter previous = setPlatformReporter(keepReport);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    {
        AudioStream sound;
        ASSERT_TRUE(sound.open((tmp.path() / "track.wav").string()));
        sound.play();
        ASSERT_TRUE(pipe.awaitBytes(4 * 1024, 30.0)) << "the device wrote nothing into the pipe";
        EXPECT_FALSE(sound.deviceLost()) << "a device that plays is not gone";
        EXPECT_TRUE(reports.empty());

        pipe.leave();
        bool lost = false;
        while (!(lost = sound.deviceLost()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(lost) << "the stream did not see its device go within 30 s";
        EXPECT_TRUE(sound.deviceLost()) << "a gone device stays gone";
    }
    setPlatformReporter(previous);
    ASSERT_EQ(reports.size(), 1u) << "the loss is reported once";
    EXPECT_EQ(reports[0].first, PlatformLevel::Warning);
    EXPECT_NE(reports[0].second.find("The audio device is gone"), std::string::npos) << reports[0].second;
    EXPECT_NE(reports[0].second.find("goes on with the timer"), std::string::npos) << reports[0].second;
}

TEST(AudioStreamDevice, AStreamThatIsNotOpenHasNoDeviceToLose) {
    AudioStream sound;
    EXPECT_FALSE(sound.deviceLost());
}

}  // namespace
