/*
 * Drives the show forward through the seeker and reads back what a frame left in GL. Requests pass
 * the reachable check first, then the grid steps before the wanted time are taken, and the frame
 * itself is either kept as a grid step or drawn and undone. lastTime and nextGridStep carry the
 * position between calls and must move together with the steps taken.
 */
#include "main/showrenderer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "main/demo.h"

// Minus infinity as the last time lets the first request reach any time up to the end and keeps
// grid step 0 from being skipped.
ShowRenderer::ShowRenderer(Demo& d, double stepsPerSecond)
    : demo(d),
      lastTime(-std::numeric_limits<double>::infinity()),
      seeker(d, std::clamp(stepsPerSecond, 1e-3, maxStepsPerSecond)) {
    demo.setPlaying(true);
    demo.placeSliders(-1, -1, 1, 1);
}

ShowRenderer::~ShowRenderer() = default;

double ShowRenderer::showEnd() const { return showSpan(demo.score()).end; }

// A time equal to the last step passes, so a frame can be drawn again there; NaN and infinities
// fail.
bool ShowRenderer::reachable(double time) const { return std::isfinite(time) && time <= showEnd() && time >= lastTime; }

// The callback copies `inspect` but refers to this renderer, so it must not outlive it. Without
// glFinish the time would cover only the queuing of GL work.
std::function<void()> ShowRenderer::timed(std::chrono::steady_clock::time_point start,
                                          const std::function<void()>& inspect) {
    return [this, start, inspect] {
        glFinish();
        frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (inspect) inspect();
    };
}

// The comparison is strict: a step exactly at `time` is left for renderAt to draw. With 10 steps
// per second from -3, a first call for -2.75 takes steps 0 to 2 and leaves nextGridStep at 3.
void ShowRenderer::stepGridBefore(double time) {
    for (double t = seeker.grid().timeOf(nextGridStep); t < time; t = seeker.grid().timeOf(++nextGridStep)) {
        if (t <= lastTime) continue;  // the grid restarts after a step span
        seeker.takeStep(nextGridStep);
        lastTime = t;
    }
}

bool ShowRenderer::advanceTo(double time) {
    if (!reachable(time)) return false;
    stepGridBefore(time);
    return true;
}

bool ShowRenderer::renderAt(double time, const std::function<void()>& inspect) {
    if (!reachable(time)) return false;
    stepGridBefore(time);
    // Taken after the catch-up steps, so their cost stays out of the frame's time.
    const auto start = std::chrono::steady_clock::now();
    // On the grid, the frame is the grid step itself; between grid steps it is an extra step
    // that is undone once inspected, so every later frame is the same with or without it.
    if (time == seeker.grid().timeOf(nextGridStep) && time > lastTime) {
        // The grid test is exact equality, so a time computed differently from timeOf may miss it.
        // A grid time that a step span has already reached is not stepped twice; it is drawn
        // undone.
        seeker.takeStepDrawn(nextGridStep, timed(start, inspect), passTimer);
        lastTime = time;
        ++nextGridStep;
    } else {
        seeker.drawUndone(time, {}, timed(start, inspect), passTimer);
    }
    return true;
}

ShowFrame ShowRenderer::capture(double time) {
    ShowFrame frame;
    // The read-back has to happen inside the callback, while the frame's results are still in
    // place.
    renderAt(time, [&] { frame = readFrame(); });
    return frame;
}

bool ShowRenderer::stepSpan(double time, double stepsPerSecond) {
    if (!reachable(time) || !(stepsPerSecond > 0.0 && stepsPerSecond <= maxStepsPerSecond)) return false;
    // Before any step lastTime is infinite and would make the step count meaningless.
    const double from = std::isfinite(lastTime) ? lastTime : showStart();
    // The count is rounded, so the real rate can differ a little: 0.25 s at 10 per second gives 3
    // steps.
    const int64_t steps = std::max<int64_t>(1, std::llround((time - from) * stepsPerSecond));
    for (int64_t j = 1; j <= steps; ++j) {
        // The last step uses `time` itself, so rounding cannot make it land beside the target.
        const double t = j == steps ? time : from + (time - from) * static_cast<double>(j) / static_cast<double>(steps);
        // Asking for the time already reached takes no step and still succeeds.
        if (t <= lastTime) continue;
        seeker.keepOffGrid(t);
        lastTime = t;
    }
    return true;
}

ShowFrame ShowRenderer::readFrame() const {
    int w = 0;
    int h = 0;
    glfwGetFramebufferSize(demo.window, &w, &h);
    ShowFrame frame;
    frame.width = w;
    frame.height = h;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must arrive without padding, as the row copy below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows run bottom up; pictures are stored top down.
    frame.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, picture row 0 comes from GL row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(frame.rgba.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row);
    return frame;
}

std::vector<PointRecord> ShowRenderer::readPoints() const {
    std::vector<PointRecord> records(demo.pointCloud.nbPoints);
    // Makes shader writes to the buffer visible to the read that follows.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glGetNamedBufferSubData(demo.pointCloud.vertexBuffer, 0,
                            static_cast<GLsizeiptr>(records.size() * sizeof(PointRecord)), records.data());
    return records;
}

int32_t ShowRenderer::layerWidth() const { return demo.filter->framebuffers[0]->width; }

int32_t ShowRenderer::layerHeight() const { return demo.filter->framebuffers[0]->height; }

std::vector<float> ShowRenderer::readLayer(int index) const {
    if (index < 0 || index > 2) return {};
    const Framebuffer& target = *demo.filter->framebuffers[static_cast<size_t>(index)];
    std::vector<float> texels(static_cast<size_t>(target.width) * target.height * 4);
    glGetTextureImage(target.textures[0], 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}
