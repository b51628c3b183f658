#include "editor/scoreediting/keyrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/scoreedits.h"
#include "score/compiledscore.h"
#include "score/scorefile.h"

namespace {

// Captions as the editor writes them after each row.
// Layer A's channels of the compiled score.
std::vector<ScoreChannel> channelsA() { return {compiledScore().channelsA.begin(), compiledScore().channelsA.end()}; }

const std::vector<std::string> captionsA = {"A0 travel", "A1 exposure", "A2 line width", "A3 twist",
                                            "A4 sideways", "A5 roundness", "A6 fade", "A7 finale",
                                            "A8 hue", "A9 light", "A10 accent", "A11 accent"};

TEST(KeyRows, WriteEveryChannelAsAKeyLineOfItsTrack) {
    const std::vector<ScoreChannel> tracks = channelsA();
    const std::vector<float> values = {0.42f, 0.0f, 0.05f, 5.0f, -0.2f, 1.0f, 0.5f, 0.0f, 0.48f, 0.55f, 1.0f, 0.0f};
    const std::vector<std::string> rows = keyRows(12.5f, values, tracks, captionsA);
    ASSERT_EQ(rows.size(), 12u);
    // A8 runs Linear from its key at 12; the others step there.
    EXPECT_EQ(rows[0], "12.5 0.42 step  # A0 travel");
    EXPECT_EQ(rows[1], "12.5 0 step  # A1 exposure");
    EXPECT_EQ(rows[3], "12.5 5 step  # A3 twist");
    EXPECT_EQ(rows[4], "12.5 -0.2 step  # A4 sideways");
    EXPECT_EQ(rows[8], "12.5 0.48 linear  # A8 hue");
    EXPECT_EQ(rows[10], "12.5 1 step  # A10 accent");
    EXPECT_EQ(rows[11], "12.5 0 step  # A11 accent");
}

TEST(KeyRows, FollowTheCurveKindAroundTheTime) {
    const std::vector<ScoreChannel> tracks = channelsA();
    const std::vector<float> values(12, 0.5f);
    // A6 eases (Cosine) from 25 to 27 and runs Linear from 55 to 77. Without captions a
    // row is the bare key.
    EXPECT_EQ(keyRows(26.0f, values, tracks, {})[6], "26 0.5 cosine");
    EXPECT_EQ(keyRows(60.0f, values, tracks, {})[6], "60 0.5 linear");
    EXPECT_EQ(keyRows(30.0f, values, tracks, {})[6], "30 0.5 step");
    // Before the show: A6's first key at -1 is Linear.
    EXPECT_EQ(keyRows(-2.0f, values, tracks, {})[6], "-2 0.5 linear");
}

TEST(KeyRows, AChannelWithoutATrackStepsAndOneWithoutACaptionHasNoComment) {
    const std::vector<std::string> rows = keyRows(3.0f, {0.25f, 0.75f}, {}, {"A0"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "3 0.25 step  # A0");
    EXPECT_EQ(rows[1], "3 0.75 step");
}

TEST(KeyRows, PastedUnderTheirChannelLineReadBackAsTheSameKeys) {
    const std::vector<ScoreChannel> tracks = channelsA();
    const float time = 100.0f / 3.0f;
    const std::vector<float> values = {1.0f / 3.0f, -0.0f, 1e-5f, 0.6667f, -1.75f, 40.3f,
                                       0.1f,        0.0f,  2.5f,  1e7f,    0.999f, -0.2f};
    const std::vector<std::string> rows = keyRows(time, values, tracks, captionsA);
    // Worked out by hand. 100/3 rounds to the float 33.33333206..., whose shortest form that
    // reads back as the same float is 33.333332; 1/3 is 0.333333343..., shortest 0.33333334.
    // 1e-5 and 1e7 are shorter as exponents (1e-05, 1e+07) than as 0.00001 and 10000000.
    // At 33.33 A0 lies in its Linear segment from 24 to 47; every other channel of layer A
    // is in a Step segment there (A6's runs from 27 to 55) or past its last key, a Step one.
    const std::vector<std::string> expectedRows = {
        "33.333332 0.33333334 linear  # A0 travel", "33.333332 -0 step  # A1 exposure",
        "33.333332 1e-05 step  # A2 line width",    "33.333332 0.6667 step  # A3 twist",
        "33.333332 -1.75 step  # A4 sideways",      "33.333332 40.3 step  # A5 roundness",
        "33.333332 0.1 step  # A6 fade",            "33.333332 0 step  # A7 finale",
        "33.333332 2.5 step  # A8 hue",             "33.333332 1e+07 step  # A9 light",
        "33.333332 0.999 step  # A10 accent",       "33.333332 -0.2 step  # A11 accent"};
    EXPECT_EQ(rows, expectedRows);
    ASSERT_EQ(rows.size(), values.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        const ScoreParse parse = parseScore("channel A" + std::to_string(k) + "\n  " + rows[k] + "\n", "pasted.txt");
        ASSERT_TRUE(parse.score.has_value()) << rows[k];
        const std::vector<ScoreKey>& keys = parse.score->channelsA[k].keys;
        ASSERT_EQ(keys.size(), 1u) << rows[k];
        const int32_t kind = k == 0 ? Linear : Step;
        const ScoreKey expected{{time, values[k], kind}, {{}, " " + captionsA[k]}};
        EXPECT_TRUE(keys[0] == expected) << rows[k];
    }
}

TEST(ChannelCaptions, NameTheCompiledScoresChannels) {
    const Score& score = compiledScore();
    EXPECT_EQ(channelCaption(score, ScoreList::A, 0), "A0 travel");
    EXPECT_EQ(channelCaption(score, ScoreList::A, 2), "A2 line width");
    EXPECT_EQ(channelCaption(score, ScoreList::A, 6), "A6 fade");
    EXPECT_EQ(channelCaption(score, ScoreList::A, 11), "A11 accent");
    EXPECT_EQ(channelCaption(score, ScoreList::B, 0), "B0 orbit");
    EXPECT_EQ(channelCaption(score, ScoreList::B, 11), "B11 night lights");
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (int32_t k = 0; k < scoreChannelCount; ++k) {
            const std::string& name = score.list(list)[static_cast<size_t>(k)].name;
            EXPECT_FALSE(name.empty()) << channelId(list, k);
            EXPECT_EQ(channelCaption(score, list, k), channelId(list, k) + " " + name);
        }
    }
}

}  // namespace
