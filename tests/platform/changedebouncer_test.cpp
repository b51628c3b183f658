// Bursts of change notifications become one report once they are over.

#include "platform/changedebouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step: a path noted at `time` (finished or not), or, with an empty path, a look at what
// has settled by then.
struct Step {
    // Seconds on a made-up clock that the test hands to the debouncer, so no case sleeps. Times
    // never go down within a case.
    double time;
    std::string noted;
    // Read only for steps that note a path. A burst whose paths are all finished is reported at
    // the next look, without the quiet period.
    bool finished;
    std::vector<std::string> reported;
};

struct BurstCase {
    std::string title;
    std::vector<Step> steps;
};

TEST(ChangeDebouncer, ReportsEachBurstOnceWhenItIsOver) {
    const BurstCase cases[] = {
        {"a file renamed into place is complete at once",
         {{0.00, "a", true, {}}, {0.00, "", false, {"a"}}, {0.20, "", false, {}}}},
        {"a write still going on waits for the quiet period",
         {{0.00, "a", false, {}},
          {0.05, "", false, {}},
          {0.099, "", false, {}},
          {0.10, "", false, {"a"}},
          {0.20, "", false, {}}}},
        {"the original moved aside, then a new file written: one change",
         {{0.000, "a", false, {}},
          {0.01, "", false, {}},
          {0.012, "a", false, {}},
          {0.014, "a", true, {}},
          {0.014, "", false, {"a"}},
          {0.5, "", false, {}}}},
        {"a deletion may be followed by a new file, so it waits",
         {{0.00, "a", false, {}}, {0.05, "", false, {}}, {0.15, "", false, {"a"}}}},
        {"a save of several files is one report, in the order first noted",
         {{0.00, "b", false, {}},
          {0.03, "a", true, {}},
          {0.06, "b", false, {}},
          {0.10, "", false, {}},
          {0.16, "", false, {"b", "a"}}}},
        {"one finished and one unfinished file wait together",
         {{0.00, "a", true, {}}, {0.00, "b", false, {}}, {0.05, "", false, {}}, {0.10, "", false, {"a", "b"}}}},
        {"a stream of writes is reported after the longest wait at the latest",
         {{0.00, "a", false, {}},
          {0.08, "a", false, {}},
          {0.16, "a", false, {}},
          {0.24, "a", false, {}},
          {0.249, "", false, {}},
          {0.25, "", false, {"a"}},
          {0.30, "a", false, {}},
          {0.40, "", false, {"a"}}}},
        {"nothing noted, nothing reported", {{0.0, "", false, {}}, {10.0, "", false, {}}}},
        {"a change after a report starts a new burst",
         {{0.0, "a", false, {}},
          {0.2, "", false, {"a"}},
          {0.3, "a", false, {}},
          {0.35, "", false, {}},
          {0.4, "", false, {"a"}}}},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Quiet period 0.1, longest wait 0.25, both inclusive: a single unfinished note at 0.00 is
        // still held at 0.099 and reported at 0.10. In the stream of writes, the note at 0.24
        // alone would hold the report until 0.34, but the burst began at 0.00, so it is due at
        // 0.25. The note at 0.30 then starts a burst with limits of its own.
        ChangeDebouncer debouncer(0.1, 0.25);
        for (const Step& step : c.steps) {
            if (!step.noted.empty()) {
                debouncer.note(step.noted, step.time, step.finished);
                EXPECT_TRUE(debouncer.pending());
                continue;
            }
            // A look that reports also uses up the burst, which is why later looks in the same
            // case expect an empty list.
            EXPECT_EQ(debouncer.settled(step.time), step.reported) << "at " << step.time;
        }
    }
}

TEST(ChangeDebouncer, RetainDropsPathsNoLongerWatched) {
    ChangeDebouncer debouncer(0.1, 0.25);
    debouncer.note("a", 0.0, false);
    debouncer.note("b", 0.0, true);
    // With the unfinished path gone, the rest is complete.
    debouncer.retain({"b", "c"});
    // No time has passed since the notes, so "b" can be reported only because the unfinished "a"
    // no longer holds it back. "c" was never noted, and being retained does not put it in the
    // report.
    EXPECT_EQ(debouncer.settled(0.0), std::vector<std::string>{"b"});
    debouncer.note("a", 2.0, true);
    // An empty list drops even a finished path that was ready to be reported.
    debouncer.retain({});
    EXPECT_FALSE(debouncer.pending());
    EXPECT_TRUE(debouncer.settled(3.0).empty());
}

}  // namespace
