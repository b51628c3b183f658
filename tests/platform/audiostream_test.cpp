// The audio stream on SDL's disk driver, which writes what the device plays to a file at
// real-time pace. Fixtures name their own places: a frame's value tells which frame of
// which music it is, so the recording shows what was played when.
#include "platform/audiostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audiopipe.h"
#include "platform/report.h"
#include "tempdir.h"
#include "wavbytes.h"

namespace {

constexpr int rate = 8000;

// Mono 16-bit at `rate`: frame i holds 1 + i (never 0, so silence is exact zeros).
std::string countingWav(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) samples.push_back(static_cast<int16_t>(1 + i));
    return wavbytes::pcm16(samples, 1, rate);
}

// Music as the stream takes it, mono at `rate`: frame i holds sign * (1 + i) steps of 16 bits.
DecodedSound counting(int frames, int sign) {
    DecodedSound sound;
    sound.rate = rate;
    sound.channels = 1;
    for (int i = 0; i < frames; ++i) sound.samples.push_back(static_cast<float>(sign * (1 + i)) / 32768.0f);
    return sound;
}

// Points SDL's disk driver at `file` for the devices opened from now on.
void recordInto(const std::filesystem::path& file) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

// What the device played from its first sound on: SDL writes silence for a device opened
// and not yet started, for as long as the test takes to start it.
std::vector<int16_t> soundFromItsStart(const std::filesystem::path& file, int channels) {
    std::vector<int16_t> samples = wavbytes::rawPcm16(file);
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    first -= first % static_cast<size_t>(channels);
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(first));
    return samples;
}

