#pragma once
// Deterministic offline stepping of the show, shared by the frame renderer tool, the show
// benchmark and the show tests.
//
// A ShowRenderer drives a Demo the way the frame loop does (update, then render) but sets
// the clock itself, so a frame depends only on the show time it is taken at: every run
// steps the show from its start (show time -3) on a fixed grid of `stepsPerSecond` steps
// per second of show time, and a frame asked for between two grid steps is rendered from
// the state of the grid step before it and then undone, so it never disturbs later frames.
// Steps that are not rendered still upload "AppInfo" (render does that in the frame loop),
// so the simulation sees the same times whether or not a frame is drawn. The very first
// step is always rendered: the production's passes leave GL state behind (blending on,
// depth test off) that every later frame of the real show is drawn with.
//
// Clock: the GLFW timer keeps running after glfwSetTime, so a reading taken a moment later
// is not the value set. To make each step read exactly the intended clock, the show is
// placed at a large clock value (show time -3 is clock 16384 s, where consecutive floats are
// 1/512 s apart) and the timer is set just above the lower edge of the float it must round
// to; a reading that still slips past (the thread was preempted for about 2 ms) is detected
// and the step is undone and taken again. Show times are therefore quantised to 1/512 s.
//
// Ownership and state: the renderer does not own the Demo; it owns three scratch buffers
// (copies of the point buffer, "GameState" and "AppInfo", the whole state the simulation
// carries from frame to frame) and deletes them on destruction. Construction sets the
// Demo's `playing` true and its `timeOffset` so that clock 16384 is show time -3, rewinds
// its tracks and moves its slider column out of sight. Events are never polled: a stray
// cursor event would poke the simulation. The picture of a captured frame is read from
// the window's back buffer right after render's swap (Mesa's software renderer keeps it),
// so the window must lie inside the X screen and nothing may cover it.
//
// The show ends the process when an update sees a show time past 80, so no operation here
// steps beyond `showEnd`; such requests return false without stepping. Time only moves
// forward: a request for a time before the last step also returns false.
//
// Every operation needs the Demo's GL context current on the calling thread and the Demo
// constructed successfully (`initialized`).

#include <cstdint>
#include <functional>
#include <vector>

#include <glad/gl.h>

#include "globject/glpointcloud.h"

class Demo;

// A picture read back from the window: RGBA, 8 bits per channel, top row first.
struct ShowFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

class ShowRenderer {
public:
    static constexpr double showStart = -3.0;
    static constexpr double showEnd = 80.0;
    static constexpr double defaultStepsPerSecond = 30.0;
    // Finer grids than this would put two steps on the same quantised clock.
    static constexpr double maxStepsPerSecond = 256.0;

    // Prepares `demo` (see above); takes no step. `stepsPerSecond` is clamped to
    // (0, maxStepsPerSecond].
    explicit ShowRenderer(Demo& demo, double stepsPerSecond = defaultStepsPerSecond);
    ~ShowRenderer();

    ShowRenderer(const ShowRenderer&) = delete;
    ShowRenderer& operator=(const ShowRenderer&) = delete;

    double stepsPerSecond() const { return rate; }
    // Show time of the last step the simulation has kept (a frame rendered between grid
    // steps does not count); a little before showStart until the first step.
    double showTime() const;
    // The show time a request for `time` is taken at: `time` rounded to 1/512 s.
    static double quantise(double time);

    // Takes every grid step before `time` without rendering (the first step excepted).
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
    // Copies of the buffers that carry the simulation from one frame to the next.
    class StateCopy {
    public:
        explicit StateCopy(const Demo& demo);
        ~StateCopy();
        StateCopy(const StateCopy&) = delete;
        StateCopy& operator=(const StateCopy&) = delete;
        void save();
        void restore();

    private:
        const Demo& demo;
        GLsizeiptr pointBytes;
        GLuint points = 0;
        GLuint gameState = 0;
        GLuint appInfo = 0;
    };

    // Clock at which a step shows show time `time`.
    static float clockFor(double time);
    // Clock of grid step k.
    float gridClock(int64_t k) const;
    bool reachable(double time) const;
    // One iteration of the frame loop at `clock`: update, then render or the AppInfo
    // upload. A clock reading that slipped is undone and the step taken again.
    void step(float clock, bool render);
    // Takes every grid step whose clock lies before `clock`.
    void stepGridBefore(float clock);

    Demo& demo;
    double rate;
    int64_t nextGridStep = 0;
    // Clock of the last kept step; below every step clock before the first step.
    float lastClock;
    // Whether any step was rendered yet: the first one always is.
    bool rendered = false;
    double frameSeconds = 0.0;
    StateCopy stepGuard;
    StateCopy frameGuard;
};
