#include "editor/keyrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/channellabels.h"
#include "main/score.h"

namespace {

struct NumberCase {
    float value;
    std::string text;
};

class ScoreNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ScoreNumbers, AreWrittenAsTheTablesWriteThem) { EXPECT_EQ(scoreNumber(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, ScoreNumbers,
                         ::testing::Values(NumberCase{0.0f, "0"}, NumberCase{-0.0f, "0"}, NumberCase{12.0f, "12"},
                                           NumberCase{-2.0f, "-2"}, NumberCase{0.42f, "0.42f"},
                                           NumberCase{2.1f, "2.1f"}, NumberCase{41.5f, "41.5f"},
                                           NumberCase{-0.2f, "-0.2f"}, NumberCase{0.6667f, "0.6667f"},
                                           NumberCase{1.0f / 3.0f, "0.33333334f"}));

TEST(ScoreNumbers, ReadBackToTheSameFloat) {
    for (float v : {0.465f, 1.0f / 3.0f, 0.1f, 12.5f, 1e-5f, 0.999f}) {
        std::string text = scoreNumber(v);
        if (text.back() == 'f') text.pop_back();
        EXPECT_EQ(std::stof(text), v) << text;
    }
}

struct KindCase {
    std::vector<Keyframe> keys;
    float time;
    int32_t kind;
};

class InterpolationBefore : public ::testing::TestWithParam<KindCase> {};

TEST_P(InterpolationBefore, IsThatOfTheLastKeyAtOrBeforeTheTime) {
    const KeyframeTrack track(GetParam().keys);
    EXPECT_EQ(interpolationBefore(track, GetParam().time), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterpolationBefore,
                         ::testing::Values(KindCase{{{0, 0, Linear}, {6, 1, Step}, {9, 0, Cosine}}, 3.0f, Linear},
                                           KindCase{{{0, 0, Linear}, {6, 1, Step}, {9, 0, Cosine}}, 6.0f, Step},
                                           KindCase{{{0, 0, Linear}, {6, 1, Step}, {9, 0, Cosine}}, 7.5f, Step},
                                           KindCase{{{0, 0, Linear}, {6, 1, Step}, {9, 0, Cosine}}, 50.0f, Cosine},
                                           // Before the first key: the first key's.
                                           KindCase{{{25, 0, Linear}, {28, 1, Step}}, 12.0f, Linear},
                                           // A jump: the second key of the pair governs what follows.
                                           KindCase{{{6, 0.6f, Step}, {6, 0.9f, Linear}}, 6.0f, Linear},
                                           // Unknown codes behave as Step and are written as Step.
                                           KindCase{{{0, 0, 7}}, 1.0f, Step}, KindCase{{}, 1.0f, Step}));

TEST(KeyRows, WriteEveryChannelAsAKeyOfItsTrack) {
    const std::vector<KeyframeTrack> tracks = buildTracksA();
    const std::vector<float> values = {0.42f, 0.0f, 0.05f, 5.0f, -0.2f, 1.0f, 0.5f, 0.0f, 0.48f, 0.55f, 1.0f, 0.0f};
    const std::vector<std::string> rows = keyRows(12.5f, values, tracks);
    ASSERT_EQ(rows.size(), 12u);
    // A0 runs Linear from 12 on, A8 too; the rest of these step.
    EXPECT_EQ(rows[0], "/* A0  */ {12.5f, 0.42f, S},");  // A0's key at 12 is a Step
    EXPECT_EQ(rows[3], "/* A3  */ {12.5f, 5, S},");
    EXPECT_EQ(rows[4], "/* A4  */ {12.5f, -0.2f, S},");
    EXPECT_EQ(rows[8], "/* A8  */ {12.5f, 0.48f, L},");
    EXPECT_EQ(rows[10], "/* A10 */ {12.5f, 1, S},");
    EXPECT_EQ(rows[11], "/* A11 */ {12.5f, 0, S},");
}

TEST(KeyRows, FollowTheCurveKindAroundTheTime) {
    const std::vector<KeyframeTrack> tracks = buildTracksA();
    const std::vector<float> values(12, 0.5f);
    // A6 eases (Cosine) from 25 to 27 and runs Linear from 55 to 77.
    EXPECT_EQ(keyRows(26.0f, values, tracks)[6], "/* A6  */ {26, 0.5f, C},");
    EXPECT_EQ(keyRows(60.0f, values, tracks)[6], "/* A6  */ {60, 0.5f, L},");
    EXPECT_EQ(keyRows(30.0f, values, tracks)[6], "/* A6  */ {30, 0.5f, S},");
    // Before the show: A6's first key at -1 is Linear.
    EXPECT_EQ(keyRows(-2.0f, values, tracks)[6], "/* A6  */ {-2, 0.5f, L},");
}

TEST(KeyRows, AChannelWithoutATrackSteps) {
    const std::vector<std::string> rows = keyRows(3.0f, {0.25f, 0.75f}, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "/* A1  */ {3, 0.75f, S},");
}

TEST(ChannelCaptions, NameEachLayerAChannel) {
    EXPECT_EQ(channelCaption(0), "A0 travel");
    EXPECT_EQ(channelCaption(6), "A6 fade");
    EXPECT_EQ(channelCaption(7), "A7 finale");
    EXPECT_EQ(channelCaption(11), "A11 accent");
    EXPECT_EQ(channelCaption(12), "A12");
    for (int k = 0; k < scoreChannelCount; ++k) EXPECT_GT(channelCaption(k).size(), 4u) << k;
}

}  // namespace
