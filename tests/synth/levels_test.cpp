// The instruments' levels over show time: where the song plays a lane, its level follows
// the notes' envelopes; where it does not, the level is 0.
#include "synth/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "score/compiledlevels.h"
#include "score/scorefile.h"
#include "score/tempomap.h"
#include "synth/instruments.h"
#include "synth/songfile.h"
#include "synth/timing.h"
#include "timeline/timeline.h"

using namespace synth;

namespace {

struct Rendered {
    Arrangement arrangement;
    Sequence sequence;
    LevelTable levels;
};

// The committed song and score, as the build reads them.
const Rendered& committed() {
    static const Rendered song = [] {
        SongLoad load = loadSong(songFile, "data/score.txt");
        for (const std::string& error : load.errors) ADD_FAILURE() << error;
        Rendered s;
        s.arrangement = load.arrangement.value_or(Arrangement{});
        s.sequence = sequence(s.arrangement);
        s.levels = instrumentLevels(s.arrangement, s.sequence.events);
        return s;
    }();
    return song;
}

const TempoMap& committedTempo() {
    static const TempoMap map = [] {
        const ScoreParse score = readScoreFile("data/score.txt");
        return score.score ? tempoMapOf(*score.score) : TempoMap({});
    }();
    return map;
}

float levelAt(const LevelTable& table, Lane lane, double time) { return table.at(time)[index(lane)]; }

// The time within [from, to] where the lane is loudest, looked at every millisecond.
double loudestTime(const LevelTable& table, Lane lane, double from, double to) {
    double best = from;
    for (double t = from; t <= to; t += 0.001) {
        if (levelAt(table, lane, t) > levelAt(table, lane, best)) best = t;
    }
    return best;
}

}  // namespace

TEST(InstrumentLevels, TheKickPeaksWithinAStepOfEveryKickAndFallsBeforeTheNext) {
    const Rendered& song = committed();
    std::vector<double> kicks;
    for (const NoteEvent& e : song.sequence.events) {
        if (e.lane == Lane::Kick) kicks.push_back(e.time);
    }
    ASSERT_GT(kicks.size(), 100u);
    const Curve& gain = song.arrangement.automation[index(Lane::Kick)].gain;
    for (std::size_t i = 0; i < kicks.size(); ++i) {
        const double t = kicks[i];
        SCOPED_TRACE("kick at " + std::to_string(t));
        const double step = committedTempo().beatSecondsAt(t) / 4.0;
        const double peak = loudestTime(song.levels, Lane::Kick, t - step, t + step);
        EXPECT_GE(peak, t);
        EXPECT_LE(peak, t + step);
        float velocity = 0.0f;
        for (const NoteEvent& e : song.sequence.events) {
            if (e.lane == Lane::Kick && e.time == t) velocity = e.velocity;
        }
        // At most one row after the hit the body has fallen by less than 3 %.
        const double expected = velocity * gain.at(t);
        EXPECT_NEAR(levelAt(song.levels, Lane::Kick, peak), expected, 0.03 * expected);
        // Three steps on, the body has fallen well below its peak, unless another kick came.
        if (i + 1 == kicks.size() || kicks[i + 1] > t + 3 * step + 1e-9) {
            EXPECT_LT(levelAt(song.levels, Lane::Kick, t + 3 * step), 0.5 * expected);
        }
    }
}

TEST(InstrumentLevels, ThePadSwellsOverItsAttackWhereTheSongsPadsStart) {
    const Rendered& song = committed();
    const float attack = patchFor(Lane::Pad).ampEnv.attack;
    const Curve& gain = song.arrangement.automation[index(Lane::Pad)].gain;
    std::vector<double> starts;
    for (const NoteEvent& e : song.sequence.events) {
        // Chords that start out of silence (the pre-roll's and the dip's), once each.
        if (e.lane != Lane::Pad || levelAt(song.levels, Lane::Pad, e.time - 0.01) != 0.0f) continue;
        if (!starts.empty() && starts.back() == e.time) continue;
        starts.push_back(e.time);
        SCOPED_TRACE("pad at " + std::to_string(e.time));
        float previous = 0.0f;
        for (const double part : {0.1, 0.3, 0.5, 0.7}) {
            const float level = levelAt(song.levels, Lane::Pad, e.time + part * attack);
            EXPECT_GT(level, previous) << part;
            // The attack is a straight rise, under the lane's gain.
            EXPECT_NEAR(level, part * e.velocity * gain.at(e.time + part * attack), 0.02) << part;
            previous = level;
        }
    }
    EXPECT_EQ(starts, (std::vector<double>{-3.0, 37.0}));
}

