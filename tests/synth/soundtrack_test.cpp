#include "synth/soundtrack.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "codedarrangement.h"
#include "measure.h"
#include "synth/songfile.h"
#include "synth/timing.h"
#include "synth/wav.h"

using namespace synth;

namespace {

// The committed song, as the build reads it.
const Arrangement& committedSong() {
    static const Arrangement song = [] {
        SongLoad load = loadSong(songFile, "data/score.txt");
        for (const std::string& error : load.errors) ADD_FAILURE() << error;
        return load.arrangement.value_or(Arrangement{});
    }();
    return song;
}

// The file as the build writes it, rendered once per test process.
const std::vector<std::uint8_t>& renderedFile() {
    static const std::vector<std::uint8_t> bytes = [] {
        const Soundtrack track = renderSoundtrack(committedSong());
        for (const std::string& problem : track.problems) ADD_FAILURE() << problem;
        return encodeWav(track.audio);
    }();
    return bytes;
}

// The file read back through SDL, the way a player sees it.
struct Parsed {
    SDL_AudioSpec spec{};
    std::vector<float> left;
    std::vector<float> right;
    bool loaded = false;
};

Parsed parse(const std::vector<std::uint8_t>& bytes) {
    Parsed parsed;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (SDL_LoadWAV_RW(stream, 1, &parsed.spec, &buffer, &length) == nullptr) return parsed;
    parsed.loaded = true;
    if (parsed.spec.format == AUDIO_S16LSB && parsed.spec.channels == 2) {
        const std::size_t frames = length / 4;
        const auto* samples = reinterpret_cast<const Sint16*>(buffer);
        parsed.left.resize(frames);
        parsed.right.resize(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            parsed.left[f] = samples[2 * f] / 32768.0f;
            parsed.right[f] = samples[2 * f + 1] / 32768.0f;
        }
    }
    SDL_FreeWAV(buffer);
    return parsed;
}

const Parsed& renderedAudio() {
    static const Parsed parsed = parse(renderedFile());
    return parsed;
}

// RMS in dBFS of both channels over show time [from, to).
double loudness(const Parsed& audio, double from, double to) {
    const auto first = static_cast<std::size_t>(frameAt(from));
    const std::size_t count = static_cast<std::size_t>(frameAt(to)) - first;
    const double left = measure::rms(audio.left.data() + first, count);
    const double right = measure::rms(audio.right.data() + first, count);
    return measure::db(std::sqrt(0.5 * (left * left + right * right)));
}

}  // namespace

TEST(SoundtrackFile, ParsesAsSixteenBitStereoCoveringTheWholeShow) {
    const Parsed& audio = renderedAudio();
    ASSERT_TRUE(audio.loaded) << SDL_GetError();
    EXPECT_EQ(audio.spec.freq, 44100);
    EXPECT_EQ(audio.spec.channels, 2);
    EXPECT_EQ(audio.spec.format, AUDIO_S16LSB);
    // From show time -3, when the program starts it, to the end of the show at 80.
    EXPECT_GE(audio.left.size(), 83u * 44100u);
}

TEST(SoundtrackFile, LoudnessFollowsTheArrangementWithoutClipping) {
    const Parsed& audio = renderedAudio();
    ASSERT_EQ(audio.left.size(), songFrames);

    // No sample above -1 dBFS.
    const double peak = std::max(measure::peak(audio.left), measure::peak(audio.right));
    EXPECT_LE(measure::db(peak), -1.0);

    struct Window {
        const char* what;
        double from, to;  // show seconds
        double minDb, maxDb;
    };
    const Window windows[] = {
        {"pre-roll swell while the screen is black", -3.0, -1.0, -45.0, -26.0},
        {"intro with the picture", 0.0, 3.0, -30.0, -18.0},
        {"first accent", 6.0, 9.0, -16.0, -10.0},
        {"groove", 9.0, 12.0, -16.0, -10.0},
        {"theme", 12.0, 15.0, -16.0, -10.0},
        {"theme", 15.0, 18.0, -16.0, -10.0},
        {"theme", 18.0, 21.0, -16.0, -10.0},
        {"second accent", 21.0, 24.0, -16.0, -10.0},
        {"layer B", 25.0, 28.0, -17.0, -10.0},
        {"calm part", 28.0, 37.0, -30.0, -18.0},
        {"finale", 58.0, 61.0, -16.0, -10.0},
        {"finale", 61.0, 64.0, -16.0, -10.0},
        {"finale", 64.0, 67.0, -16.0, -10.0},
        {"finale", 67.0, 70.0, -16.0, -10.0},
    };
    for (const Window& w : windows) {
        const double db = loudness(audio, w.from, w.to);
        EXPECT_GE(db, w.minDb) << w.what << " at " << w.from;
        EXPECT_LE(db, w.maxDb) << w.what << " at " << w.from;
    }

    // The drums raise the level at 3; the dip and the build-up rise towards the finale.
    EXPECT_GT(loudness(audio, 3.0, 6.0), loudness(audio, 0.0, 3.0) + 4.0);
    EXPECT_LT(loudness(audio, 38.0, 44.0), loudness(audio, 9.0, 21.0) - 3.0);
    EXPECT_GT(loudness(audio, 52.0, 55.0), loudness(audio, 44.0, 47.0) + 3.0);

    // The fade: every second from 70 quieter than the one before, the last one far down.
    for (double t = 71.0; t < 77.0; t += 1.0) {
        EXPECT_LT(loudness(audio, t, t + 1.0), loudness(audio, t - 1.0, t) - 0.5) << "second from " << t;
    }
    EXPECT_LT(loudness(audio, 76.0, 77.0), loudness(audio, 70.0, 71.0) - 20.0);

    // Silence from 77 to the end of the file.
    const auto silent = static_cast<std::size_t>(frameAt(77.0));
    EXPECT_EQ(measure::peak(audio.left.data() + silent, audio.left.size() - silent), 0.0);
    EXPECT_EQ(measure::peak(audio.right.data() + silent, audio.right.size() - silent), 0.0);
}

TEST(SoundtrackFile, TwoRendersAreByteIdentical) {
    const Soundtrack again = renderSoundtrack(committedSong());
    EXPECT_TRUE(encodeWav(again.audio) == renderedFile());
}

// The song file took over from C++ tables; the committed file must be the same music to
// the last sample. The arrangement values are compared first, which names a difference;
// the renders then show that nothing the file leaves out (a default, a fallback) is heard.
TEST(SoundtrackFile, TheSongFilePlaysExactlyTheArrangementOnceWrittenInCode) {
    const Arrangement coded = codedArrangement();
    EXPECT_TRUE(committedSong() == coded);
    const Soundtrack track = renderSoundtrack(coded);
    EXPECT_TRUE(encodeWav(track.audio) == renderedFile());
}