// Waits until `done` holds, however slowly the machine runs; the deadline only turns a
// stream that never gets there into a failure.
bool waitFor(const std::function<bool()>& done, double seconds = 30.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A 16-bit file at its own rate plays its own samples, bit for bit, from the first on (the
// first start has no fade): the stream changes nothing of music the device takes as it is.
// The first case is the format of the soundtrack the build renders.
TEST(AudioStreamExact, PlaysSixteenBitMusicAtItsOwnRateSampleForSample) {
    struct Case {
        int channels;
        int rate;
    };
    for (const Case& c : {Case{2, 44100}, Case{1, 48000}, Case{2, 8000}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz");
        TempDir tmp;
        // Every value a 16-bit sample can hold, the extremes first, then noise.
        std::vector<int16_t> samples = {32767, -32768, -32768, 32767, 0, -1, 1, 0};
        std::mt19937 random(static_cast<unsigned>(c.rate));
        std::uniform_int_distribution<int> value(-32768, 32767);
        while (samples.size() < static_cast<size_t>(c.rate * c.channels))
            samples.push_back(static_cast<int16_t>(value(random)));
        samples.resize(static_cast<size_t>(c.rate * c.channels));
        tmp.write("track.wav", wavbytes::pcm16(samples, c.channels, c.rate));
        recordInto(tmp.path() / "audio.raw");
        int64_t played = 0;
        {
            AudioStream sound;
            ASSERT_TRUE(sound.open((tmp.path() / "track.wav").string())) << sound.openError().message;
            EXPECT_EQ(sound.rate(), c.rate);
            EXPECT_EQ(sound.format(), (SoundFormat{c.rate, c.channels}));
            EXPECT_DOUBLE_EQ(sound.duration(), 1.0);
            sound.play();
            ASSERT_TRUE(waitFor([&] { return sound.framesTaken() >= c.rate / 2; }));
            // Every frame taken before the pause is played as it is; the pause fades those after.
            played = sound.framesTaken();
            sound.pause();
        }
        // What played before the pause's fade is the file's samples from the first on.
        const std::vector<int16_t> heard = soundFromItsStart(tmp.path() / "audio.raw", c.channels);
        const size_t exact = static_cast<size_t>(played) * static_cast<size_t>(c.channels);
        ASSERT_GE(heard.size(), exact);
        EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(exact), samples.begin()));
    }
}

TEST(AudioStreamOpen, SaysWhyItDidNotOpenAndMayBeTriedAgain) {
    TempDir tmp;
    tmp.write("text.wav", "not a sound file\n");
    tmp.write("track.wav", countingWav(rate));
    recordInto(tmp.path() / "audio.raw");
    AudioStream sound;
    const std::string missing = (tmp.path() / "none.flac").string();
    EXPECT_FALSE(sound.open(missing));
    EXPECT_EQ(sound.openError().cause, AudioOpenError::Cause::Sound);
    EXPECT_EQ(sound.openError().message, missing + ": no such file");
    const std::string text = (tmp.path() / "text.wav").string();
    EXPECT_FALSE(sound.open(text));
    EXPECT_EQ(sound.openError().cause, AudioOpenError::Cause::Sound);
    EXPECT_EQ(sound.openError().message.rfind(text + ": not a sound file that can be decoded", 0), 0u)
        << sound.openError().message;
    EXPECT_FALSE(sound.isOpen());

    // No device: a driver that does not exist.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(sound.open((tmp.path() / "track.wav").string()));
    EXPECT_EQ(sound.openError().cause, AudioOpenError::Cause::Device);
    EXPECT_EQ(sound.openError().message.rfind("no audio device: ", 0), 0u) << sound.openError().message;
    EXPECT_GT(sound.openError().message.size(), std::string("no audio device: ").size());

    recordInto(tmp.path() / "audio.raw");
    EXPECT_TRUE(sound.open((tmp.path() / "track.wav").string())) << sound.openError().message;
    EXPECT_EQ(sound.openError().cause, AudioOpenError::Cause::None);
    EXPECT_FALSE(sound.open((tmp.path() / "track.wav").string()));
    EXPECT_EQ(sound.openError().cause, AudioOpenError::Cause::Open);
    EXPECT_TRUE(sound.isOpen()) << "a second open leaves the first alone";
}

// Music replaced while it plays: the recording is the old music up to some frame and the new
// one after the crossfade at the same place in time, nothing lost, nothing repeated, and
// the crossfade spreads the jump between them over its frames (a hard switch would be one
// step of thousands). The new music is fitted to the device first (here from 4 kHz stereo
// to 8 kHz mono, resampled and mixed), so every frame after the crossfade is the fitted
// music's own at the old music's place.
TEST(AudioStreamReplace, SwapsTheMusicAtTheCursorWithACrossfadeOnly) {
    TempDir tmp;
    recordInto(tmp.path() / "audio.raw");
    const int frames = 3 * rate;
    const int fade = static_cast<int>(std::lround(AudioStream::crossfadeSeconds * rate));
    // Old: rising counts; new: a slow swell well below zero, so the jump between them is
    // thousands of steps while each music's own steps are small.
    DecodedSound fresh;
    fresh.rate = rate / 2;
    fresh.channels = 2;
    for (int i = 0; i < frames / 2; ++i) {
        const double t = static_cast<double>(i) / fresh.rate;
        const auto v = static_cast<float>(-(0.1 + 0.05 * std::sin(2 * std::numbers::pi * 3.0 * t)));
        fresh.samples.insert(fresh.samples.end(), {v, v});
    }
    int64_t played = 0;
    std::vector<float> fitted;
    {
        AudioStream sound;
        ASSERT_TRUE(sound.open(counting(frames, 1)));
        const SoundResult fit = sound.fit(fresh);
        ASSERT_TRUE(fit.sound) << fit.error;
        ASSERT_EQ(formatOf(*fit.sound), sound.format());
        fitted = fit.sound->samples;
        sound.play();
        ASSERT_TRUE(waitFor([&] { return sound.framesTaken() >= rate / 2; }));
        ASSERT_TRUE(sound.replace(fresh));
        EXPECT_DOUBLE_EQ(sound.duration(), 3.0);
        const int64_t replacedBy = sound.framesTaken();
        ASSERT_TRUE(waitFor([&] { return sound.framesTaken() >= replacedBy + rate / 2; }));
        played = sound.framesTaken();
        sound.pause();
    }
    const std::vector<int16_t> heard = soundFromItsStart(tmp.path() / "audio.raw", 1);
    ASSERT_GE(heard.size(), static_cast<size_t>(played));
    const auto newAt = [&](size_t k) { return static_cast<int>(std::lrint(fitted[k] * 32768.0f)); };
    // The old music up to the switch, exactly.
    size_t k = 0;
    while (k < heard.size() && heard[k] == static_cast<int>(1 + k)) ++k;
    ASSERT_GE(k, static_cast<size_t>(rate / 2)) << "the old music ended before the replacement";
    const auto end = static_cast<size_t>(played);
    ASSERT_GT(end, k + static_cast<size_t>(fade));
    // Across the crossfade the sound goes from the old music to the new, frame by frame.
    for (size_t f = k; f < k + static_cast<size_t>(fade); ++f) {
        EXPECT_GE(heard[f], std::min<int>(static_cast<int>(1 + f), newAt(f)) - 1) << "frame " << f;
        EXPECT_LE(heard[f], std::max<int>(static_cast<int>(1 + f), newAt(f)) + 1) << "frame " << f;
    }
    // No click: the jump between the two musics is spread over a millisecond at least, so no
    // step around the switch is more than the music's own and a share of the jump.
    const int jump = static_cast<int>(1 + k) - newAt(k);
    const int millisecond = rate / 1000;
    int ownStep = 1;
    for (size_t f = k; f < end; ++f) ownStep = std::max(ownStep, std::abs(newAt(f + 1) - newAt(f)));
    for (size_t f = k; f < k + static_cast<size_t>(rate / 50); ++f)
        EXPECT_LE(std::abs(heard[f] - heard[f - 1]), jump / millisecond + ownStep + 1) << "frame " << f;
    // Then the new music at the same place, up to the pause.
    for (size_t f = k + static_cast<size_t>(fade); f < end; ++f) ASSERT_EQ(heard[f], newAt(f)) << "frame " << f;
}

// Replaced while paused in a loop: the next play has the new music at the cursor, and the
// loop goes on over the same span of it. The new music counts down (frame i holds
// -(1 + i)), so every frame heard says which music and which frame it is.
TEST(AudioStreamReplace, KeepsTheCursorAndTheLoopWhilePaused) {
    TempDir tmp;
    recordInto(tmp.path() / "audio.raw");
    std::vector<double> positions;
    {
        AudioStream sound;
        ASSERT_TRUE(sound.open(counting(4 * rate, 1)));
        sound.seek(1.0);
        sound.setLoop(1.0, 1.25);
        ASSERT_TRUE(sound.replace(counting(4 * rate, -1)));
        sound.play();
        int wraps = 0;
        double last = 0.0;
        ASSERT_TRUE(waitFor([&] {
            if (sound.sinceFirstSample() > 0.01) {
                const double now = sound.position();
                if (last - now > 0.1) ++wraps;
                last = now;
                positions.push_back(now);
            }
            return wraps >= 3;
        })) << "the position did not go back three times";
        sound.pause();
    }
    for (double p : positions) {
        EXPECT_GE(p, 1.0 - 1e-3);
        EXPECT_LE(p, 1.25 + 1e-3);
    }
    std::vector<int> places;
    for (int16_t v : wavbytes::rawPcm16(tmp.path() / "audio.raw")) {
        if (v != 0) places.push_back(v);
    }
    ASSERT_GT(places.size(), static_cast<size_t>(rate / 2));
    EXPECT_EQ(places.front(), -(1 + rate)) << "the first frame is the new music's at 1 s";
    int jumps = 0;
    // The pause's fade scales the last frames out of the pattern.
    for (size_t k = 1; k + 64 < places.size(); ++k) {
        ASSERT_LT(places[k], 0) << "frame " << k << " is the old music's";
        if (places[k] == places[k - 1] - 1) continue;
        ++jumps;
        EXPECT_EQ(places[k - 1], -(rate * 5 / 4)) << "frame " << k;
        EXPECT_EQ(places[k], -(1 + rate)) << "frame " << k;
    }
    EXPECT_GE(jumps, 2);
}

// Music shared with the caller (the editor reads the music it plays) is held, not copied,
// when it is in the device's format, and let go of once nothing can sound from it: after
// the replacement after next (the next one keeps it to fade it out). Music in another
// format is fitted from a copy, and null music changes nothing.
TEST(AudioStreamReplace, HoldsSharedMusicInTheDevicesFormatWithoutACopy) {
    TempDir tmp;
    recordInto(tmp.path() / "audio.raw");
    AudioStream sound;
    ASSERT_TRUE(sound.open(counting(rate, 1)));
    const auto shared = std::make_shared<const DecodedSound>(counting(2 * rate, -1));
    ASSERT_TRUE(sound.replace(shared));
    EXPECT_EQ(shared.use_count(), 2) << "the stream holds the caller's music itself";
    EXPECT_DOUBLE_EQ(sound.duration(), 2.0);
    ASSERT_TRUE(sound.replace(counting(rate, 1)));
    EXPECT_EQ(shared.use_count(), 2) << "kept while it may still be fading out";
    ASSERT_TRUE(sound.replace(counting(rate, 1)));
    EXPECT_EQ(shared.use_count(), 1) << "let go of after the replacement after next";

    DecodedSound half = counting(2 * rate, 1);
    half.rate = rate / 2;
    const auto other = std::make_shared<const DecodedSound>(std::move(half));
    ASSERT_TRUE(sound.replace(other));
    EXPECT_EQ(other.use_count(), 1) << "music in another format is fitted from a copy";
    EXPECT_DOUBLE_EQ(sound.duration(), 4.0);

    EXPECT_FALSE(sound.replace(std::shared_ptr<const DecodedSound>()));
    EXPECT_DOUBLE_EQ(sound.duration(), 4.0);
}

// Music for the grain tests: two tones that never repeat within the music, so that a
// grain's place in it is unambiguous, and whose largest step between frames is known.
DecodedSound grainMusic(int frameRate) {
    DecodedSound sound;
    sound.rate = frameRate;
    sound.channels = 1;
    for (int i = 0; i < 4 * frameRate; ++i) {
        const double t = static_cast<double>(i) / frameRate;
        sound.samples.push_back(static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440.0 * t) +
                                                   0.3 * std::sin(2 * std::numbers::pi * 97.0 * t * (1.0 + t))));
    }
    return sound;
}

