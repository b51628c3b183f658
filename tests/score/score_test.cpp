#include "score/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main/score.h"
#include "score/compiledscore.h"
#include "score/scorefile.h"
#include "timeline/timeline.h"

namespace {

// The score as the C++ tables held it before it moved into data/score.txt: the reference
// the committed file must reproduce bit for bit. Entry k is channel k; B11 had no table.
constexpr int32_t L = Linear;
constexpr int32_t C = Cosine;
constexpr int32_t S = Step;

using Table = std::vector<Keyframe>;

const std::vector<Table>& oldTablesA() {
    static const std::vector<Table> tables = {
        /* A0  */ {{0, 0, L}, {3, 0.3f, L}, {6, 0.6f, S}, {6, 0.9f, L}, {9, 1.2f, S}, {9, 0.9f, L}, {12, 2.1f, S}, {15, 2.4f, S}, {15, 1.5f, L}, {18, 1.8f, L}, {21, 2.1f, L}, {21, 0.4f, L}, {24, 0.7f, S}, {24, 2.4f, L}, {47, 4.7f, L}},
        /* A1  */ {{0, 0, S}},
        /* A2  */ {{0, 0.5f, S}, {6, 0.05f, S}, {9, 0.5f, S}, {12, 0.05f, S}, {21, 0.05f, S}, {24, 0.01f, S}, {47, 0.05f, S}},
        /* A3  */ {{0, 5, S}, {3, 0.8f, S}, {6, 0.8f, S}, {9, 0.8f, S}, {12, 0.1f, S}, {15, 0.5f, S}, {18, 0.1f, S}, {21, 0.6f, S}, {24, 0.03f, S}, {47, 0.1f, S}},
        /* A4  */ {{0, -2, S}, {3, 0, S}, {6, 0, S}, {9, 0, S}, {12, 1, S}, {15, -0.2f, S}, {18, 0.6f, S}, {21, 0, S}, {24, 0, S}, {47, 0.39f, S}},
        /* A5  */ {{0, 1, S}, {3, 1, S}, {6, 0.75f, S}, {9, 0.5f, S}, {12, 0, S}, {15, 0.5f, S}, {18, 0.4f, S}, {21, 0, S}, {24, 0.75f, S}, {47, 0, S}},
        /* A6  */ {{-1, 0, L}, {0, 1, S}, {25, 1, C}, {27, 0, S}, {55, 0, L}, {58, 1, L}, {70, 1, L}, {77, 0, S}},
        /* A7  */ {{0, 0, S}, {58, 1, S}},
        /* A8  */ {{0, 0.5f, S}, {12, 0.48f, L}, {15, 0.6f, S}, {15, 0.5f, S}, {18, 0.5f, L}, {21, 0.3f, L}, {21, 0, S}, {24, 0.2f, S}, {47, 0, S}},
        /* A9  */ {{0, 0.5f, S}, {21, 0.55f, S}, {24, 0.7f, S}, {47, 0.5f, S}},
        /* A10 */ {{0, 0, S}, {6, 1, S}, {9, 0, S}},
        /* A11 */ {{0, 0, S}, {21, 1, S}, {24, 0, S}},
    };
    return tables;
}

const std::vector<Table>& oldTablesB() {
    static const std::vector<Table> tables = {
        /* B0  */ {{25, 0, L}, {28, 28, L}, {31, 40.3f, L}, {34, 68, L}},
        /* B1  */ {{25, 0, S}},
        /* B2  */ {{25, 0.75f, S}, {41, 1, S}},
        /* B3  */ {{25, 1, S}, {31, 1, C}, {37, 0.6667f, S}, {41, 0.6667f, L}, {41.5f, 1, S}},
        /* B4  */ {{25, 0.5f, S}},
        /* B5  */ {{25, 0.5f, S}},
        /* B6  */ {{25, 0.8f, S}},
        /* B7  */ {{25, 0.5f, S}},
        /* B8  */ {{25, 0.5f, S}, {37, 0.5f, L}, {38, 0, S}, {44, 0, L}, {49, 0.5f, S}},
        /* B9  */ {{25, 0.5f, S}, {44, 0.5f, C}, {55, 15, S}},
        /* B10 */ {{0, 0, S}, {25, 1, S}, {56, 1, C}, {60, 0, S}},
        /* B11 */ {},
    };
    return tables;
}

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// Every channel of `score` holds exactly the old table's keys, in order, bit for bit.
void expectOldKeys(const Score& score) {
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        const std::vector<Table>& tables = list == ScoreList::A ? oldTablesA() : oldTablesB();
        ASSERT_EQ(tables.size(), static_cast<size_t>(scoreChannelCount));
        for (int32_t k = 0; k < scoreChannelCount; ++k) {
            const std::string id = channelId(list, k);
            const std::vector<ScoreKey>& keys = score.list(list)[static_cast<size_t>(k)].keys;
            const Table& table = tables[static_cast<size_t>(k)];
            ASSERT_EQ(keys.size(), table.size()) << id;
            for (size_t i = 0; i < table.size(); ++i) {
                EXPECT_EQ(bits(keys[i].key.time), bits(table[i].time)) << id << " key " << i;
                EXPECT_EQ(bits(keys[i].key.value), bits(table[i].value)) << id << " key " << i;
                EXPECT_EQ(keys[i].key.interpolation, table[i].interpolation) << id << " key " << i;
            }
        }
    }
}

