// Bursts of change notifications become one report once they settle.

#include "platform/changedebouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    double time;
    // A path noted at `time`, or empty for a look at what has settled by then.
    std::string noted;
    std::vector<std::string> reported;
};

struct BurstCase {
    std::string title;
    std::vector<Step> steps;
};

TEST(ChangeDebouncer, ReportsEachSettledBurstOnce) {
    const BurstCase cases[] = {
        {"one write settles after the quiet period",
         {{0.00, "a", {}}, {0.05, "", {}}, {0.099, "", {}}, {0.10, "", {"a"}}, {0.20, "", {}}}},
        {"write-and-rename: the moves of one save are one change",
         {{0.000, "a", {}}, {0.002, "a", {}}, {0.004, "a", {}}, {0.10, "", {}}, {0.105, "", {"a"}}, {0.5, "", {}}}},
        {"a save of several files is one report, in the order first noted",
         {{0.00, "b", {}}, {0.03, "a", {}}, {0.06, "b", {}}, {0.10, "", {}}, {0.16, "", {"b", "a"}}}},
        {"a stream of writes is reported after the longest wait at the latest",
         {{0.00, "a", {}}, {0.08, "a", {}}, {0.16, "a", {}}, {0.24, "a", {}}, {0.249, "", {}}, {0.25, "", {"a"}},
          {0.30, "a", {}}, {0.40, "", {"a"}}}},
        {"nothing noted, nothing reported", {{0.0, "", {}}, {10.0, "", {}}}},
        {"a change after a report starts a new burst",
         {{0.0, "a", {}}, {0.2, "", {"a"}}, {0.3, "a", {}}, {0.35, "", {}}, {0.4, "", {"a"}}}},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.title);
        ChangeDebouncer debouncer(0.1, 0.25);
        for (const Step& step : c.steps) {
            if (!step.noted.empty()) {
                debouncer.note(step.noted, step.time);
                EXPECT_TRUE(debouncer.pending());
            }
            EXPECT_EQ(debouncer.settled(step.time), step.reported) << "at " << step.time;
        }
    }
}

TEST(ChangeDebouncer, RetainDropsPathsNoLongerWatched) {
    ChangeDebouncer debouncer(0.1, 0.25);
    debouncer.note("a", 0.0);
    debouncer.note("b", 0.0);
    debouncer.retain({"b", "c"});
    EXPECT_EQ(debouncer.settled(1.0), std::vector<std::string>{"b"});
    debouncer.note("a", 2.0);
    debouncer.retain({});
    EXPECT_FALSE(debouncer.pending());
    EXPECT_TRUE(debouncer.settled(3.0).empty());
}

}  // namespace