// The grain of `music` from `frame` as the device should play it: the music under a Hann
// window of `length` frames (sample i weighted sin^2(pi (i + 1) / (length + 1))).
std::vector<int> grainOf(const DecodedSound& music, int64_t frame, int length) {
    std::vector<int> grain;
    for (int i = 0; i < length; ++i) {
        const double w = std::pow(std::sin(std::numbers::pi * (i + 1) / (length + 1)), 2);
        grain.push_back(static_cast<int>(std::lrint(w * music.samples[static_cast<size_t>(frame + i)] * 32768.0)));
    }
    return grain;
}

// Where `grain` lies in `heard` at or after `from` (within a frame's rounding), or -1.
int64_t findGrain(const std::vector<int16_t>& heard, const std::vector<int>& grain, size_t from) {
    for (size_t at = from; at + grain.size() <= heard.size(); ++at) {
        bool same = true;
        for (size_t i = 0; i < grain.size() && same; ++i) same = std::abs(heard[at + i] - grain[i]) <= 1;
        if (same) return static_cast<int64_t>(at);
    }
    return -1;
}

int largestStep(const std::vector<int>& samples) {
    int largest = 0;
    for (size_t k = 1; k < samples.size(); ++k) largest = std::max(largest, std::abs(samples[k] - samples[k - 1]));
    return largest;
}

