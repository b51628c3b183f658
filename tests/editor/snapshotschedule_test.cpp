#include "editor/snapshotschedule.h"

#include <gtest/gtest.h>

namespace {

const timegrid::StepGrid grid(30.0);

TEST(SnapshotSchedule, CoversEveryBarOfTheShow) {
    const SnapshotSchedule schedule(grid);
    // Bar 0 starts at -3, bar 27 at 78 and holds the show's end.
    EXPECT_EQ(schedule.barCount(), 28);
    EXPECT_EQ(schedule.count(), 0);
    EXPECT_FALSE(schedule.plan(40.0).has_value());
}

TEST(SnapshotSchedule, WantsACopyAtTheFirstStepOfEachBarNotYetCopied) {
    SnapshotSchedule schedule(grid);
    EXPECT_EQ(schedule.wanted(0), 0);
    EXPECT_EQ(schedule.wanted(90), 1);
    EXPECT_EQ(schedule.wanted(2430), 27);
    EXPECT_FALSE(schedule.wanted(1).has_value());
    EXPECT_FALSE(schedule.wanted(2520).has_value());  // past the show
    schedule.markTaken(1);
    EXPECT_FALSE(schedule.wanted(90).has_value());
    EXPECT_TRUE(schedule.has(1));
    schedule.markTaken(-1);
    schedule.markTaken(28);
    EXPECT_EQ(schedule.count(), 1);
}

struct PlanCase {
    double target;
    int bar;
    int64_t fromStep;
    int64_t toStep;
};

void PrintTo(const PlanCase& c, std::ostream* out) { *out << "to " << c.target; }

class SeekPlans : public ::testing::TestWithParam<PlanCase> {};

// Copies at bars 0, 1, 2, 3 and 9 (show times -3, 0, 3, 6 and 24).
TEST_P(SeekPlans, StartFromTheLatestCopyAtOrBeforeTheTarget) {
    SnapshotSchedule schedule(grid);
    for (int bar : {0, 1, 2, 3, 9}) schedule.markTaken(bar);
    const auto plan = schedule.plan(GetParam().target);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->bar, GetParam().bar);
    EXPECT_EQ(plan->fromStep, GetParam().fromStep);
    EXPECT_EQ(plan->toStep, GetParam().toStep);
    EXPECT_EQ(plan->steps(), GetParam().toStep - GetParam().fromStep);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeekPlans,
                         ::testing::Values(PlanCase{-3.0, 0, 0, 0}, PlanCase{-1.0, 0, 0, 60}, PlanCase{0.0, 1, 90, 90},
                                           PlanCase{2.99, 1, 90, 179}, PlanCase{3.0, 2, 180, 180},
                                           PlanCase{3.02, 2, 180, 180},  // between steps: the step before
                                           PlanCase{8.0, 3, 270, 330},
                                           // Beyond the copies: from the last one before the target.
                                           PlanCase{20.0, 3, 270, 690}, PlanCase{24.0, 9, 810, 810},
                                           PlanCase{80.0, 9, 810, 2490}, PlanCase{95.0, 9, 810, 2490},
                                           PlanCase{-7.0, 0, 0, 0}));

TEST(SnapshotSchedule, ClearingForgetsTheRootToo) {
    SnapshotSchedule schedule(grid);
    schedule.markTaken(0);
    schedule.markTaken(4);
    schedule.clear();
    EXPECT_EQ(schedule.count(), 0);
    EXPECT_FALSE(schedule.plan(12.0).has_value());
    EXPECT_EQ(schedule.wanted(0), 0);
}

TEST(SnapshotSchedule, ATargetAlreadyReachedNeedsAtMostOneBarOfSteps) {
    SnapshotSchedule schedule(grid);
    for (int bar = 0; bar < schedule.barCount(); ++bar) schedule.markTaken(bar);
    for (double t = -3.0; t <= 80.0; t += 0.37) {
        const auto plan = schedule.plan(t);
        ASSERT_TRUE(plan.has_value());
        EXPECT_LT(plan->steps(), grid.barSteps()) << t;
        EXPECT_LE(grid.timeOf(plan->toStep), t + 1e-9);
        EXPECT_GT(grid.timeOf(plan->toStep + 1), t);
    }
}

}  // namespace
