#pragma once
// The editor's track view: one lane per channel of the score (A0..A11, B0..B11) and a
// read-only lane of the filter's alpha2, docked above the timeline strip, under the music's
// lane and the song's note lanes (read-only, one per instrument that plays; see notelanes.h), with the keys as
// marks (a jump as a split mark), beat and bar lines, the markers, the loop and the
// playhead. The selected lane is taller and shows its curve over its value range. Above
// the lanes, each in a row of its own so that no text runs over another: the status row
// (the edit state, or the value field with its hint or its error) and the markers' names.
//
// The view has its own span of show time, which zooms around a time and scrolls; it starts
// at the whole show, as the strip shows it.
//
// The geometry, the mapping between window and show time and the hit tests, GL-free and
// testable; the drawing is TrackViewDrawing's (trackviewdrawing.h).

#include <optional>
#include <string>
#include <vector>

#include "editor/overlay/screenbox.h"
#include "editor/transport/timegrid.h"
#include "score/score.h"
#include "score/scoreedits.h"
#include "score/tempomap.h"

// Lanes from the top: A0..A11, B0..B11, then alpha2.
inline constexpr int trackLaneCount = 2 * scoreChannelCount + 1;
inline constexpr int alpha2Lane = trackLaneCount - 1;

// The channel of a lane; nothing for the alpha2 lane.
std::optional<LaneRef> laneChannel(int lane);
int laneOf(const LaneRef& ref);

// The span of show time the view shows, and where it lies across the window.
class TrackTimeSpan {
public:
    // The shortest span the view zooms in to.
    static constexpr double shortest = 0.5;

    // The whole show, from `showStart` to `showEnd`.
    TrackTimeSpan(double showStart, double showEnd);
    // The show's span changed: the view keeps its place, held within the new span.
    void setShow(double showStart, double showEnd);
    double from() const { return start; }
    double to() const { return end; }
    double length() const { return end - start; }

    // Zooms by `factor` (above 1 closer) keeping show time `around` where it is, held
    // within the show and at least `shortest` long.
    void zoom(double factor, double around);
    // Moves the span by `seconds`, held within the show.
    void scroll(double seconds);
    // Keeps `time` in sight while the show plays: when it leaves the span, the span pages
    // on so that it stands a tenth of the way in.
    void follow(double time);

private:
    void hold();
    double showStart;
    double showEnd;
    double start;
    double end;
};

struct TrackViewLayout {
    // The whole view.
    ScreenBox area;
    // The lanes' captions along the left side; the keys' area right of it.
    float labelWidth = 0;
    float laneHeight = 0;
    float selectedHeight = 0;
    // The sound lane's height, above the keys' lanes.
    float soundHeight = 0;
    // The note lanes between the sound lane and the keys' lanes: how many, each this high
    // (whole pixels).
    int noteLaneCount = 0;
    float noteLaneHeight = 0;
    int selectedLane = 0;

    // The most a note lane takes, and the share of the lanes' room all of them take at most.
    static constexpr float noteLaneMostHeight = 10.0f;
    static constexpr float noteRoomShare = 0.3f;

    // The view in a window of the given size (window coordinates, y down) with `selected`
    // lane taller and `noteLanes` note lanes shown: above the timeline strip, below the
    // slider column where the window is tall enough.
    static TrackViewLayout inWindow(float windowWidth, float windowHeight, int selected, int noteLanes = 0);

    // The rows above the lanes, each with its own text: the status row (the edit state, or
    // the value field with its hint or error) across the whole view, and below it the
    // markers' names over the keys' area.
    ScreenBox statusRow() const;
    ScreenBox markerRow() const;
    // The sound lane: the music's waveform or spectrum under the marker row, its caption on
    // the left; the lanes of the keys follow below it.
    ScreenBox soundRow() const;
    // The note lanes, right under the sound lane, their captions on the left: all of them,
    // and the one of `index` (0 the top one).
    ScreenBox noteRows() const;
    ScreenBox noteLane(int index) const;
    // Where the name of a marker at show `time` goes, `textWidth` wide: just right of its
    // line, in the marker row.
    ScreenBox markerName(const TrackTimeSpan& span, double time, float textWidth) const;
    // The keys' area: where show time maps to x (across the sound and note lanes too).
    ScreenBox keyArea() const;
    ScreenBox lane(int index) const;
    // The y of a lane's middle, where its keys' marks sit (but on the selected lane's curve).
    float laneMiddle(int index) const;
    // The lane at window y, if y lies on one.
    std::optional<int> laneAt(double y) const;

    float xAt(const TrackTimeSpan& span, double time) const;
    double timeAt(const TrackTimeSpan& span, double x) const;
    // Where a value lies in the selected lane's curve (its channel's usual range, bottom to
    // top), and back.
    float yOfValue(const ValueRange& range, float value) const;
    float valueAt(const ValueRange& range, double y) const;
};

// Whether key `index` of `keys` is one of a jump pair, and which half of the mark it takes:
// -1 the left (the first key), +1 the right (the second), 0 a whole mark.
int jumpSide(const std::vector<ScoreKey>& keys, size_t index);

// The key whose mark is under (x, y), if any: on the lane under y, the key nearest to x
// within a few pixels. The two keys of a jump share a mark: its left half is the first,
// its right half the second.
std::optional<KeyRef> keyAt(const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span, double x,
                            double y);
// Every key whose mark lies inside the box (window coordinates, any corner order).
std::vector<KeyRef> keysInBox(const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span, double x0,
                              double y0, double x1, double y1);
