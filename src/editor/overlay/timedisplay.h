#pragma once
// The editor's time display: a readout at the top right (show time, bar.beat, frame time,
// state), when asked for a table of the passes' figures below it, and a timeline strip
// along the bottom of the window covering the whole show, with the score's sections, the
// beats that can be sought to at once, the loop and the playhead.
//
// The geometry and the text are GL-free and testable; the draw functions issue NanoVG calls
// inside a NanoVG frame the caller has begun, and leave NanoVG's state as it found it
// except the path and fill colour. TimeDisplayDrawing (timedisplaydrawing.h) draws them.

#include <nanovg.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/overlay/passfigures.h"
#include "editor/overlay/screenbox.h"
#include "editor/transport/timegrid.h"

// Where the strip lies in a window of the given size, in window coordinates (y down).
struct TimelineStrip : ScreenBox {
    // The strip of a show from `showStart` to `showEnd`.
    static TimelineStrip inWindow(float windowWidth, float windowHeight, double showStart, double showEnd);
    double showStart = 0.0;
    double showEnd = 1.0;
    // Show time under window x, held within the show.
    double timeAt(double px) const;
    float xAt(double time) const;
};

// Where the table of pass figures lies in a window of the given width, in window
// coordinates (y down): right below the readout, at the window's right edge, so that it
// covers neither the readout nor the slider column in a window of the default size.
struct PassTableBox : ScreenBox {
    static PassTableBox inWindow(float windowWidth, size_t rowCount);
};

enum class EditorState { Playing, Paused, Looping, Seeking };

// A copy of the simulation state the editor places: at the show time of its step, taken
// (so seeks from there are instant) or not yet.
struct SnapshotMark {
    double time;
    bool taken;
};

struct TimeDisplayInfo {
    double showTime = 0.0;
    double frameMilliseconds = 0.0;
    EditorState state = EditorState::Paused;
    // While seeking: the share of the steps taken, 0 to 1.
    double progress = 0.0;
    std::optional<timegrid::LoopSpan> loop;
    // The copies of the simulation state, in time order, the first at the show's start.
    std::vector<SnapshotMark> snapshots;
    // The shader build state ("shaders ok", ...), shown after the editor's state; nothing
    // when empty.
    std::string build;
    // Where the score came from ("score file", "built-in score", ...), shown after the
    // build state; nothing when empty.
    std::string score;
    // Show times where the score's sections begin, marked on the strip.
    std::vector<double> sections{};
    // The pass figures' lines (passRows); no table when empty.
    std::vector<PassRow> passes{};
    // The bar and beat of showTime in the score's tempo map.
    BarBeat at{1, 1};
    // The show's span, which the strip covers.
    double showStart = 0.0;
    double showEnd = 1.0;
    // The preview scale the show's layers are rendered at (previewScaleText).
    float previewScale = 1.0f;
    // The song's state ("music ok", "rendering", "music errors"), shown after the score's
    // source; nothing when empty.
    std::string music{};
};

// A show time as the editor's log records write it: "12.5 s", "-3 s".
std::string secondsText(double time);

// A preview scale as the readout and the log say it: "full size", "1/2 size", "1/4 size";
// a scale that is no whole fraction as a number ("0.3 size").
std::string previewScaleText(float scale);

// "12.50 s  bar 5.2  41.3 ms  paused", with a preview's size after the frame time
// ("41.3 ms  1/2 size  paused"); "looping 12-15 s", "paused, loop 12-15 s" and
// "seeking 42 %" as states; then the build state, the score's source and the song's
// state, as in "...  paused  shader errors  score file  music ok".
std::string timeReadout(const TimeDisplayInfo& info);

// The display's parts, in the order they are drawn: the readout; the pass table's box with
// its labels, and its figures; the strip with its marks, and its playhead. The readout, the
// figures and the playhead change from frame to frame, the rest only with what it shows.
void drawReadout(NVGcontext* vg, float windowWidth, const TimeDisplayInfo& info);
void drawPassTableGround(NVGcontext* vg, float windowWidth, const std::vector<PassRow>& rows);
void drawPassTableFigures(NVGcontext* vg, float windowWidth, const std::vector<PassRow>& rows);
void drawStrip(NVGcontext* vg, float windowWidth, float windowHeight, const TimeDisplayInfo& info);
void drawPlayhead(NVGcontext* vg, float windowWidth, float windowHeight, const TimeDisplayInfo& info);
