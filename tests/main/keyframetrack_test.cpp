#include "main/keyframetrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Every allocation of the test program is counted, so that a test can show that sampling
// allocates nothing. All unaligned forms are replaced, so that whatever the library uses
// (stable_sort's buffer comes from the nothrow form) is counted and released alike.
namespace {
long allocationCount = 0;

void* countedAllocation(std::size_t size) noexcept {
    ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// GCC cannot tell that these replace the global functions and warns that free receives
// what operator new returned; here every one of them comes from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = countedAllocation(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The ease of a Cosine segment at fraction c, as the track is meant to compute it.
float ease(double c) {
    return static_cast<float>((1.0 - std::cos(c * 3.14159265)) * 0.5);
}

// One step of a scenario: sample at `t` and expect `value` (and, when `cursor` is not
// negative, that cursor afterwards), or rewind the track.
struct Action {
    bool rewind;
    float t;
    float value;
    int64_t cursor;
};

Action at(float t, float value, int64_t cursor = -1) { return {false, t, value, cursor}; }
Action rewound() { return {true, 0.0f, 0.0f, 0}; }

struct TrackCase {
    std::string name;
    std::vector<Keyframe> keys;
    std::vector<Action> actions;  // applied in order to one track object
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

// The ramp with a jump at 6 used by several scenarios.
const std::vector<Keyframe> jumpKeys = {{0, 0, Linear}, {6, 0.6f, Step}, {6, 0.9f, Linear}, {9, 1.2f, Linear}};

const std::vector<TrackCase> trackCases = {
    {"SingleLinearKeyIsConstant", {{3, 7, Linear}}, {at(-10, 7), at(3, 7, 1), at(100, 7, 1)}},
    {"SingleCosineKeyIsConstant", {{3, 7, Cosine}}, {at(-10, 7), at(100, 7)}},
    {"SingleStepKeyIsConstant", {{3, 7, Step}}, {at(-10, 7), at(3, 7), at(100, 7)}},
    {"LinearInterpolates", {{0, 0, Linear}, {10, 1, Linear}}, {at(5, 0.5f, 0)}},
    {"LinearExtrapolatesAfterTheLastKey", {{0, 0, Linear}, {10, 1, Linear}}, {at(5, 0.5f, 0), at(20, 2.0f, 2)}},
    {"LinearExtrapolatesBeforeTheFirstKey", {{0, 0, Linear}, {10, 1, Linear}}, {at(-5, -0.5f, 0)}},
    {"FirstSegmentAppliesBeforeItsStart", {{25, 0, Linear}, {28, 28, Linear}}, {at(0, -233.33334f, 0)}},
    {"CosineEases",
     {{0, 0, Cosine}, {10, 1, Step}},
     {at(2.5f, ease(0.25), 0), at(5, 0.5f, 0), at(7.5f, ease(0.75), 0), at(12, 1, 2)}},
    {"CosineEaseIsMirroredBeforeTheFirstKey", {{0, 0, Cosine}, {10, 1, Step}}, {at(-2.5f, ease(0.25), 0)}},
    {"CosineEaseBetweenOtherValues", {{44, 0.5f, Cosine}, {55, 15, Step}}, {at(49.5f, 7.75f), at(55, 15)}},
    {"StepHoldsUntilTheNextKey", {{0, 3, Step}, {10, 4, Step}}, {at(-1, 3), at(9.999f, 3), at(10, 4), at(50, 4)}},
    {"StepBeforeTheFirstKeyGivesTheFirstValue", {{5, 3, Step}, {10, 4, Step}}, {at(0, 3, 0)}},
    {"ExtrapolationFollowsTheLastKeysKind",
     {{0, 0, Step}, {10, 1, Linear}},
     {at(5, 0, 0), at(20, 2)}},
    {"CosineLastKeyHolds", {{0, 0, Linear}, {10, 1, Cosine}}, {at(20, 1, 2)}},
    {"StepLastKeyHolds", {{0, 0, Linear}, {10, 1, Step}}, {at(20, 1, 2)}},
    {"JumpPair", jumpKeys, {at(5.999f, 0.5999f, 0), at(6, 0.9f, 2), at(7.5f, 1.05f, 2)}},
    {"JumpPairReachedInOneSample", jumpKeys, {at(6, 0.9f, 2)}},
    {"KeysGivenOutOfOrderAreSorted",
     {{9, 1.2f, Linear}, {6, 0.6f, Step}, {0, 0, Linear}, {6, 0.9f, Linear}},
     {at(5.999f, 0.5999f), at(6, 0.9f), at(7.5f, 1.05f)}},
    // The same keys with the pair written the other way round: their order decides.
    {"EqualTimesKeepTheirGivenOrder",
     {{6, 0.9f, Step}, {0, 0, Linear}, {6, 0.6f, Linear}, {9, 1.2f, Linear}},
     {at(5.999f, 0.89985f), at(6, 0.6f), at(7.5f, 0.9f)}},
    {"NoGoingBackWithoutRewind",
     jumpKeys,
     // At 2 the segment 6..9 still applies, extended backwards: 0.9 + (2 - 6) * 0.1.
     {at(8, 1.1f, 2), at(2, 0.5f, 2)}},
    {"RewindStartsAgain", jumpKeys, {at(8, 1.1f, 2), rewound(), at(2, 0.2f, 0), at(6, 0.9f, 2)}},
    {"RewindAfterTheEnd", jumpKeys, {at(20, 2.3f, 4), rewound(), at(0, 0, 0)}},
    {"NoKeysGivesZero", {}, {at(-1, 0, 0), at(0, 0, 0), at(5, 0, 0)}},
    // A pair sharing a time at the start leaves a segment without length before it.
    {"BeforeALeadingPairGivesTheFirstKey",
     {{5, 1, Linear}, {5, 2, Linear}, {8, 3, Linear}},
     {at(3, 1, 0), at(5, 2, 1), at(6.5f, 2.5f, 1)}},
    {"BeforeALeadingCosinePairGivesTheFirstKey", {{5, 1, Cosine}, {5, 2, Step}}, {at(3, 1, 0), at(5, 2, 2)}},
    {"LinearLastPairHoldsTheLastValue",
     {{0, 0, Linear}, {10, 1, Linear}, {10, 3, Linear}},
     {at(9, 0.9f), at(10, 3, 3), at(12, 3, 3)}},
    {"UnknownCodeActsAsStep", {{0, 1, 7}, {10, 2, -1}}, {at(5, 1, 0), at(20, 2, 2)}},
};

class TrackScenario : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackScenario, SamplesInOrder) {
    KeyframeTrack track(GetParam().keys);
    for (size_t k = 0; k < GetParam().actions.size(); ++k) {
        const Action& a = GetParam().actions[k];
        if (a.rewind) {
            track.rewind();
            EXPECT_EQ(track.cursor, 0u);
            continue;
        }
        const float v = track.sample(a.t);
        EXPECT_NEAR(v, a.value, 1e-6f * std::max(1.0f, std::fabs(a.value))) << "step " << k << ", t = " << a.t;
        if (a.cursor >= 0) {
            EXPECT_EQ(track.cursor, static_cast<uint64_t>(a.cursor)) << "step " << k << ", t = " << a.t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackScenario, ::testing::ValuesIn(trackCases),
                         [](const ::testing::TestParamInfo<TrackCase>& info) { return info.param.name; });

// Values whose bits matter: a key's own value comes back unchanged at its time, and the
// cosine ease is rounded from double only once.
TEST(KeyframeTrack, ExactValuesAtKeysAndInTheEase) {
    KeyframeTrack track({{0, 0.3f, Linear}, {1, 0.7f, Cosine}, {3, 0.6667f, Step}});
    EXPECT_EQ(track.sample(0), 0.3f);
    EXPECT_EQ(track.sample(1), 0.7f);
    const float d = ease(0.5);
    EXPECT_EQ(track.sample(2), (1.0f - d) * 0.7f + d * 0.6667f);
    EXPECT_EQ(track.sample(3), 0.6667f);
}

TEST(KeyframeTrack, ConstructionSortsStablyByTime) {
    // Enough keys that an unstable sort would reorder equal times; each value records the
    // position the key was given in.
    std::vector<Keyframe> keys;
    for (int k = 0; k < 60; ++k) {
        keys.push_back({static_cast<float>((k * 7) % 5), static_cast<float>(k), Step});
    }
    KeyframeTrack track(keys);
    ASSERT_EQ(track.keys.size(), keys.size());
    EXPECT_EQ(track.cursor, 0u);
    for (size_t k = 1; k < track.keys.size(); ++k) {
        const Keyframe& a = track.keys[k - 1];
        const Keyframe& b = track.keys[k];
        ASSERT_LE(a.time, b.time) << k;
        if (a.time == b.time) {
            EXPECT_LT(a.value, b.value) << "equal times reordered at " << k;
        }
    }
}

TEST(KeyframeTrack, RewindSortsKeysAddedLater) {
    KeyframeTrack track({{0, 0, Linear}, {10, 1, Linear}});
    EXPECT_FLOAT_EQ(track.sample(5), 0.5f);
    track.keys.push_back({5, 4, Step});
    track.keys.push_back({5, 3, Linear});
    track.rewind();
    ASSERT_EQ(track.keys.size(), 4u);
    EXPECT_EQ(track.keys[1].value, 4.0f);
    EXPECT_EQ(track.keys[2].value, 3.0f);
    EXPECT_FLOAT_EQ(track.sample(2.5f), 2.0f);
    EXPECT_FLOAT_EQ(track.sample(7.5f), 2.0f);
}

TEST(KeyframeTrack, MovingTransfersKeysAndCursor) {
    KeyframeTrack source({{0, 0, Linear}, {6, 0.6f, Step}, {6, 0.9f, Linear}, {9, 1.2f, Linear}});
    EXPECT_FLOAT_EQ(source.sample(7.5f), 1.05f);
    KeyframeTrack moved(std::move(source));
    EXPECT_EQ(moved.cursor, 2u);
    EXPECT_EQ(moved.keys.size(), 4u);
    EXPECT_FLOAT_EQ(moved.sample(8), 1.1f);

    // The production replaces a default track by move assignment.
    KeyframeTrack target({{0, 0.5f, Step}});
    EXPECT_EQ(target.sample(1), 0.5f);
    target = std::move(moved);
    EXPECT_EQ(target.cursor, 2u);
    EXPECT_FLOAT_EQ(target.sample(9), 1.2f);

    static_assert(!std::is_copy_constructible_v<KeyframeTrack>);
    static_assert(std::is_nothrow_move_constructible_v<KeyframeTrack>);
}

TEST(KeyframeTrack, SamplingAllocatesNothing) {
    KeyframeTrack track({{0, 0, Linear}, {6, 0.6f, Step}, {6, 0.9f, Cosine}, {9, 1.2f, Linear}});
    float sum = 0.0f;
    // A pass over every segment, the extrapolation, a backward sample and a fresh start;
    // the rewind in between may allocate (it sorts) and is not counted.
    long before = allocationCount;
    for (int frame = -60; frame < 1200; ++frame) {
        sum += track.sample(static_cast<float>(frame) / 60.0f);
    }
    sum += track.sample(1.0f);
    EXPECT_EQ(allocationCount, before);
    track.rewind();
    before = allocationCount;
    sum += track.sample(1.0f);
    EXPECT_EQ(allocationCount, before);
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
