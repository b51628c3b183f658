// Which error lines the overlay shows, and where its box goes.

#include "editor/overlay/erroroverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected lists are checked against made-up errors e1, e2 and so on, so a mismatch shows
// which ones were kept. The box is then laid out for as many lines as OverlayBox itself says a
// window of that height can hold.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(std::string(1, 'e').append(std::to_string(i)));
    return lines;
}

TEST(OverlayLines, LongListsEndWithHowManyMore) {
    struct Case {
        int errors;
        size_t maxLines;
        std::vector<std::string> expected;
    };
    // The count of the rest takes up one of the maxLines: 6 errors in 5 lines keep four and end
    // with "+2 more", while exactly 5 fit without it. Two errors in one line leave only the count,
    // and zero lines give an empty list.
    const Case cases[] = {
        {0, 5, {}},
        {3, 5, {"e1", "e2", "e3"}},
        {5, 5, {"e1", "e2", "e3", "e4", "e5"}},
        {6, 5, {"e1", "e2", "e3", "e4", "+2 more"}},
        {40, 3, {"e1", "e2", "+38 more"}},
        {2, 1, {"+2 more"}},
        {1, 1, {"e1"}},
        {4, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlayLines(numbered(c.errors), c.maxLines), c.expected) << c.errors << " in " << c.maxLines;
}

TEST(OverlayBox, StaysInsideTheWindowAboveTheBottomStrip) {
    for (const auto& [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{640.0f, 360.0f}, std::pair{200.0f, 100.0f}}) {
        const size_t lines = OverlayBox::capacity(h);
        EXPECT_GE(lines, 1u);
        const OverlayBox box = OverlayBox::inWindow(w, h, lines);
        EXPECT_GE(box.x, 0.0f);
        EXPECT_GE(box.y, 0.0f);
        EXPECT_LE(box.x + box.w, w);
        // The timeline strip along the bottom stays visible.
        EXPECT_LE(box.y + box.h, h - 30.0f) << w << "x" << h;
    }
    EXPECT_GT(OverlayBox::capacity(720.0f), OverlayBox::capacity(360.0f));
}

}  // namespace
