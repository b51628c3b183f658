#pragma once
// Deterministic offline stepping of the show, shared by the frame renderer tool, the show
// benchmark and the show tests.
//
// A ShowRenderer drives a Demo the way the frame loop does (advance, then render) but hands
// in the show time itself as the clock, so a frame depends only on the show time it is taken
// at, and "AppInfo" holds exactly float(show time): every run steps the show from its start
// (show time -3) on a fixed grid of `stepsPerSecond` steps per second of show time (step k
// at -3 + k / stepsPerSecond, in double precision), and a frame asked for between two grid
// steps is rendered from the state of the grid step before it and then undone, so it never
// disturbs later frames. Steps that are not rendered still upload "AppInfo" (render does
// that in the frame loop), so the simulation sees the same times whether or not a frame is
// drawn. A frame depends only on its time: the production's passes set the GL state they
// draw with, so the first frame drawn is the frame any later run draws at that time.
//
// Ownership and state: the renderer does not own the Demo; it steps it through its own
// ShowSeeker, on that seeker's grid. Construction makes the Demo play, places show time 0 at clock 0 (which
// rewinds its tracks) and moves its slider column out of sight.
// Events are never polled: a stray cursor event would poke the simulation. The picture of
// a captured frame is read from the window's back buffer right after render's swap (Mesa's
// software renderer keeps it), so the window must lie inside the X screen and nothing may
// cover it.
//
// No operation steps beyond `showEnd`; such requests return false without stepping. Time
// only moves forward: a request for a time before the last step also returns false.
//
// Every operation needs the Demo's GL context current on the calling thread and the Demo
// constructed successfully (`initialized`).

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include <glad/gl.h>

#include "globject/glpointcloud.h"
#include "main/showseeker.h"
#include "main/showstepper.h"
#include "main/stepgrid.h"

class Demo;
class PassTimer;

// A picture read back from the window: RGBA, 8 bits per channel, top row first.
struct ShowFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

class ShowRenderer {
public:
    // Finer grids than this would take hours to step through the show.
    static constexpr double maxStepsPerSecond = 1000.0;

    // Prepares `demo` (see above); takes no step. `stepsPerSecond` is clamped to
    // [0.001, maxStepsPerSecond].
    explicit ShowRenderer(Demo& demo, double stepsPerSecond = timegrid::StepGrid::defaultStepsPerSecond);
    ~ShowRenderer();

    ShowRenderer(const ShowRenderer&) = delete;
    ShowRenderer& operator=(const ShowRenderer&) = delete;

    double stepsPerSecond() const { return seeker.grid().stepsPerSecond(); }
    // The span of the production's score: the first step's time and the last time shown.
    double showStart() const { return seeker.grid().showStart(); }
    double showEnd() const;
    // Show time of the last step the simulation has kept (a frame rendered between grid
    // steps does not count); minus infinity until the first step.
    double showTime() const { return lastTime; }

    // Takes every grid step before `time` without rendering.
    // False, without stepping, when `time` is past showEnd or before the last step.
    bool advanceTo(double time);
    // Advances to `time`, then takes the frame at `time` with update and render, waits for
    // it (glFinish) and calls `inspect` while its results are in place: the picture in the
    // back buffer, the three layers in the filter's framebuffers, the points and
    // "GameState" as this frame left them. A time on the grid is kept as the grid step; a
    // time between grid steps is undone after `inspect` returns. False, with nothing
    // rendered, in the cases of advanceTo.
    bool renderAt(double time, const std::function<void()>& inspect = {});
    // renderAt with a read-back of the picture; an empty frame (width 0) on failure.
    ShowFrame capture(double time);
    // Steps from the last step to `time` at `stepsPerSecond` (a different rate from the
    // grid's, for comparing rates), without rendering; the last of these steps lands on
    // `time` and is kept, and later grid steps continue after it. False, without stepping,
    // in the cases of advanceTo or when the rate is not in (0, maxStepsPerSecond].
    bool stepSpan(double time, double stepsPerSecond);

    // Every rendered frame's passes are measured by `timer` from now on (nullptr: none);
    // not owned. Steps that are not drawn are never measured.
    void measureWith(PassTimer* timer) { passTimer = timer; }

    // Wall time in seconds of the last rendered frame's update and render, up to glFinish
    // (read-back and inspection not included).
    double lastFrameSeconds() const { return frameSeconds; }

    // The picture in the window's back buffer, at the window's framebuffer size.
    ShowFrame readFrame() const;
    // The point buffer: one record per point.
    std::vector<PointRecord> readPoints() const;
    // Colour texture of the filter's framebuffer `index` (0: layer A, 1: layer B, 2: the
    // points): RGBA floats, bottom row first, at the framebuffers' size (`layerWidth` x
    // `layerHeight`). Empty for an index other than 0, 1 or 2.
    std::vector<float> readLayer(int index) const;
    int32_t layerWidth() const;
    int32_t layerHeight() const;

private:
    bool reachable(double time) const;
    // `inspect` after the frame's work is done (glFinish), with the frame's wall time taken.
    std::function<void()> timed(std::chrono::steady_clock::time_point start, const std::function<void()>& inspect);
    // Takes every grid step whose time lies before `time`.
    void stepGridBefore(double time);

    Demo& demo;
    // The next grid step not passed yet (taken, or skipped after a step span).
    int64_t nextGridStep = 0;
    // Show time of the last kept step.
    double lastTime;
    double frameSeconds = 0.0;
    PassTimer* passTimer = nullptr;
    ShowSeeker seeker;
};
