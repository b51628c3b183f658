#include "editor/seeking/snapshotschedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const timegrid::StepGrid grid(30.0);
// The default tempo (120 beats a minute): a beat is 15 steps, beat b of the schedule starts
// at show time -3 + b / 2.
const timegrid::MusicGrid beats{Score{}};
constexpr int64_t stepsPerBeat = 15;

TEST(SnapshotSchedule, CoversEveryBeatOfTheShow) {
    const SnapshotSchedule schedule(grid, beats);
    // Beat 0 starts at -3, beat 166 at 80, the show's last time.
    EXPECT_EQ(schedule.beatCount(), 167);
    EXPECT_EQ(schedule.count(), 0);
    EXPECT_FALSE(schedule.plan(40.0).has_value());
}

TEST(SnapshotSchedule, WantsACopyAtTheFirstStepOfEachBeatNotYetCopied) {
    SnapshotSchedule schedule(grid, beats);
    EXPECT_EQ(schedule.wanted(0), 0);
    EXPECT_EQ(schedule.wanted(90), 6);
    EXPECT_EQ(schedule.wanted(2490), 166);
    EXPECT_FALSE(schedule.wanted(1).has_value());
    EXPECT_FALSE(schedule.wanted(14).has_value());
    EXPECT_FALSE(schedule.wanted(2505).has_value());  // past the show
    schedule.markTaken(6);
    EXPECT_FALSE(schedule.wanted(90).has_value());
    EXPECT_TRUE(schedule.has(6));
    EXPECT_FALSE(schedule.has(7));
    schedule.markTaken(-1);
    schedule.markTaken(167);
    EXPECT_EQ(schedule.count(), 1);
}

struct PlanCase {
    double target;
    int beat;
    int64_t fromStep;
    int64_t toStep;
};

void PrintTo(const PlanCase& c, std::ostream* out) { *out << "to " << c.target; }

class SeekPlans : public ::testing::TestWithParam<PlanCase> {};

// Copies at beats 0, 6, 7, 12 and 54 (show times -3, 0, 0.5, 3 and 24).
TEST_P(SeekPlans, StartFromTheLatestCopyAtOrBeforeTheTarget) {
    SnapshotSchedule schedule(grid, beats);
    for (int beat : {0, 6, 7, 12, 54}) schedule.markTaken(beat);
    const auto plan = schedule.plan(GetParam().target);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->beat, GetParam().beat);
    EXPECT_EQ(plan->fromStep, GetParam().fromStep);
    EXPECT_EQ(plan->toStep, GetParam().toStep);
    EXPECT_EQ(plan->steps(), GetParam().toStep - GetParam().fromStep);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeekPlans,
                         ::testing::Values(PlanCase{-3.0, 0, 0, 0}, PlanCase{-1.0, 0, 0, 60}, PlanCase{0.0, 6, 90, 90},
                                           PlanCase{0.49, 6, 90, 104}, PlanCase{0.5, 7, 105, 105},
                                           PlanCase{2.99, 7, 105, 179}, PlanCase{3.0, 12, 180, 180},
                                           PlanCase{3.02, 12, 180, 180},  // between steps: the step before
                                           // Beyond the copies: from the last one before the target.
                                           PlanCase{20.0, 12, 180, 690}, PlanCase{24.0, 54, 810, 810},
                                           PlanCase{80.0, 54, 810, 2490}, PlanCase{95.0, 54, 810, 2490},
                                           PlanCase{-7.0, 0, 0, 0}));

TEST(SnapshotSchedule, ClearingForgetsTheRootToo) {
    SnapshotSchedule schedule(grid, beats);
    schedule.markTaken(0);
    schedule.markTaken(30);
    schedule.clear();
    EXPECT_EQ(schedule.count(), 0);
    EXPECT_FALSE(schedule.plan(12.0).has_value());
    EXPECT_EQ(schedule.wanted(0), 0);
}

TEST(SnapshotSchedule, ATargetAlreadyReachedNeedsLessThanABeatOfSteps) {
    SnapshotSchedule schedule(grid, beats);
    for (int beat = 0; beat < schedule.beatCount(); ++beat) schedule.markTaken(beat);
    for (double t = -3.0; t <= 80.0; t += 0.37) {
        const auto plan = schedule.plan(t);
        ASSERT_TRUE(plan.has_value());
        EXPECT_LT(plan->steps(), stepsPerBeat) << t;
        EXPECT_LE(grid.timeOf(plan->toStep), t + 1e-9);
        EXPECT_GT(grid.timeOf(plan->toStep + 1), t);
    }
}

struct ForgetCase {
    double time;
    // The first beat whose copy is forgotten; every earlier one stays.
    int firstForgotten;
};

void PrintTo(const ForgetCase& c, std::ostream* out) { *out << "from " << c.time; }

class ForgettingFrom : public ::testing::TestWithParam<ForgetCase> {};