TEST(InstrumentLevels, ALaneThatPlaysNothingIsSilentAndAPlayedOneOnlyWhileItSounds) {
    // Kicks from 6 s to 9 s, nothing else.
    Arrangement song;
    song.chords = {{"A", 33, {57, 60, 64, 67}}};
    song.harmony = {{-3.0, 0}};
    for (std::size_t l = 0; l < laneCount; ++l) song.mix.push_back({static_cast<Lane>(l), 0, 0, 0, 0, 0, 1, 0});
    Section kicks{6.0, "kicks", {}};
    kicks.patterns[index(Lane::Kick)] = "X...";
    song.sections = {kicks, Section{9.0, "rest", {}}};
    const Sequence notes = sequence(song);
    ASSERT_TRUE(notes.problems.empty());
    const LevelTable table = instrumentLevels(song, notes.events);
    ASSERT_EQ(table.samples.size(), table.rows() * instrumentCount);
    EXPECT_DOUBLE_EQ(table.start, timeline::showStart);
    EXPECT_NEAR(table.end(), timeline::showEnd, 1.0 / table.rate);
    std::size_t sounding = 0;
    for (std::size_t row = 0; row < table.rows(); ++row) {
        const double time = table.start + static_cast<double>(row) / table.rate;
        for (std::size_t k = 0; k < instrumentCount; ++k) {
            const float level = table.level(row, k);
            if (k != index(Lane::Kick)) {
                ASSERT_EQ(level, 0.0f) << laneName(static_cast<Lane>(k)) << " at " << time;
            } else if (time < 6.0 || time > 9.0 + 0.45) {
                // Before the first kick, and after the last one's 0.45 s.
                ASSERT_EQ(level, 0.0f) << time;
            } else {
                sounding += level > 0.0f;
            }
        }
    }
    EXPECT_GT(sounding, 0u);
}

TEST(InstrumentLevels, BeforeTheSongAndAfterItsEndEveryLevelIs0) {
    const LevelTable& table = committed().levels;
    for (const double time : {timeline::showStart - 10.0, timeline::showStart - 0.001, timeline::showEnd + 0.01,
                              timeline::showEnd + 100.0}) {
        for (const float level : table.at(time)) EXPECT_EQ(level, 0.0f) << time;
    }
    // The song's last bars are silence: so is its last row.
    for (const float level : table.at(table.end())) EXPECT_EQ(level, 0.0f);
    // Inside, the song is heard: the kick in the groove, the pad in the pre-roll.
    EXPECT_GT(levelAt(table, Lane::Kick, 9.01), 0.5f);
    EXPECT_GT(levelAt(table, Lane::Pad, -2.0), 0.2f);
}

TEST(InstrumentLevels, TheReleaseCompilesInTheCommittedSongsLevels) {
    EXPECT_TRUE(compiledLevels() == committed().levels);
}

namespace {

struct DrumCase {
    Drum drum;
    const char* name;
};

void PrintTo(const DrumCase& c, std::ostream* os) { *os << c.name; }

class DrumLevels : public ::testing::TestWithParam<DrumCase> {};

}  // namespace

TEST_P(DrumLevels, RiseFromSilenceScaleWithVelocityAndEndWithTheHit) {
    const Drum drum = GetParam().drum;
    const DrumHit loud{1.0f, 0.5, 0};
    const DrumHit soft{0.4f, 0.5, 0};
    const std::size_t frames = drumFrames(drum, loud);
    EXPECT_EQ(drumLevel(drum, loud, 0), 0.0f);
    EXPECT_EQ(drumLevel(drum, loud, frames), 0.0f);
    float loudest = 0.0f;
    for (std::size_t f = 0; f < frames; f += 7) {
        const float level = drumLevel(drum, loud, f);
        loudest = std::max(loudest, level);
        EXPECT_NEAR(drumLevel(drum, soft, f), 0.4f * level, 1e-6f) << f;
    }
    EXPECT_LE(loudest, 1.0f);
    EXPECT_GT(loudest, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Kit, DrumLevels,
                         ::testing::Values(DrumCase{Drum::Kick, "Kick"}, DrumCase{Drum::Snare, "Snare"},
                                           DrumCase{Drum::Clap, "Clap"}, DrumCase{Drum::ClosedHat, "ClosedHat"},
                                           DrumCase{Drum::OpenHat, "OpenHat"}, DrumCase{Drum::Crash, "Crash"},
                                           DrumCase{Drum::Impact, "Impact"}, DrumCase{Drum::Sweep, "Sweep"}),
                         [](const ::testing::TestParamInfo<DrumCase>& info) { return std::string(info.param.name); });
