#include "main/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// The curves the score is meant to produce, written piece by piece from the description
// of each channel (not from its keys), in double precision with a true pi.
double line(double e, double t0, double t1, double v0, double v1) {
    return v0 + (v1 - v0) * (e - t0) / (t1 - t0);
}
double ease(double e, double t0, double t1, double v0, double v1) {
    const double d = (1.0 - std::cos(std::numbers::pi * (e - t0) / (t1 - t0))) * 0.5;
    return v0 + (v1 - v0) * d;
}

// A step curve: `first` before the first change, then each change's value from its time on.
struct Change {
    double time;
    double value;
};
std::function<double(double)> steps(double first, std::vector<Change> changes) {
    return [=](double e) {
        double v = first;
        for (const Change& c : changes) {
            if (e >= c.time) {
                v = c.value;
            }
        }
        return v;
    };
}
std::function<double(double)> constant(double v) { return steps(v, {}); }

struct ChannelCase {
    std::string name;
    int channel;
    std::function<double(double)> curve;
    std::vector<double> breakpoints;  // where the curve jumps or changes its formula
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ChannelCase> channelsA = {
    {"A0", 0,
     [](double e) {
         if (e < 6) return 0.1 * e;  // also before 0: the first segment extended backwards
         if (e < 9) return line(e, 6, 9, 0.9, 1.2);
         if (e < 12) return line(e, 9, 12, 0.9, 2.1);
         if (e < 15) return 2.1;
         if (e < 21) return line(e, 15, 21, 1.5, 2.1);
         if (e < 24) return line(e, 21, 24, 0.4, 0.7);
         if (e < 47) return line(e, 24, 47, 2.4, 4.7);
         return 4.7 + 0.1 * (e - 47);
     },
     {0, 3, 6, 9, 12, 15, 18, 21, 24, 47}},
    {"A1", 1, constant(0), {0}},
    {"A2", 2, steps(0.5, {{6, 0.05}, {9, 0.5}, {12, 0.05}, {24, 0.01}, {47, 0.05}}), {0, 6, 9, 12, 21, 24, 47}},
    {"A3", 3, steps(5, {{3, 0.8}, {12, 0.1}, {15, 0.5}, {18, 0.1}, {21, 0.6}, {24, 0.03}, {47, 0.1}}),
     {0, 3, 6, 9, 12, 15, 18, 21, 24, 47}},
    {"A4", 4, steps(-2, {{3, 0}, {12, 1}, {15, -0.2}, {18, 0.6}, {21, 0}, {47, 0.39}}),
     {0, 3, 6, 9, 12, 15, 18, 21, 24, 47}},
    {"A5", 5, steps(1, {{6, 0.75}, {9, 0.5}, {12, 0}, {15, 0.5}, {18, 0.4}, {21, 0}, {24, 0.75}, {47, 0}}),
     {0, 3, 6, 9, 12, 15, 18, 21, 24, 47}},
    {"A6", 6,
     [](double e) {
         if (e < 0) return e + 1;
         if (e < 25) return 1.0;
         if (e < 27) return ease(e, 25, 27, 1, 0);
         if (e < 55) return 0.0;
         if (e < 58) return line(e, 55, 58, 0, 1);
         if (e < 70) return 1.0;
         if (e < 77) return line(e, 70, 77, 1, 0);
         return 0.0;
     },
     {-1, 0, 25, 26, 27, 55, 58, 70, 77}},
    {"A7", 7, steps(0, {{58, 1}}), {0, 58}},
    {"A8", 8,
     [](double e) {
         if (e < 12) return 0.5;
         if (e < 15) return line(e, 12, 15, 0.48, 0.6);
         if (e < 18) return 0.5;
         if (e < 21) return line(e, 18, 21, 0.5, 0.3);
         if (e < 24) return 0.0;
         if (e < 47) return 0.2;
         return 0.0;
     },
     {0, 12, 15, 18, 21, 24, 47}},
    {"A9", 9, steps(0.5, {{21, 0.55}, {24, 0.7}, {47, 0.5}}), {0, 21, 24, 47}},
    {"A10", 10, steps(0, {{6, 1}, {9, 0}}), {0, 6, 9}},
    {"A11", 11, steps(0, {{21, 1}, {24, 0}}), {0, 21, 24}},
};

const std::vector<ChannelCase> channelsB = {
    {"B0", 0,
     [](double e) {
         if (e < 28) return 28.0 / 3.0 * (e - 25);  // before 25 as well
         if (e < 31) return line(e, 28, 31, 28, 40.3);
         return line(e, 31, 34, 40.3, 68);  // and on past 34
     },
     {25, 28, 31, 34}},
    {"B1", 1, constant(0), {25}},
    {"B2", 2, steps(0.75, {{41, 1}}), {25, 41}},
    {"B3", 3,
     [](double e) {
         if (e < 31) return 1.0;
         if (e < 37) return ease(e, 31, 37, 1, 0.6667);
         if (e < 41) return 0.6667;
         if (e < 41.5) return line(e, 41, 41.5, 0.6667, 1);
         return 1.0;
     },
     {25, 31, 34, 37, 41, 41.25, 41.5}},
    {"B4", 4, constant(0.5), {25}},
    {"B5", 5, constant(0.5), {25}},
    {"B6", 6, constant(0.8), {25}},
    {"B7", 7, constant(0.5), {25}},
    {"B8", 8,
     [](double e) {
         if (e < 37) return 0.5;
         if (e < 38) return line(e, 37, 38, 0.5, 0);
         if (e < 44) return 0.0;
         if (e < 49) return line(e, 44, 49, 0, 0.5);
         return 0.5;
     },
     {25, 37, 37.5, 38, 44, 49}},
    {"B9", 9,
     [](double e) {
         if (e < 44) return 0.5;
         if (e < 55) return ease(e, 44, 55, 0.5, 15);
         return 15.0;
     },
     {25, 44, 49.5, 55}},
    {"B10", 10,
     [](double e) {
         if (e < 25) return 0.0;
         if (e < 56) return 1.0;
         if (e < 60) return ease(e, 56, 60, 1, 0);
         return 0.0;
     },
     {0, 25, 56, 58, 60}},
    {"B11", 11, constant(0.5), {}},
};

// Every channel is looked at here, besides its own breakpoints.
const std::vector<double> commonTimes = {-3, 0, 25, 34, 47, 80};

// The times of one pass: the common ones, each breakpoint, and just before and after it.
std::vector<float> passTimes(const ChannelCase& c) {
    std::set<float> times(commonTimes.begin(), commonTimes.end());
    for (double b : c.breakpoints) {
        for (double offset : {-0.001, 0.0, 0.001}) {
            times.insert(static_cast<float>(b + offset));
        }
    }
    return {times.begin(), times.end()};
}

// Single-precision sampling against a double reference.
float tolerance(double expected) { return 2e-6f * std::max(1.0f, static_cast<float>(std::fabs(expected))); }

void checkPass(const ChannelCase& c, std::vector<KeyframeTrack> tracks) {
    ASSERT_EQ(tracks.size(), 12u);
    KeyframeTrack& track = tracks[c.channel];
    // One track object, sampled in increasing time as the frames do.
    for (float t : passTimes(c)) {
        EXPECT_NEAR(track.sample(t), c.curve(t), tolerance(c.curve(t))) << c.name << " at " << t;
    }
}

class ScoreA : public ::testing::TestWithParam<ChannelCase> {};
class ScoreB : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ScoreA, FollowsItsCurve) { checkPass(GetParam(), buildTracksA()); }
TEST_P(ScoreB, FollowsItsCurve) { checkPass(GetParam(), buildTracksB()); }

