// When unsaved edits are written for recovery: after a quiet spell, or after the longest
// wait during changes that never pause; never without a change not yet written.

#include "editor/scoreediting/recoveryschedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double quiet = RecoverySchedule::quietSeconds;
constexpr double longest = RecoverySchedule::longestSeconds;

}  // namespace

TEST(RecoverySchedule, NothingIsDueWithoutAChange) {
    RecoverySchedule schedule;
    EXPECT_FALSE(schedule.pending());
    EXPECT_FALSE(schedule.due(1000.0));
}

TEST(RecoverySchedule, AQuietSpellAfterTheLastChange) {
    RecoverySchedule schedule;
    schedule.changed(10.0);
    schedule.changed(10.5);
    EXPECT_TRUE(schedule.pending());
    EXPECT_FALSE(schedule.due(10.5 + quiet - 0.01));
    EXPECT_TRUE(schedule.due(10.5 + quiet));
    schedule.settled();
    EXPECT_FALSE(schedule.pending());
    EXPECT_FALSE(schedule.due(100.0));
}

TEST(RecoverySchedule, ChangesThatNeverPauseAreWrittenByTheLongestWait) {
    // A drag: a change every frame (50 ms) for 20 s. Writes come at least every `longest`
    // seconds, and never before one is due.
    RecoverySchedule schedule;
    std::vector<double> writes;
    double firstUnwritten = -1.0;
    for (int frame = 0; frame <= 400; ++frame) {
        const double now = 100.0 + frame * 0.05;
        schedule.changed(now);
        if (firstUnwritten < 0.0) firstUnwritten = now;
        if (schedule.due(now)) {
            writes.push_back(now);
            EXPECT_GE(now - firstUnwritten, longest - 1e-9);
            schedule.settled();
            firstUnwritten = -1.0;
        }
    }
    ASSERT_EQ(writes.size(), 3u);
    for (size_t k = 1; k < writes.size(); ++k) EXPECT_LE(writes[k] - writes[k - 1], longest + 0.05 + 1e-9);
}

TEST(RecoverySchedule, AChangeAfterASettleStartsANewWait) {
    RecoverySchedule schedule;
    schedule.changed(0.0);
    schedule.settled();
    schedule.changed(50.0);
    // The wait runs from the new change, not from the one settled.
    EXPECT_FALSE(schedule.due(50.0 + quiet / 2));
    EXPECT_TRUE(schedule.due(50.0 + quiet));
}