// The largest step between two frames of the recording, and of the music as 16-bit samples.
int largestStepHeard(const std::vector<int16_t>& heard) {
    return largestStep(std::vector<int>(heard.begin(), heard.end()));
}
int largestStepOf(const DecodedSound& music) {
    std::vector<int> samples;
    for (float v : music.samples) samples.push_back(static_cast<int>(std::lrint(v * 32768.0f)));
    return largestStep(samples);
}

// Paused (never played): a grain is the music at the time asked for under its window, with
// silence around it, and no step between two frames of the recording is larger than the
// music's own largest step.
TEST(AudioStreamGrain, PlaysTheMusicAtTheTimeUnderItsWindowWithoutAClick) {
    constexpr int frameRate = 44100;
    TempDir tmp;
    recordInto(tmp.path() / "audio.raw");
    const DecodedSound music = grainMusic(frameRate);
    const int length = static_cast<int>(std::lround(AudioStream::grainSeconds * frameRate));
    {
        AudioStream sound;
        ASSERT_TRUE(sound.open(music));
        sound.grain(1.5);
        // The grain and the silence after it.
        ASSERT_TRUE(waitFor([&] { return std::filesystem::file_size(tmp.path() / "audio.raw") > 6 * 2 * length; }));
        EXPECT_EQ(sound.framesTaken(), 0) << "a grain takes no frames";
        EXPECT_FALSE(sound.started());
    }
    const std::vector<int16_t> heard = wavbytes::rawPcm16(tmp.path() / "audio.raw");
    const std::vector<int> grain = grainOf(music, 3 * frameRate / 2, length);
    const int64_t at = findGrain(heard, grain, 0);
    ASSERT_GE(at, 0) << "no grain of the music at 1.5 s in what was played";
    for (size_t k = 0; k < heard.size(); ++k) {
        if (static_cast<int64_t>(k) < at || static_cast<int64_t>(k) >= at + length) {
            ASSERT_EQ(heard[k], 0) << "frame " << k;
        }
    }
    EXPECT_LE(largestStepHeard(heard), largestStepOf(music));
}

