// Where the song's notes go in the track view: each note in its instrument's lane, at the x
// of its time whatever the zoom, a pitched note's bar placed by its pitch over its lane's
// range and as long as its gate, a drum hit's tick as tall as it is loud.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/scoreediting/notelanes.h"

namespace {

using synth::Lane;
using synth::NoteEvent;

const SongNotes song({{Lane::Kick, 1.0, 0.0, 0, 1.0f},
                      {Lane::Kick, 2.0, 0.0, 0, 0.5f},
                      {Lane::Kick, 3.0, 0.0, 0, 0.0f},
                      {Lane::Bass, 1.0, 0.4, 40, 0.7f},
                      {Lane::Lead, 1.0, 0.25, 60, 0.8f},
                      {Lane::Lead, 1.5, 0.25, 66, 0.2f},
                      {Lane::Lead, 2.0, 1.0, 72, 0.5f},
                      {Lane::Sweep, 4.0, 2.0, 0, 0.3f}});

struct View {
    const char* name;
    TrackTimeSpan span;
};

std::vector<View> views() {
    TrackTimeSpan close(-3.0, 80.0);
    close.zoom(20.0, 2.0);
    return {{"the whole show", TrackTimeSpan(-3.0, 80.0)}, {"a few seconds", close}};
}

TEST(NoteMarks, EachNoteLiesInItsInstrumentsLaneAtTheXOfItsTime) {
    const TrackViewLayout layout = TrackViewLayout::inWindow(1280, 720, 0, static_cast<int>(song.lanes().size()));
    for (const View& view : views()) {
        SCOPED_TRACE(view.name);
        for (size_t index = 0; index < song.lanes().size(); ++index) {
            const NoteLane& lane = song.lanes()[index];
            const int number = *song.laneOf(lane.instrument);
            ASSERT_EQ(number, static_cast<int>(index));
            const ScreenBox box = layout.noteLane(number);
            for (const NoteEvent& note : lane.notes) {
                SCOPED_TRACE(::testing::Message() << synth::laneName(lane.instrument) << " at " << note.time);
                const ScreenBox mark = noteMark(layout, view.span, number, lane, note);
                EXPECT_GE(mark.y, box.y);
                EXPECT_LE(mark.y + mark.h, box.y + box.h);
                EXPECT_GE(mark.h, 1.0f);
                // In the pixel column of its start, as long as it sounds (a column at least).
                const float x = layout.xAt(view.span, note.time);
                EXPECT_EQ(mark.x, std::floor(x));
                const float end = layout.xAt(view.span, note.time + note.length);
                EXPECT_NEAR(mark.x + mark.w, std::max(end, mark.x + 1.0f), 1e-3);
            }
        }
    }
}

TEST(NoteMarks, APitchedNotesBarFollowsItsPitchOverTheLanesRange) {
    const int leadLane = *song.laneOf(Lane::Lead);
    const NoteLane& lead = song.lanes()[static_cast<size_t>(leadLane)];
    ASSERT_EQ(lead.lowestPitch, 60);
    ASSERT_EQ(lead.highestPitch, 72);
    for (const float height : {720.0f, 1080.0f, 400.0f}) {
        const TrackViewLayout layout =
            TrackViewLayout::inWindow(1280, height, 0, static_cast<int>(song.lanes().size()));
        const ScreenBox box = layout.noteLane(leadLane);
        SCOPED_TRACE(::testing::Message() << "lanes " << box.h << " px high");
        const TrackTimeSpan span(-3.0, 80.0);
        const ScreenBox low = noteMark(layout, span, leadLane, lead, lead.notes[0]);
        const ScreenBox middle = noteMark(layout, span, leadLane, lead, lead.notes[1]);
        const ScreenBox high = noteMark(layout, span, leadLane, lead, lead.notes[2]);
        // The lowest pitch at the lane's bottom, the highest at its top, a pixel clear of the
        // edges; the one halfway between in the middle.
        EXPECT_FLOAT_EQ(low.y + low.h, box.y + box.h - 1.0f);
        EXPECT_FLOAT_EQ(high.y, box.y + 1.0f);
        EXPECT_NEAR(middle.y + middle.h * 0.5f, box.y + box.h * 0.5f, 0.5f);
        EXPECT_EQ(low.h, middle.h);
        EXPECT_EQ(low.h, high.h);
        // Whole pixels, so that the bars are crisp.
        EXPECT_EQ(low.y, std::floor(low.y));
        EXPECT_EQ(middle.y, std::floor(middle.y));
    }
    // A lane of one pitch has it in the middle.
    const int bassLane = *song.laneOf(Lane::Bass);
    const TrackViewLayout layout = TrackViewLayout::inWindow(1280, 720, 0, static_cast<int>(song.lanes().size()));
    const NoteLane& bass = song.lanes()[static_cast<size_t>(bassLane)];
    const ScreenBox box = layout.noteLane(bassLane);
    const ScreenBox mark = noteMark(layout, TrackTimeSpan(-3.0, 80.0), bassLane, bass, bass.notes[0]);
    EXPECT_NEAR(mark.y + mark.h * 0.5f, box.y + box.h * 0.5f, 0.5f);
}

TEST(NoteMarks, ADrumHitRisesFromTheLanesBottomAsHighAsItIsLoud) {
    const TrackViewLayout layout = TrackViewLayout::inWindow(1280, 1080, 0, static_cast<int>(song.lanes().size()));
    const TrackTimeSpan span(-3.0, 80.0);
    const int kickLane = *song.laneOf(Lane::Kick);
    const NoteLane& kick = song.lanes()[static_cast<size_t>(kickLane)];
    const ScreenBox box = layout.noteLane(kickLane);
    ASSERT_GE(box.h, 4.0f);
    for (const NoteEvent& hit : kick.notes) {
        SCOPED_TRACE(hit.velocity);
        const ScreenBox mark = noteMark(layout, span, kickLane, kick, hit);
        EXPECT_EQ(mark.w, 1.0f);
        EXPECT_EQ(mark.y + mark.h, box.y + box.h);
        EXPECT_EQ(mark.h, std::max(std::round(hit.velocity * box.h), 1.0f));
    }
    // A sweep is as long as it rises.
    const int sweepLane = *song.laneOf(Lane::Sweep);
    const NoteLane& sweep = song.lanes()[static_cast<size_t>(sweepLane)];
    const ScreenBox mark = noteMark(layout, span, sweepLane, sweep, sweep.notes[0]);
    EXPECT_NEAR(mark.x + mark.w, layout.xAt(span, 6.0), 1e-3);
}

TEST(NoteMarks, VelocityStepsFromSoftToLoud) {
    struct Case {
        float velocity;
        int step;
    };
    for (const Case c :
         std::vector<Case>{{0.0f, 0}, {0.3f, 0}, {0.34f, 1}, {0.6f, 1}, {0.67f, 2}, {1.0f, 2}, {1.5f, 2}, {-0.2f, 0}})
        EXPECT_EQ(velocityStep(c.velocity), c.step) << c.velocity;
}

}  // namespace
