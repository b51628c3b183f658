// The level table read at any show time: linear between its rows, silent outside them.
#include "score/leveltable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three rows, 4 per second from show time 1: instrument 0 goes 0, full, half; instrument 5
// goes full, full, 0; the others stay silent. Full scale 2.
LevelTable threeRows() {
    LevelTable table;
    table.start = 1.0;
    table.rate = 4.0;
    table.fullScale = 2.0f;
    table.samples.assign(3 * instrumentCount, 0);
    table.samples[0 * instrumentCount + 0] = 0;
    table.samples[1 * instrumentCount + 0] = LevelTable::sampleMax;
    table.samples[2 * instrumentCount + 0] = LevelTable::sampleMax / 2 + 1;
    table.samples[0 * instrumentCount + 5] = LevelTable::sampleMax;
    table.samples[1 * instrumentCount + 5] = LevelTable::sampleMax;
    return table;
}

}  // namespace

TEST(LevelTable, ReadsLinearlyBetweenRowsAndSilenceOutsideThem) {
    const LevelTable table = threeRows();
    ASSERT_EQ(table.rows(), 3u);
    EXPECT_DOUBLE_EQ(table.end(), 1.5);
    const float half = (LevelTable::sampleMax / 2 + 1) * (2.0f / LevelTable::sampleMax);
    const struct {
        double time;
        float first;  // instrument 0
        float sixth;  // instrument 5
    } cases[] = {
        {0.99, 0.0f, 0.0f},            // before the first row
        {1.0, 0.0f, 2.0f},             // on the first row
        {1.125, 1.0f, 2.0f},           // half way to the second
        {1.25, 2.0f, 2.0f},            // on the second
        {1.4375, 0.25f * 2.0f + 0.75f * half, 0.5f},  // three quarters to the third
        {1.5, half, 0.0f},             // on the last row
        {1.51, 0.0f, 0.0f},            // after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("show time " + std::to_string(c.time));
        const auto levels = table.at(c.time);
        EXPECT_FLOAT_EQ(levels[0], c.first);
        EXPECT_FLOAT_EQ(levels[5], c.sixth);
        for (std::size_t k = 0; k < instrumentCount; ++k) {
            if (k != 0 && k != 5) {
                EXPECT_EQ(levels[k], 0.0f) << k;
            }
        }
    }
}

TEST(LevelTable, AnEmptyTableIsSilentEverywhere) {
    const LevelTable empty;
    for (const double time : {-3.0, 0.0, 1.0, 80.0}) {
        for (const float level : empty.at(time)) EXPECT_EQ(level, 0.0f) << time;
    }
}