// With a copy at every beat, forgetting from a time drops the beat that holds it (beat b
// holds show times -3 + b / 2 up to the next beat's) and every later one.
TEST_P(ForgettingFrom, DropsTheBeatHoldingTheTimeAndAllLaterOnes) {
    SnapshotSchedule schedule(grid, beats);
    for (int beat = 0; beat < schedule.beatCount(); ++beat) schedule.markTaken(beat);
    const int first = GetParam().firstForgotten;
    EXPECT_EQ(schedule.forgetFrom(GetParam().time), first == 0);
    EXPECT_EQ(schedule.count(), first);
    for (int beat = 0; beat < schedule.beatCount(); ++beat) EXPECT_EQ(schedule.has(beat), beat < first) << beat;
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgettingFrom,
                         ::testing::Values(ForgetCase{0.0, 6}, ForgetCase{0.02, 6}, ForgetCase{0.49, 6},
                                           ForgetCase{0.5, 7}, ForgetCase{24.0, 54}, ForgetCase{-2.5, 1},
                                           ForgetCase{-2.51, 0},
                                           // The show's start and anything before it take the root.
                                           ForgetCase{-3.0, 0}, ForgetCase{-7.0, 0},
                                           ForgetCase{-std::numeric_limits<double>::infinity(), 0},
                                           // The last beat holds the show's end and what lies past it.
                                           ForgetCase{79.99, 165}, ForgetCase{80.0, 166}, ForgetCase{95.0, 166},
                                           ForgetCase{std::numeric_limits<double>::infinity(), 166}));

TEST(SnapshotSchedule, ForgottenBeatsAreWantedAgainAndSeeksFallBackToEarlierCopies) {
    SnapshotSchedule schedule(grid, beats);
    for (int beat : {0, 6, 12, 54}) schedule.markTaken(beat);
    // From 3.2 (beat 12): the copies at 0 and 6 stay, the root too.
    EXPECT_FALSE(schedule.forgetFrom(3.2));
    EXPECT_TRUE(schedule.has(0));
    EXPECT_TRUE(schedule.has(6));
    EXPECT_FALSE(schedule.has(12));
    EXPECT_FALSE(schedule.has(54));
    EXPECT_EQ(schedule.wanted(180), 12);
    EXPECT_EQ(schedule.wanted(810), 54);
    const auto plan = schedule.plan(24.0);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->beat, 6);
    EXPECT_EQ(plan->fromStep, 90);
    // Forgetting from a time after every remaining copy forgets nothing more.
    EXPECT_FALSE(schedule.forgetFrom(40.0));
    EXPECT_EQ(schedule.count(), 2);
    // And from before the show, everything: a seek then has nowhere to start.
    EXPECT_TRUE(schedule.forgetFrom(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(schedule.count(), 0);
    EXPECT_FALSE(schedule.plan(0.0).has_value());
    EXPECT_EQ(schedule.wanted(0), 0);
}

TEST(SnapshotSchedule, PlacesACopyAtTheStepAtOrBeforeEveryBeatOfAnyTempoMap) {
    // 128 beats a minute in 4/4 from show time 0, 90 from 10 s; the show from -3 to 20.
    Score score;
    score.tempo = {{0.0f, 128.0f, 4, {}}, {10.0f, 90.0f, 3, {}}};
    score.span = ShowSpan{-3.0f, 20.0f, {}};
    const timegrid::MusicGrid music(score);
    SnapshotSchedule schedule(grid, music);
    ASSERT_EQ(schedule.stepOf(0), 0);
    const TempoMap& tempo = music.tempo();
    int copy = 1;
    for (int64_t beat = tempo.beatIndexAt(-3.0) + 1; tempo.beatTime(beat) <= 20.0; ++beat, ++copy) {
        ASSERT_LT(copy, schedule.beatCount()) << beat;
        EXPECT_EQ(schedule.stepOf(copy), grid.stepAtOrBefore(tempo.beatTime(beat))) << beat;
    }
    EXPECT_EQ(copy, schedule.beatCount());
    // A seek lands on the copy at or before it, whatever the beat's length.
    for (int c = 0; c < schedule.beatCount(); ++c) schedule.markTaken(c);
    for (const double t : {-2.0, 4.4, 9.99, 10.0, 10.3, 17.0}) {
        const auto plan = schedule.plan(t);
        ASSERT_TRUE(plan.has_value()) << t;
        EXPECT_LE(grid.timeOf(plan->fromStep), t + 1e-9) << t;
        // Less than the longest beat (90 a minute) plus a step away.
        EXPECT_LT(t - grid.timeOf(plan->fromStep), 60.0 / 90.0 + 1.0 / 30.0) << t;
    }
}

TEST(SnapshotSchedule, BeatsShorterThanAStepShareTheirStep) {
    // 400 beats a minute on a grid of 4 steps a second: several beats to a step.
    Score score;
    score.tempo = {{0.0f, 400.0f, 4, {}}};
    const timegrid::StepGrid coarse(4.0);
    const SnapshotSchedule schedule(coarse, timegrid::MusicGrid(score));
    for (int c = 1; c < schedule.beatCount(); ++c) EXPECT_GT(schedule.stepOf(c), schedule.stepOf(c - 1)) << c;
    // One copy for every step from the start to the last beat's, 79.95 s: steps 0 to 331.
    EXPECT_EQ(schedule.beatCount(), 332);
}

}  // namespace