// Grains asked for while one sounds: each waits for the one before to end (one asked for
// while none sounds starts with the device's next buffer), a later request replaces a
// waiting one, so what plays is whole grains one after the other, never overlapping, at
// times asked for and in their order, the first and the last among them, and never a step
// larger than the music's own.
TEST(AudioStreamGrain, ANewGrainFollowsTheOneSoundingWithoutOverlapOrClick) {
    constexpr int frameRate = 44100;
    TempDir tmp;
    recordInto(tmp.path() / "audio.raw");
    const DecodedSound music = grainMusic(frameRate);
    const int length = static_cast<int>(std::lround(AudioStream::grainSeconds * frameRate));
    const double times[] = {1.0, 2.0, 2.5, 3.0};
    {
        AudioStream sound;
        ASSERT_TRUE(sound.open(music));
        sound.grain(times[0]);
        // Once the first grain sounds, the others at once.
        ASSERT_TRUE(waitFor([&] {
            const std::vector<int16_t> heard = wavbytes::rawPcm16(tmp.path() / "audio.raw");
            return std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
        }));
        for (size_t t = 1; t < std::size(times); ++t) sound.grain(times[t]);
        ASSERT_TRUE(waitFor([&] { return std::filesystem::file_size(tmp.path() / "audio.raw") > 16 * 2 * length; }));
    }
    const std::vector<int16_t> heard = wavbytes::rawPcm16(tmp.path() / "audio.raw");
    // Whole grains, one after the other.
    std::vector<double> played;
    size_t from = 0;
    int64_t previousEnd = -1;
    for (size_t t = 0; t < std::size(times); ++t) {
        const int64_t at = findGrain(heard, grainOf(music, std::llround(times[t] * frameRate), length), from);
        if (at < 0) continue;
        if (previousEnd >= 0) {
            EXPECT_GE(at, previousEnd) << "the grain at " << times[t] << " s overlaps the one before";
        }
        played.push_back(times[t]);
        previousEnd = at + length;
        from = static_cast<size_t>(previousEnd);
    }
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played.front(), times[0]);
    EXPECT_EQ(played.back(), times[std::size(times) - 1]);
    for (size_t k = static_cast<size_t>(previousEnd); k < heard.size(); ++k) ASSERT_EQ(heard[k], 0) << "frame " << k;
    EXPECT_LE(largestStepHeard(heard), largestStepOf(music));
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