std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(CommittedScore, TheFileHoldsTheOldTablesKeys) {
    const ScoreParse read = readScoreFile("data/score.txt");
    ASSERT_TRUE(read.score.has_value()) << (read.errors.empty() ? "" : read.errors.front());
    EXPECT_TRUE(read.errors.empty());
    expectOldKeys(*read.score);
    EXPECT_TRUE(read.score->channelsB[11].keys.empty());
}

TEST(CommittedScore, TheCompiledScoreHoldsTheOldTablesKeys) {
    expectOldKeys(compiledScore());
    EXPECT_TRUE(compiledScore().channelsB[11].keys.empty());
}

TEST(CommittedScore, StatesTheShowsTempoSpanAndSoundtrackAsTheyWere) {
    // 120 beats a minute in bars of six from show time 0, the show from -3 to 80, and the
    // soundtrack the program always played: the grids, the end and the music are as before.
    const Score& score = compiledScore();
    ASSERT_EQ(score.tempo.size(), 1u);
    EXPECT_EQ(score.tempo, defaultTempo());
    ASSERT_TRUE(score.span.has_value());
    EXPECT_EQ(*score.span, defaultSpan());
    EXPECT_EQ(score.span->start, -3.0f);
    EXPECT_EQ(score.span->end, 80.0f);
    EXPECT_EQ(soundtrackPath(score), "data\\sound\\track.wav");
}

TEST(CommittedScore, TheCompiledScoreIsTheFileAndTheFileIsCanonical) {
    const ScoreParse read = readScoreFile("data/score.txt");
    ASSERT_TRUE(read.score.has_value());
    // Names, ranges, markers and comments too, not only the keys.
    EXPECT_TRUE(compiledScore() == *read.score);
    EXPECT_EQ(printScore(compiledScore()), fileBytes("data/score.txt"));
}

// Show times from well before the first key of any channel to well after the last, on a
// fine grid, plus every key's own time and the floats right around it.
std::vector<float> sampleTimes(const Score& score) {
    std::vector<float> times;
    for (int i = -600; i <= 900; ++i) times.push_back(static_cast<float>(i) * 0.1f);
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (const ScoreChannel& channel : score.list(list)) {
            for (const ScoreKey& key : channel.keys) {
                const float t = key.key.time;
                times.push_back(std::nextafter(t, -1000.0f));
                times.push_back(t);
                times.push_back(std::nextafter(t, 1000.0f));
            }
        }
    }
    times.push_back(-std::numeric_limits<float>::infinity());
    times.push_back(std::numeric_limits<float>::infinity());
    return times;
}

TEST(SampleChannel, IsWhatAFreshTrackOfTheChannelSamples) {
    const Score& score = compiledScore();
    const std::vector<float> times = sampleTimes(score);
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (int32_t k = 0; k < scoreChannelCount; ++k) {
            const ScoreChannel& channel = score.list(list)[static_cast<size_t>(k)];
            if (channel.keys.empty()) continue;
            for (const float t : times) {
                KeyframeTrack fresh(channel.keyframes());
                const float expected = fresh.sample(t);
                const float got = sampleChannel(channel, t);
                // Bit for bit, NaN of an infinite time included.
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(got)) << channelId(list, k) << " at " << t;
                } else {
                    EXPECT_EQ(bits(got), bits(expected)) << channelId(list, k) << " at " << t;
                }
            }
        }
    }
}

