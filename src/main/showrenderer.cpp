#include "main/showrenderer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "logger/logger.h"
#include "main/demo.h"

namespace {

// Clock at show time -3. Floats in [2^14, 2^15) are 2^-9 s apart: fine enough for the
// show, coarse enough that the timer's drift between setting and reading stays inside one.
constexpr double startClock = 16384.0;
// Attempts at one step before accepting whatever the clock read; each slip needs the
// thread to be held up for most of 2 ms right between setting and reading the timer.
constexpr int maxAttempts = 16;

}  // namespace

ShowRenderer::StateCopy::StateCopy(const Demo& d)
    : demo(d), pointBytes(static_cast<GLsizeiptr>(d.pointCloud.nbPoints * sizeof(PointRecord))) {
    const std::pair<GLuint*, GLsizeiptr> copies[] = {{&points, pointBytes}, {&gameState, 96}, {&appInfo, 16}};
    for (const auto& [name, bytes] : copies) {
        glCreateBuffers(1, name);
        glNamedBufferStorage(*name, bytes, nullptr, 0);
    }
}

ShowRenderer::StateCopy::~StateCopy() {
    const GLuint names[] = {points, gameState, appInfo};
    glDeleteBuffers(3, names);
}

void ShowRenderer::StateCopy::save() {
    // The compute passes wrote these buffers through storage blocks; copies read them as
    // buffer objects.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glCopyNamedBufferSubData(demo.pointCloud.vertexBuffer, points, 0, 0, pointBytes);
    glCopyNamedBufferSubData(demo.gameStateBuffer, gameState, 0, 0, 96);
    glCopyNamedBufferSubData(demo.appInfoBuffer, appInfo, 0, 0, 16);
}

void ShowRenderer::StateCopy::restore() {
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glCopyNamedBufferSubData(points, demo.pointCloud.vertexBuffer, 0, 0, pointBytes);
    glCopyNamedBufferSubData(gameState, demo.gameStateBuffer, 0, 0, 96);
    glCopyNamedBufferSubData(appInfo, demo.appInfoBuffer, 0, 0, 16);
}

ShowRenderer::ShowRenderer(Demo& d, double stepsPerSecond)
    : demo(d),
      rate(std::clamp(stepsPerSecond, 1e-3, maxStepsPerSecond)),
      lastClock(std::nextafter(clockFor(showStart), 0.0f)),
      stepGuard(d),
      frameGuard(d) {
    demo.ui->setGeometry(-1, -1, 1, 1);
    demo.playing = true;
    demo.timeOffset = static_cast<float>(showStart - startClock);
    for (KeyframeTrack& track : demo.tracksA) track.rewind();
    for (KeyframeTrack& track : demo.tracksB) track.rewind();
}

ShowRenderer::~ShowRenderer() = default;

float ShowRenderer::clockFor(double time) { return static_cast<float>(startClock + (time - showStart)); }

double ShowRenderer::quantise(double time) { return static_cast<double>(clockFor(time)) - startClock + showStart; }

float ShowRenderer::gridClock(int64_t k) const {
    return clockFor(showStart + static_cast<double>(k) / rate);
}

double ShowRenderer::showTime() const { return static_cast<double>(lastClock) - startClock + showStart; }

bool ShowRenderer::reachable(double time) const {
    return time <= showEnd && clockFor(time) >= lastClock && std::isfinite(time);
}

void ShowRenderer::step(float clock, bool render) {
    // The timer is set just above the midpoint between `clock` and the float below it, so
    // the reading rounds to `clock` unless it lags by more than about one float step (the
    // spacing halves below a power of two). GLFW's own conversions lose under a nanosecond.
    const float below = std::nextafter(clock, 0.0f);
    const double timerSetting = clock - 0.5 * static_cast<double>(clock - below) * (1.0 - 1.0 / 64.0);
    auto start = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        stepGuard.save();
        start = std::chrono::steady_clock::now();
        glfwSetTime(timerSetting);
        demo.update();
        if (demo.appInfo[2] == clock) break;
        if (attempt == maxAttempts) {
            LOG(Warning) << "The clock slipped on every attempt at show time " << demo.showTime()
                         << "; later frames may differ from run to run";
            break;
        }
        // The thread was held up between setting and reading the timer: undo the step. The
        // tracks may have moved past a key, so they search again from their start.
        stepGuard.restore();
        for (KeyframeTrack& track : demo.tracksA) track.rewind();
        for (KeyframeTrack& track : demo.tracksB) track.rewind();
    }
    if (render) {
        demo.render();
        glFinish();
        frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rendered = true;
    } else {
        // The frame loop's render uploads AppInfo; the next update's passes read it.
        demo.uploadAppInfo();
    }
}

void ShowRenderer::stepGridBefore(float clock) {
    for (float c = gridClock(nextGridStep); c < clock; c = gridClock(++nextGridStep)) {
        if (c <= lastClock) continue;  // the grid restarts after a step span
        step(c, !rendered);
        lastClock = c;
    }
}

bool ShowRenderer::advanceTo(double time) {
    if (!reachable(time)) return false;
    stepGridBefore(clockFor(time));
    return true;
}

bool ShowRenderer::renderAt(double time, const std::function<void()>& inspect) {
    if (!reachable(time)) return false;
    const float clock = clockFor(time);
    stepGridBefore(clock);
    // On the grid, the frame is the grid step itself; between grid steps it is an extra step
    // that is undone once inspected, so every later frame is the same with or without it.
    const bool onGrid = clock == gridClock(nextGridStep) && clock > lastClock;
    if (!onGrid) frameGuard.save();
    step(clock, true);
    if (inspect) inspect();
    if (onGrid) {
        lastClock = clock;
        ++nextGridStep;
    } else {
        frameGuard.restore();
    }
    return true;
}

ShowFrame ShowRenderer::capture(double time) {
    ShowFrame frame;
    renderAt(time, [&] { frame = readFrame(); });
    return frame;
}

bool ShowRenderer::stepSpan(double time, double stepsPerSecond) {
    if (!reachable(time) || !(stepsPerSecond > 0.0 && stepsPerSecond <= maxStepsPerSecond)) return false;
    const double from = showTime();
    const int64_t steps = std::max<int64_t>(1, std::llround((time - from) * stepsPerSecond));
    for (int64_t j = 1; j <= steps; ++j) {
        const float c = j == steps ? clockFor(time) : clockFor(from + (time - from) * static_cast<double>(j) / steps);
        if (c <= lastClock) continue;
        step(c, !rendered);
        lastClock = c;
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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows run bottom up; pictures are stored top down.
    frame.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(frame.rgba.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row);
    return frame;
}

std::vector<PointRecord> ShowRenderer::readPoints() const {
    std::vector<PointRecord> records(demo.pointCloud.nbPoints);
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
