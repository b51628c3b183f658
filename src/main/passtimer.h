#pragma once
// Time spent in each pass of a frame of the production.
//
// The production brackets its passes with PassScope (layer A, layer B, the point cloud's
// update, its draw, the filter, the UI pass) and opens and closes each frame; a driver
// drawing over the frame brackets its own drawing (the editor's pass) the same way. A timer
// attached to it collects what each pass cost. Two methods:
//
// - FinishCpu: glFinish before and after each pass, and the steady clock in between. On a
//   software renderer this is the only honest figure: vertex stages run on the calling
//   thread and compute dispatches on its worker threads, and timer queries see neither.
//   The finishes drain the pipeline between passes, so a frame measured this way costs a
//   little more than one that is not. Figures are complete when the frame closes.
// - TimerQueries: a GL_TIME_ELAPSED query around each pass, for a GPU, where the CPU only
//   queues work. Results are read `queryLatency` frames after the frame that issued them,
//   and only if GL has them by then, so measuring never waits for the GPU; a frame whose
//   results were late is dropped rather than waited for.
//
// A frame is opened by beginFrame and closed by endFrame. A frame opened and not closed (a
// simulation step that is not drawn) is forgotten by the next beginFrame, so the figures
// always describe one whole drawn frame. Passes outside an open frame are not measured.
// A pass measured a second time within one frame replaces its first figure.
//
// Owns its query objects (TimerQueries only) and deletes them on destruction; construction
// and every operation need the GL context current. Leaves no GL state changed besides the
// queries' own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <glad/gl.h>

#include "main/passtimes.h"

class PassTimer {
public:
    enum class Method { FinishCpu, TimerQueries };
    // Frames between issuing a frame's queries and reading them.
    static constexpr size_t queryLatency = 2;

    explicit PassTimer(Method method);
    ~PassTimer();
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    Method method() const { return how; }

    void beginFrame();
    void begin(Pass pass);
    // Ends the pass begun last; nothing when no pass is running.
    void end();
    // Closes the open frame (nothing when none is open). FinishCpu: its figures become
    // `latest`. TimerQueries: the figures of the frame closed `queryLatency` frames ago
    // become `latest` if GL has all of its results.
    void endFrame();

    // Frames closed so far; the last one closed is number framesClosed() - 1.
    uint64_t framesClosed() const { return closedCount; }
    // The most recent complete figures; empty until the first are in.
    const std::optional<PassTimes>& latest() const { return newest; }

private:
    struct Slot {
        std::array<GLuint, passCount> queries{};
        std::array<bool, passCount> issued{};
        uint64_t frame = 0;
        bool closed = false;
    };
    void readSlot(Slot& slot);

    Method how;
    bool frameOpen = false;
    std::optional<Pass> running;
    uint64_t closedCount = 0;
    // FinishCpu: the open frame's running sums and the start of the running pass.
    PassTimes current;
    double passStartMs = 0.0;
    double passStartCpuMs = 0.0;
    // TimerQueries: one slot per frame in flight.
    std::array<Slot, queryLatency + 1> slots{};
    size_t slotIndex = 0;
    std::optional<PassTimes> newest;
};

// Brackets one pass for the timer, if there is one: begin on construction, end on
// destruction.
class PassScope {
public:
    PassScope(PassTimer* timer, Pass pass) : timer(timer) {
        if (timer) timer->begin(pass);
    }
    ~PassScope() {
        if (timer) timer->end();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    PassTimer* timer;
};
