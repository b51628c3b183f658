// The suggested tempo of click tracks and of the show's own soundtrack: within half a beat
// per minute of the tempo they were made at, and their grid within 20 ms of their beats.
#include "musicanalysis/tempoestimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "soundsignals.h"
#include "synth/songfile.h"
#include "synth/soundtrack.h"
#include "synth/timing.h"
#include "timeline/timeline.h"

using musicanalysis::BassEnergy;
using musicanalysis::estimateTempo;
using musicanalysis::TempoEstimate;
using musicanalysis::tempoFromBeats;

namespace {

constexpr double bpmTolerance = 0.5;
constexpr double gridTolerance = 0.020;

TempoEstimate tempoOf(const DecodedSound& sound) {
    std::string failure;
    std::optional<TempoEstimate> tempo = estimateTempo(sound, failure);
    EXPECT_TRUE(tempo) << failure;
    return tempo ? *tempo : TempoEstimate{};
}

// The figures, for the record of what the suggestion achieves.
void tell(const char* what, const TempoEstimate& tempo, double beat) {
    std::cout << what << ": " << tempo.beatsPerMinute() << " BPM (the tracker's own reading "
              << tempo.trackerBeatsPerMinute << "), first beat at " << tempo.firstBeat << " s, grid "
              << 1000.0 * tempo.grid.offset(beat) << " ms from the beat at " << beat << " s, " << tempo.beatsOnGrid
              << " of " << tempo.trackedBeats.size() << " tracked beats on it\n";
}

struct ClickCase {
    double bpm;
    double first;
    double seconds;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.bpm << " BPM from " << c.first << " s"; }

class ClickTracks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTracks, SuggestTheirTempoAndGrid) {
    const ClickCase& c = GetParam();
    const TempoEstimate tempo = tempoOf(soundsignals::clickTrack(c.bpm, c.first, c.seconds));
    tell("click track", tempo, c.first);
    EXPECT_NEAR(tempo.beatsPerMinute(), c.bpm, bpmTolerance);
    EXPECT_NEAR(tempo.grid.offset(c.first), 0.0, gridTolerance);
    // The first beat at or after the music's start is the first click, or one before it
    // when the clicks start more than a beat in.
    const double period = 60.0 / c.bpm;
    const double expectedFirst = std::fmod(c.first, period);
    EXPECT_NEAR(tempo.firstBeat, expectedFirst, gridTolerance);
    EXPECT_GE(tempo.firstBeat, 0.0);
    EXPECT_LT(tempo.firstBeat, tempo.grid.period);
}

// The kick marks the beat, even where the tracker follows the bass and the hi-hats on the
// off-beat.
TEST(TempoEstimate, OfDanceMusicIsOnTheKicks) {
    for (const ClickCase& c : {ClickCase{124.0, 0.0, 40.0}, ClickCase{120.0, 0.6, 40.0}, ClickCase{132.0, 0.3, 40.0}}) {
        const TempoEstimate tempo = tempoOf(soundsignals::danceTrack(c.bpm, c.first, c.seconds));
        tell("dance music", tempo, c.first);
        EXPECT_NEAR(tempo.beatsPerMinute(), c.bpm, bpmTolerance) << c.bpm;
        EXPECT_NEAR(tempo.grid.offset(c.first), 0.0, gridTolerance) << c.bpm;
    }
}

INSTANTIATE_TEST_SUITE_P(Tempos, ClickTracks,
                         ::testing::Values(ClickCase{128.0, 0.37, 40.0}, ClickCase{128.0, 0.05, 40.0},
                                           ClickCase{96.0, 1.3, 40.0}, ClickCase{140.0, 0.2, 30.0}));