struct HandSample {
    ScoreList list;
    int32_t channel;
    float time;
    double value;
};

// The committed score sampled at chosen times, worked out by hand from its keys (the test
// above holds the sampling to the tracks' own, so both could be wrong alike).
TEST(SampleChannel, GivesTheValuesWorkedOutByHand) {
    const std::vector<HandSample> samples = {
        // A0 runs Linear 0 (at 0) -> 0.3 (at 3): at 1.5 halfway, 0.15; at -1 the first
        // segment extended backwards, 0 + (-1/3) * 0.3 = -0.1.
        {ScoreList::A, 0, 1.5f, 0.15},
        {ScoreList::A, 0, -1.0f, -0.1},
        // At 6 A0 jumps 0.6 -> 0.9: the jump's second key holds from its time on; then Linear
        // to 1.2 at 9, so 7.5 is halfway: 1.05.
        {ScoreList::A, 0, 6.0f, 0.9},
        {ScoreList::A, 0, 7.5f, 1.05},
        // Past its Linear last key (47, 4.7) A0 goes on along the line from (24, 2.4):
        // slope 2.3 / 23 = 0.1, so at 57: 4.7 + 0.1 * 10 = 5.7.
        {ScoreList::A, 0, 57.0f, 5.7},
        // A2 steps: 0.05 from 6 to 9; past its Step last key (47, 0.05) it holds.
        {ScoreList::A, 2, 7.0f, 0.05},
        {ScoreList::A, 2, 60.0f, 0.05},
        // A6 runs Linear 0 (at -1) -> 1 (at 0): at -0.5, 0.5. It eases (Cosine) 1 (at 25)
        // -> 0 (at 27): at 25.5, c = 1/4, d = (1 - cos(pi/4)) / 2 = (1 - 0.70710678) / 2 =
        // 0.14644661, value 1 - d = 0.85355339.
        {ScoreList::A, 6, -0.5f, 0.5},
        {ScoreList::A, 6, 25.5f, 0.85355339},
        // A9's first key (0, 0.5) is a Step one: before it, 0.5 too.
        {ScoreList::A, 9, -2.0f, 0.5},
        // B0 Linear 0 (at 25) -> 28 (at 28): at 26.5, 14; past its last key (34, 68) along
        // the line from (31, 40.3): slope 27.7 / 3 = 9.2333, so at 35: 77.2333.
        {ScoreList::B, 0, 26.5f, 14.0},
        {ScoreList::B, 0, 35.0f, 77.233333},
        // B3 eases 1 (at 31) -> 0.6667 (at 37): at 34, c = 1/2, d = 1/2, value 0.83335.
        {ScoreList::B, 3, 34.0f, 0.83335},
        // B8 Linear 0.5 (at 37) -> 0 (at 38): at 37.5, 0.25.
        {ScoreList::B, 8, 37.5f, 0.25},
        // B9 eases 0.5 (at 44) -> 15 (at 55): at 49.5, d = 1/2, 0.25 + 7.5 = 7.75.
        {ScoreList::B, 9, 49.5f, 7.75},
        // B10 after its Step last key (60, 0): 0.
        {ScoreList::B, 10, 70.0f, 0.0},
    };
    for (const HandSample& s : samples) {
        const ScoreChannel& channel = compiledScore().list(s.list)[static_cast<size_t>(s.channel)];
        EXPECT_NEAR(sampleChannel(channel, s.time), s.value, 1e-5 * std::max(1.0, std::fabs(s.value)))
            << channelId(s.list, s.channel) << " at " << s.time;
    }
}

TEST(SampleChannel, AChannelWithoutKeysHoldsOneHalf) {
    const ScoreChannel empty;
    const ScoreChannel& b11 = compiledScore().channelsB[11];
    for (const float t : {-1e30f, -3.0f, 0.0f, 12.5f, 80.0f, 1e30f}) {
        EXPECT_EQ(sampleChannel(empty, t), 0.5f) << t;
        EXPECT_EQ(sampleChannel(b11, t), 0.5f) << t;
        // And the track a channel without keys gets samples the same.
        EXPECT_EQ(channelTrack(empty).sample(t), 0.5f) << t;
    }
}