auto channelName = [](const ::testing::TestParamInfo<ChannelCase>& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Channels, ScoreA, ::testing::ValuesIn(channelsA), channelName);
INSTANTIATE_TEST_SUITE_P(Channels, ScoreB, ::testing::ValuesIn(channelsB), channelName);

// A whole show at 60 frames per second, every channel of both lists sampled each frame,
// then again after a restart: the tracks must give the same curves the second time.
TEST(Score, WholeShowFrameByFrameAndAfterRestart) {
    std::vector<KeyframeTrack> tracksA = buildTracksA();
    std::vector<KeyframeTrack> tracksB = buildTracksB();
    for (int pass = 0; pass < 2; ++pass) {
        for (int frame = 0; frame <= 83 * 60; ++frame) {
            const float e = -3.0f + static_cast<float>(frame) / 60.0f;
            for (const ChannelCase& c : channelsA) {
                const double expected = c.curve(e);
                ASSERT_NEAR(tracksA[c.channel].sample(e), expected, tolerance(expected))
                    << c.name << " at " << e << " in pass " << pass;
            }
            for (const ChannelCase& c : channelsB) {
                const double expected = c.curve(e);
                ASSERT_NEAR(tracksB[c.channel].sample(e), expected, tolerance(expected))
                    << c.name << " at " << e << " in pass " << pass;
            }
        }
        // Restart, in the order the production uses.
        for (KeyframeTrack& t : tracksA) {
            t.rewind();
        }
        for (KeyframeTrack& t : tracksB) {
            t.rewind();
        }
    }
}

// The figures quoted for the score, as plain numbers.
struct Spot {
    char list;
    int channel;
    float e;
    float value;
};