namespace {

struct BeforeChangeCase {
    double time;
    // The step of the copy placed before the change; -1 for none.
    int64_t step;
};

void PrintTo(const BeforeChangeCase& c, std::ostream* out) { *out << "change at " << c.time; }

class CopyBeforeAChange : public ::testing::TestWithParam<BeforeChangeCase> {};

// The copy is placed at the step before the one that samples the change: on a step, between
// steps, on a beat's first step (whose copy the change forgets), and none before the root.
TEST_P(CopyBeforeAChange, IsPlacedAtTheStepBeforeTheOneThatSamplesIt) {
    SnapshotSchedule schedule(grid, beats);
    for (int beat = 0; beat < schedule.beatCount(); ++beat) schedule.markTaken(beat);
    schedule.forgetFrom(GetParam().time);
    EXPECT_EQ(schedule.stepOf(SnapshotSchedule::beforeChange), GetParam().step);
    EXPECT_FALSE(schedule.has(SnapshotSchedule::beforeChange));
    if (GetParam().step > 0) {
        // Not a beat's step: wanted as the copy before the change.
        if (!schedule.copyAt(GetParam().step)) EXPECT_EQ(schedule.wanted(GetParam().step), SnapshotSchedule::beforeChange);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyBeforeAChange,
                         ::testing::Values(BeforeChangeCase{31.0, 1019}, BeforeChangeCase{31.02, 1019},
                                           BeforeChangeCase{31.04, 1020}, BeforeChangeCase{30.5, 1004},
                                           BeforeChangeCase{-2.9, 2}, BeforeChangeCase{-2.97, -1},
                                           BeforeChangeCase{-3.0, -1}, BeforeChangeCase{-10.0, -1},
                                           BeforeChangeCase{95.0, 2489}));

}  // namespace

TEST(SnapshotSchedule, TheCopyBeforeAChangeShortensTheSeeksPastItUntilAChangeBeforeIt) {
    SnapshotSchedule schedule(grid, beats);
    for (int beat = 0; beat < schedule.beatCount(); ++beat) schedule.markTaken(beat);
    // A key at 31 (beat 68, step 1020) changed, the playhead at 33.27 (step 1088).
    schedule.forgetFrom(31.0);
    EXPECT_FALSE(schedule.has(68));
    // Not taken yet: the seek starts at beat 67's copy and takes it on the way.
    auto plan = schedule.plan(33.27);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->beat, 67);
    EXPECT_EQ(plan->fromStep, 1005);
    EXPECT_EQ(schedule.wanted(1019), SnapshotSchedule::beforeChange);
    schedule.markTaken(SnapshotSchedule::beforeChange);
    // A beat's copy at the step wanted first: it is the one taken there.
    EXPECT_EQ(schedule.wanted(1020), 68);
    EXPECT_EQ(schedule.count(), 68) << "the copy before the change is not a beat's";

    // The same key changed again (dragged on, undone, redone): the copy stays and the seek
    // starts right before the change.
    for (double again : {31.0, 31.0, 31.01}) {
        EXPECT_FALSE(schedule.forgetFrom(again));
        EXPECT_TRUE(schedule.has(SnapshotSchedule::beforeChange)) << again;
        plan = schedule.plan(33.27);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->beat, SnapshotSchedule::beforeChange);
        EXPECT_EQ(plan->fromStep, 1019);
        EXPECT_EQ(plan->toStep, 1088);
    }
    // A target before it starts from the beat's copy as ever.
    plan = schedule.plan(30.9);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->beat, 67);

    // A change before it drops it (it was stepped with the old values from there on) and
    // places one before the new change, untaken; beat 67 (30.5) goes too.
    schedule.forgetFrom(30.6);
    EXPECT_FALSE(schedule.has(SnapshotSchedule::beforeChange));
    EXPECT_EQ(schedule.stepOf(SnapshotSchedule::beforeChange), 1007);
    plan = schedule.plan(33.27);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->beat, 66);
    schedule.markTaken(SnapshotSchedule::beforeChange);
    // A change after it places the copy anew there: the latest change is the one edited on.
    schedule.forgetFrom(32.0);
    EXPECT_FALSE(schedule.has(SnapshotSchedule::beforeChange));
    EXPECT_EQ(schedule.stepOf(SnapshotSchedule::beforeChange), 1049);
    // Clearing drops it with the rest.
    schedule.markTaken(SnapshotSchedule::beforeChange);
    schedule.clear();
    EXPECT_FALSE(schedule.has(SnapshotSchedule::beforeChange));
    EXPECT_FALSE(schedule.wanted(1049).has_value());
}