// A small score to change in one way or another: A0 with a jump at 6, B2 with two steps, B0
// running linearly, A5 without keys, names, a range, a marker and comments.
Score baseScore() {
    Score score;
    ScoreChannel& a0 = score.channelsA[0];
    a0.name = "travel";
    a0.range = ValueRange{0.0f, 5.0f};
    for (const Keyframe& key : Table{{0, 0, L}, {3, 0.3f, L}, {6, 0.6f, S}, {6, 0.9f, L}, {9, 1.2f, S}})
        a0.keys.push_back({key, {}});
    a0.keys[1].notes.after = " climbs";
    ScoreChannel& b2 = score.channelsB[2];
    b2.name = "brightness";
    for (const Keyframe& key : Table{{25, 0.75f, S}, {41, 1, S}}) b2.keys.push_back({key, {}});
    ScoreChannel& b0 = score.channelsB[0];
    for (const Keyframe& key : Table{{25, 0, L}, {28, 28, L}, {31, 40.3f, L}}) b0.keys.push_back({key, {}});
    score.markers.push_back({6.0f, "accent", {}});
    return score;
}

constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

struct ChangeCase {
    std::string what;
    std::function<void(Score&)> change;
    std::optional<double> expected;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.what; }

class FirstChangedTime : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FirstChangedTime, IsTheStartOfTheFirstSegmentThatChanged) {
    const Score before = baseScore();
    Score after = baseScore();
    GetParam().change(after);
    const std::optional<double> got = firstChangedTime(before, after);
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstChangedTime,
    ::testing::Values(
        ChangeCase{"nothing", [](Score&) {}, std::nullopt},
        // The segment from the key before the changed one ends at a different value.
        ChangeCase{"middle value", [](Score& s) { s.channelsA[0].keys[2].key.value = 0.65f; }, 3.0},
        ChangeCase{"middle time", [](Score& s) { s.channelsA[0].keys[1].key.time = 3.5f; }, 0.0},
        ChangeCase{"second key of a jump", [](Score& s) { s.channelsA[0].keys[3].key.value = 1.0f; }, 6.0},
        // The curve is extended backwards before its first key: everything changes.
        ChangeCase{"first key", [](Score& s) { s.channelsA[0].keys[0].key.value = 0.1f; }, minusInfinity},
        // After a linear last key the curve extends its last two keys' line: it changes
        // from the old last key on.
        ChangeCase{"added last key", [](Score& s) { s.channelsB[0].keys.push_back({{34, 68, L}, {}}); }, 31.0},
        // A stepping segment holds its value until the earlier of its two end keys.
        ChangeCase{"added key after a step", [](Score& s) { s.channelsA[0].keys.push_back({{12, 2, L}, {}}); },
                   12.0},
        ChangeCase{"value at the end of a step", [](Score& s) { s.channelsB[2].keys[1].key.value = 0.9f; }, 41.0},
        ChangeCase{"end of a step moved earlier", [](Score& s) { s.channelsB[2].keys[1].key.time = 39.0f; }, 39.0},
        ChangeCase{"end of a step moved later", [](Score& s) { s.channelsB[2].keys[1].key.time = 45.0f; }, 41.0},
        ChangeCase{"removed last key", [](Score& s) { s.channelsA[0].keys.pop_back(); }, 6.0},
        ChangeCase{"removed middle key",
                   [](Score& s) { s.channelsA[0].keys.erase(s.channelsA[0].keys.begin() + 1); }, 0.0},
        ChangeCase{"interpolation", [](Score& s) { s.channelsA[0].keys[2].key.interpolation = Cosine; }, 3.0},
        ChangeCase{"keys of a channel that had none",
                   [](Score& s) { s.channelsA[5].keys.push_back({{10, 1, L}, {}}); }, minusInfinity},
        // The default track's own key changes no value.
        ChangeCase{"the default key written out",
                   [](Score& s) { s.channelsA[5].keys.push_back({{0, 0.5f, S}, {}}); }, std::nullopt},
        ChangeCase{"names, ranges, comments and markers",
                   [](Score& s) {
                       s.channelsA[0].name = "flight";
                       s.channelsA[0].range = ValueRange{-1.0f, 1.0f};
                       s.channelsA[0].notes.before.push_back(" moved");
                       s.channelsA[0].keys[1].notes.after.reset();
                       s.channelsA[0].keys[4].notes.before.push_back(" note");
                       s.markers.push_back({9.0f, "more", {}});
                       s.closingNotes.push_back(" end");
                   },
                   std::nullopt},
        ChangeCase{"list B", [](Score& s) { s.channelsB[0].keys[2].key.value = 40.0f; }, 28.0},
        ChangeCase{"the earliest of several channels",
                   [](Score& s) {
                       s.channelsB[2].keys[1].key.value = 0.9f;
                       s.channelsA[0].keys[4].key.value = 1.0f;
                       s.channelsB[2].keys.push_back({{50, 0, S}, {}});
                   },
                   6.0},
        ChangeCase{"a later channel's earlier change",
                   [](Score& s) {
                       s.channelsA[0].keys[4].key.value = 1.0f;
                       s.channelsB[7].keys.push_back({{1, 0.2f, S}, {}});
                   },
                   minusInfinity}));

