// The soundtrack's watch: what each decoding of the file gives the editor. Music at the
// device's rate comes once, fitted; music at another rate comes as a draft (the draft
// converter's resampling, to be heard at once), then as its refinement (the fine
// converter's); a refinement of music that newer music has replaced never comes after it.
#include "editor/music/soundtrackwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/sounddecoder.h"
#include "tempdir.h"
#include "wavbytes.h"

namespace {

// Mono 16-bit at `rate`, `seconds` long: a tone of `hertz`, so that resamplings differ.
std::string toneWav(int rate, double seconds, double hertz) {
    std::vector<int16_t> samples;
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
        samples.push_back(static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hertz * i / rate)));
    return wavbytes::pcm16(samples, 1, rate);
}

// Every reading the watch gives until nothing is pending any more (or 20 s have gone).
std::vector<SoundtrackReading> readingsUntilSettled(SoundtrackWatch& watch, SoundFormat fitTo) {
    std::vector<SoundtrackReading> readings;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (seconds() < 20.0) {
        if (std::optional<SoundtrackReading> reading = watch.poll(seconds(), fitTo))
            readings.push_back(std::move(*reading));
        if (!watch.pending()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return readings;
}

// The samples the file gives at `rate` by the converter `quality` names.
std::vector<float> resampled(const std::filesystem::path& file, int rate, ResampleQuality quality) {
    SoundResult decoded = decodeSoundFile(file.string());
    EXPECT_TRUE(decoded.sound) << decoded.error;
    SoundResult result = resample(std::move(*decoded.sound), rate, quality);
    EXPECT_TRUE(result.sound) << result.error;
    return result.sound ? result.sound->samples : std::vector<float>{};
}

TEST(SoundtrackWatch, MusicAtTheDevicesRateComesOnceAndAnotherRateAsADraftThenItsRefinement) {
    TempDir tmp;
    const std::filesystem::path file = tmp.path() / "track.wav";
    const SoundFormat device{8000, 1};
    struct Case {
        int rate;
        bool drafted;
    };
    for (const Case c : {Case{8000, false}, Case{22050, true}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz music on an 8000 Hz device");
        tmp.write("track.wav", toneWav(c.rate, 2.0, 3100.0));
        SoundtrackWatch watch(file.string());
        watch.readAgain();
        const std::vector<SoundtrackReading> readings = readingsUntilSettled(watch, device);
        ASSERT_EQ(readings.size(), c.drafted ? 2u : 1u);
        const SoundtrackReading& first = readings[0];
        ASSERT_TRUE(first.sound) << first.error;
        EXPECT_EQ(first.draft, c.drafted);
        EXPECT_FALSE(first.refinement);
        EXPECT_EQ(first.sound->rate, 8000);
        if (!c.drafted) continue;
        EXPECT_EQ(first.sound->samples, resampled(file, 8000, ResampleQuality::Draft));
        const SoundtrackReading& second = readings[1];
        ASSERT_TRUE(second.sound) << second.error;
        EXPECT_TRUE(second.refinement);
        EXPECT_FALSE(second.draft);
        EXPECT_EQ(second.sound->samples, resampled(file, 8000, ResampleQuality::Fine));
        EXPECT_EQ(second.sound->frames(), first.sound->frames()) << "they take each other's place";
        EXPECT_NE(second.sound->samples, first.sound->samples);
    }
}

// A new mix read while the last one's refinement runs: whatever order the workers finish
// in, the last music given is the new mix's refinement, and no refinement of the old mix
// comes once the new mix has been given. The old mix is long and the new one short, so
// that the new one is usually given while the old one's refinement still runs.
TEST(SoundtrackWatch, ARefinementOfReplacedMusicNeverComesAfterTheNewMusic) {
    TempDir tmp;
    const std::filesystem::path file = tmp.path() / "track.wav";
    const SoundFormat device{8000, 1};
    tmp.write("track.wav", toneWav(22050, 60.0, 3100.0));
    SoundtrackWatch watch(file.string());
    watch.readAgain();
    std::vector<SoundtrackReading> readings;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (readings.empty() && seconds() < 20.0) {
        if (std::optional<SoundtrackReading> reading = watch.poll(seconds(), device))
            readings.push_back(std::move(*reading));
    }
    ASSERT_EQ(readings.size(), 1u);
    ASSERT_TRUE(readings[0].draft);
    // The old mix's refinement has started with the poll that gave its draft.
    tmp.write("track.wav", toneWav(16000, 0.5, 1700.0));
    watch.readAgain();
    for (SoundtrackReading& reading : readingsUntilSettled(watch, device)) readings.push_back(std::move(reading));

    ASSERT_GE(readings.size(), 3u);
    const std::vector<float> newDraft = resampled(file, 8000, ResampleQuality::Draft);
    const std::vector<float> newFine = resampled(file, 8000, ResampleQuality::Fine);
    size_t newDraftAt = readings.size();
    for (size_t k = 0; k < readings.size(); ++k) {
        ASSERT_TRUE(readings[k].sound) << readings[k].error;
        if (readings[k].draft && readings[k].sound->samples == newDraft) newDraftAt = k;
    }
    ASSERT_LT(newDraftAt, readings.size()) << "the new mix's draft came";
    ASSERT_EQ(readings.size(), newDraftAt + 2) << "after the new mix's draft, only its refinement";
    EXPECT_TRUE(readings.back().refinement);
    EXPECT_EQ(readings.back().sound->samples, newFine);
}

}  // namespace
