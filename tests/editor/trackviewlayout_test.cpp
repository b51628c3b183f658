// The track view's rows: the status row (where the value field's hint and errors go), the
// marker names' row and the lanes never share a pixel, whatever the window and the selected
// lane, and every marker name is placed in its own row.
#include <gtest/gtest.h>

#include "timeline/timeline.h"

#include <cmath>
#include <optional>
#include <vector>

#include "editor/scoreediting/trackview.h"

namespace {

bool intersect(const ScreenBox& a, const ScreenBox& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const ScreenBox& inner, const ScreenBox& outer) {
    return inner.y >= outer.y && inner.y + inner.h <= outer.y + outer.h;
}

struct WindowCase {
    float width;
    float height;
};

TEST(TrackViewLayoutTest, StatusRowMarkerNamesAndLanesNeverOverlap) {
    const std::vector<WindowCase> windows = {{1280, 720}, {1920, 1080}, {800, 600}, {640, 360}, {1024, 300}};
    const TrackTimeSpan span(timeline::showStart, timeline::showEnd);
    for (const WindowCase& window : windows) {
        for (const int selected : {0, 5, scoreChannelCount + 3, alpha2Lane}) {
            const TrackViewLayout layout = TrackViewLayout::inWindow(window.width, window.height, selected);
            const ScreenBox status = layout.statusRow();
            const ScreenBox markers = layout.markerRow();
            SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height << ", lane " << selected);
            EXPECT_GT(status.h, 0.0f);
            EXPECT_GT(markers.h, 0.0f);
            EXPECT_FALSE(intersect(status, markers));
            for (int lane = 0; lane < trackLaneCount; ++lane) {
                EXPECT_FALSE(intersect(status, layout.lane(lane))) << "lane " << lane;
                EXPECT_FALSE(intersect(markers, layout.lane(lane))) << "lane " << lane;
            }
            // Names at the show's ends and between, short and as wide as the view.
            for (const double time : {-3.0, 0.0, 21.0, 79.5}) {
                for (const float width : {30.0f, status.w}) {
                    const ScreenBox name = layout.markerName(span, time, width);
                    EXPECT_FALSE(intersect(name, status)) << "marker at " << time;
                    EXPECT_TRUE(inside(name, markers)) << "marker at " << time;
                    EXPECT_GE(name.x, layout.xAt(span, time)) << "the name starts right of its line";
                }
            }
        }
    }
}

// The note lanes lie between the sound lane and the keys' lanes, one under the other, each
// a whole number of pixels and no higher than their most; the keys' lanes move down below
// them and still end inside the view. Without note lanes the keys' lanes are where they were.
TEST(TrackViewLayoutTest, NoteLanesLieBetweenTheSoundLaneAndTheKeysLanes) {
    const std::vector<WindowCase> windows = {{1280, 720}, {1920, 1080}, {800, 600}, {640, 360}, {1024, 300}};
    for (const WindowCase& window : windows) {
        for (const int count : {1, 5, 16}) {
            SCOPED_TRACE(::testing::Message()
                         << window.width << "x" << window.height << ", " << count << " note lanes");
            const TrackViewLayout without = TrackViewLayout::inWindow(window.width, window.height, 3);
            const TrackViewLayout layout = TrackViewLayout::inWindow(window.width, window.height, 3, count);
            const ScreenBox sound = layout.soundRow();
            EXPECT_EQ(sound.y, without.soundRow().y);
            EXPECT_EQ(sound.h, without.soundRow().h);
            float y = sound.y + sound.h;
            for (int lane = 0; lane < count; ++lane) {
                const ScreenBox box = layout.noteLane(lane);
                EXPECT_EQ(box.y, y) << "note lane " << lane;
                EXPECT_GE(box.h, 1.0f);
                EXPECT_LE(box.h, TrackViewLayout::noteLaneMostHeight);
                EXPECT_EQ(box.h, std::floor(box.h));
                y = box.y + box.h;
            }
            const ScreenBox rows = layout.noteRows();
            EXPECT_EQ(rows.y + rows.h, y);
            EXPECT_EQ(layout.lane(0).y, y);
            const ScreenBox last = layout.lane(trackLaneCount - 1);
            EXPECT_LE(last.y + last.h, layout.area.y + layout.area.h + 0.01f);
            // Clicks on the note lanes select no key lane.
            for (int lane = 0; lane < count; ++lane) {
                const ScreenBox box = layout.noteLane(lane);
                EXPECT_EQ(layout.laneAt(box.y + box.h * 0.5), std::nullopt) << "note lane " << lane;
            }
        }
        const TrackViewLayout without = TrackViewLayout::inWindow(window.width, window.height, 3);
        EXPECT_EQ(without.noteRows().h, 0.0f);
        EXPECT_EQ(without.lane(0).y, without.soundRow().y + without.soundRow().h);
    }
}

}  // namespace