TEST(Score, QuotedValues) {
    const std::vector<Spot> spots = {
        {'A', 0, -3, -0.3f},   {'A', 0, 5.999f, 0.5999f}, {'A', 0, 6, 0.9f},   {'A', 0, 12, 2.1f},
        {'A', 0, 14.9f, 2.1f}, {'A', 0, 47, 4.7f},        {'A', 6, -3, -2},    {'A', 6, -1, 0},
        {'A', 6, 0, 1},        {'B', 0, 0, -233.3333f},   {'B', 0, 25, 0},     {'B', 0, 34, 68},
        {'B', 0, 80, 492.7333f},
    };
    std::vector<KeyframeTrack> tracksA = buildTracksA();
    std::vector<KeyframeTrack> tracksB = buildTracksB();
    for (const Spot& s : spots) {
        KeyframeTrack& track = (s.list == 'A' ? tracksA : tracksB)[s.channel];
        EXPECT_NEAR(track.sample(s.e), s.value, tolerance(s.value)) << s.list << s.channel << " at " << s.e;
    }
    // B0 before its first key, from a fresh track: the first segment extended backwards.
    EXPECT_NEAR(buildTracksB()[0].sample(-3), -261.3333f, tolerance(261.3333));
}

TEST(Score, DefaultTrackIsOneStepKeyAtHalf) {
    KeyframeTrack track = defaultTrack();
    ASSERT_EQ(track.keys.size(), 1u);
    EXPECT_EQ(track.keys[0].time, 0.0f);
    EXPECT_EQ(track.keys[0].value, 0.5f);
    EXPECT_EQ(track.keys[0].interpolation, Step);
    EXPECT_EQ(track.cursor, 0u);
    for (float t : {-3.0f, 0.0f, 40.0f, 80.0f}) {
        EXPECT_EQ(track.sample(t), 0.5f);
    }
}

TEST(Score, InstallReplacesOnlyChannelsWithATable) {
    // Lists as the production builds them: twelve default tracks each, here with a marker
    // key appended so that a replaced entry can be told from a kept one.
    std::vector<KeyframeTrack> tracksA;
    std::vector<KeyframeTrack> tracksB;
    for (int k = 0; k < scoreChannelCount; ++k) {
        tracksA.push_back(KeyframeTrack({{0, 0.5f, Step}, {100, -1, Step}}));
        tracksB.push_back(KeyframeTrack({{0, 0.5f, Step}, {100, -1, Step}}));
    }
    installScore(tracksA, tracksB);
    ASSERT_EQ(tracksA.size(), 12u);
    ASSERT_EQ(tracksB.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_NE(tracksA[k].keys.back().value, -1.0f) << "A" << k << " kept its old track";
    }
    for (int k = 0; k < 11; ++k) {
        EXPECT_NE(tracksB[k].keys.back().value, -1.0f) << "B" << k << " kept its old track";
    }
    EXPECT_EQ(tracksB[11].keys.size(), 2u) << "B11 has no table";
    EXPECT_EQ(tracksA[0].keys.size(), 15u);
    EXPECT_EQ(tracksB[0].keys.size(), 4u);

    // Shorter lists are filled as far as they go and never grow.
    std::vector<KeyframeTrack> shortA;
    shortA.push_back(defaultTrack());
    std::vector<KeyframeTrack> noB;
    installScore(shortA, noB);
    ASSERT_EQ(shortA.size(), 1u);
    EXPECT_EQ(shortA[0].keys.size(), 15u);
    EXPECT_TRUE(noB.empty());
}

TEST(Score, BuiltTracksAreSortedAndAtTheirStart) {
    for (const std::vector<KeyframeTrack>& list : {buildTracksA(), buildTracksB()}) {
        ASSERT_EQ(list.size(), 12u);
        for (const KeyframeTrack& track : list) {
            EXPECT_EQ(track.cursor, 0u);
            ASSERT_FALSE(track.keys.empty());
            EXPECT_TRUE(std::is_sorted(track.keys.begin(), track.keys.end(),
                                       [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }));
        }
    }
}

struct Alpha2Case {
    float e;
    float value;
};

TEST(Score, Alpha2Schedule) {
    const std::vector<Alpha2Case> cases = {
        {-3, -0.3f}, {0, 0},  {5, 0.5f}, {10, 1}, {15, 1},  {20, 1},   {24, 0.5f}, {28, 0},  {28.5f, 0},
        {29, 0},     {29.5f, 1}, {35, 1},   {35.5f, 0}, {37, 0}, {37.5f, 1}, {52.9f, 1}, {53, 0}, {80, 0},
    };
    for (const Alpha2Case& c : cases) {
        EXPECT_NEAR(alpha2(c.e), c.value, 1e-6f) << "at " << c.e;
    }
    // On the fade from 20 to 28 the value is (28 - e) / 8.
    EXPECT_NEAR(alpha2(22.0f), 0.75f, 1e-6f);
    EXPECT_NEAR(alpha2(27.0f), 0.125f, 1e-6f);
}

}  // namespace