TEST(FirstChangedTime, OfTheCommittedScoreAgainstItselfIsNothing) {
    const ScoreParse read = readScoreFile("data/score.txt");
    ASSERT_TRUE(read.score.has_value());
    EXPECT_FALSE(firstChangedTime(compiledScore(), *read.score).has_value());
}

struct SectionRow {
    double from;
    double to;
    const char* name;
};

TEST(ScoreSections, RunFromMarkerToMarkerAndTheLastToTheEnd) {
    // The committed score's markers, as data/score.txt states them.
    const std::vector<SectionRow> expected = {
        {-1, 0, "fade in"},    {0, 6, "corridor"},          {6, 9, "accent"},
        {9, 12, "corridor returns"}, {12, 15, "hold"},      {15, 21, "drift"},
        {21, 24, "second accent"}, {24, 25, "rush"},        {25, 28, "crossfade to the planet"},
        {28, 37, "planet"},    {37, 44, "eclipse"},         {44, 55, "flare builds"},
        {55, 58, "burst"},     {58, 70, "finale"},          {70, 77, "fade out"},
        {77, 80, "close"},
    };
    const std::vector<ScoreSection> sections = scoreSections(compiledScore(), timeline::showEnd);
    ASSERT_EQ(sections.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(sections[k].from, expected[k].from) << k;
        EXPECT_EQ(sections[k].to, expected[k].to) << k;
        EXPECT_EQ(sections[k].name, expected[k].name) << k;
    }
}

TEST(ScoreSections, MarkersAtOrPastTheEndBeginNone) {
    Score score;
    for (const float t : {10.0f, 20.0f, 30.0f, 40.0f}) score.markers.push_back({t, "at " + std::to_string(t), {}});
    const std::vector<ScoreSection> sections = scoreSections(score, 25.0);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].from, 10.0);
    EXPECT_EQ(sections[0].to, 20.0);
    EXPECT_EQ(sections[1].from, 20.0);
    EXPECT_EQ(sections[1].to, 25.0);
    // A marker exactly at the end begins nothing either.
    EXPECT_EQ(scoreSections(score, 30.0).size(), 2u);
    EXPECT_EQ(scoreSections(score, 30.5).size(), 3u);
    EXPECT_TRUE(scoreSections(score, 5.0).empty());
    EXPECT_TRUE(scoreSections(Score{}, 80.0).empty());
}

TEST(ChannelNames, IdsAndCaptions) {
    EXPECT_EQ(channelId(ScoreList::A, 0), "A0");
    EXPECT_EQ(channelId(ScoreList::B, 11), "B11");
    Score score;
    score.channelsB[3].name = "zoom";
    EXPECT_EQ(channelCaption(score, ScoreList::B, 3), "B3 zoom");
    EXPECT_EQ(channelCaption(score, ScoreList::A, 3), "A3");
    EXPECT_EQ(channelCaption(score, ScoreList::A, 12), "A12");
}

}  // namespace