// The soundtrack as the build renders it (and as data/sound/track.wav holds it): 120 BPM in
// bars of six beats, bar 1 at show time 0, its first sample at show time -3.
TEST(TempoEstimate, OfTheSoundtrackIsItsTempoOnItsBeats) {
    const synth::SongLoad song = synth::loadSong(synth::songFile, "data/score.txt");
    for (const std::string& error : song.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(song.arrangement);
    const synth::Soundtrack track = synth::renderSoundtrack(*song.arrangement);
    DecodedSound sound;
    sound.rate = synth::sampleRate;
    sound.channels = 2;
    sound.samples.resize(2 * track.audio.frames());
    for (size_t f = 0; f < track.audio.frames(); ++f) {
        sound.samples[2 * f] = track.audio.left[f];
        sound.samples[2 * f + 1] = track.audio.right[f];
    }
    const TempoEstimate tempo = tempoOf(sound);
    const double barOne = timeline::wavTime(0.0);
    tell("soundtrack", tempo, barOne);
    EXPECT_NEAR(tempo.beatsPerMinute(), timeline::beatsPerMinute, bpmTolerance);
    EXPECT_NEAR(tempo.grid.offset(barOne), 0.0, gridTolerance);
    // Its beats (WAV times barOne + k/2) far along the music too.
    EXPECT_NEAR(tempo.grid.offset(barOne + 120 * timeline::beatSeconds), 0.0, gridTolerance);
}

TEST(TempoEstimate, SilenceAndALoneClickHaveNoTempo) {
    DecodedSound lone = soundsignals::silence(10.0, 44100);
    soundsignals::addClick(lone, 4.0);
    for (const DecodedSound& sound : {soundsignals::silence(10.0, 44100), lone}) {
        std::string failure;
        EXPECT_FALSE(estimateTempo(sound, failure));
        EXPECT_NE(failure.find("no steady beat"), std::string::npos) << failure;
    }
    std::string failure;
    EXPECT_FALSE(estimateTempo(DecodedSound{}, failure));
    EXPECT_EQ(failure, "no music to find a tempo in");
}

TEST(TempoEstimate, FromTrackedBeatsTakesTheGridWhereTheBassRises) {
    // A tracker at 100 BPM on the beat from 0.9 s for 30 beats, then on the off-beat for
    // 20, with two strays.
    std::vector<double> beats;
    for (int n = 0; n < 50; ++n) beats.push_back(0.9 + 0.6 * n + (n >= 30 ? 0.3 : 0.0));
    beats.insert(beats.begin() + 10, 0.9 + 0.6 * 9 + 0.13);
    beats.insert(beats.begin() + 21, 0.9 + 0.6 * 19 + 0.41);
    struct Case {
        const char* what;
        // Where the bass rises: on the beat, on the off-beat, nowhere.
        std::optional<double> bassFrom;
        double firstBeat;
        int beatsOnGrid;
    };
    for (const Case& c : {Case{"the kick on the beat", 0.9, 0.3, 30}, Case{"the kick on the off-beat", 1.2, 0.0, 20},
                          Case{"no bass: the grid most beats are on", std::nullopt, 0.3, 30}}) {
        BassEnergy bass{0.01, std::vector<float>(3300, 0.001f)};
        for (double t = c.bassFrom.value_or(100.0); t < 33.0; t += 0.6)
            for (int h = 0; h < 10; ++h) bass.energy[static_cast<size_t>(std::llround(t / 0.01)) + h] = 1.0f;
        const std::optional<TempoEstimate> tempo = tempoFromBeats(beats, 101.0, bass);
        ASSERT_TRUE(tempo) << c.what;
        EXPECT_NEAR(tempo->beatsPerMinute(), 100.0, 1e-6) << c.what;
        EXPECT_NEAR(tempo->firstBeat, c.firstBeat, 1e-6) << c.what;
        EXPECT_EQ(tempo->beatsOnGrid, c.beatsOnGrid) << c.what;
        EXPECT_EQ(tempo->candidates, 2) << c.what;
        EXPECT_EQ(tempo->trackedBeats.size(), 52u) << c.what;
        EXPECT_EQ(tempo->trackerBeatsPerMinute, 101.0) << c.what;
    }
}

TEST(TempoEstimate, ATrackerOnTheOffBeatAllAlongIsPutRightByTheBass) {
    // Beats at 100 BPM all half a beat after the kicks, which start at 0.9 s.
    std::vector<double> beats;
    for (int n = 0; n < 40; ++n) beats.push_back(1.2 + 0.6 * n);
    BassEnergy bass{0.01, std::vector<float>(3000, 0.001f)};
    for (double t = 0.9; t < 29.0; t += 0.6)
        for (int h = 0; h < 10; ++h) bass.energy[static_cast<size_t>(std::llround(t / 0.01)) + h] = 1.0f;
    const std::optional<TempoEstimate> tempo = tempoFromBeats(beats, 100.0, bass);
    ASSERT_TRUE(tempo);
    EXPECT_NEAR(tempo->beatsPerMinute(), 100.0, 1e-6);
    EXPECT_NEAR(tempo->firstBeat, 0.3, 1e-6);
    EXPECT_EQ(tempo->candidates, 1);
    EXPECT_EQ(tempo->beatsOnGrid, 0);
}

}  // namespace
