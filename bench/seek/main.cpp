// seek_bench: how long the editor takes to seek, at 1280x720.
//
// Opens the editor at show time -3 and first steps through the whole show once (a seek to
// the end, so every beat has its copy), reporting the cost of a simulation step and of a
// shown frame. Then it seeks to times spread over the show, each one already reached, in
// an order that jumps back and forth, and prints the mean, 95th percentile and worst wall
// time of a seek, up to its frame being drawn and finished (glFinish). The goal is under
// 1 s for every seek. Run from the repository root (data/shaders) with a display.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "editor/editor.h"
#include "main/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main() {
    EditorOptions options;
    options.at = timeline::showStart;
    // No music: the benchmark measures the picture's side only.
    Editor editor(options, "data\\shaders", "bench\\seek\\no-music.wav");
    if (!editor.initialized) return 1;

    auto start = Clock::now();
    editor.seek(timeline::showEnd);
    editor.finishSeek();
    glFinish();
    const double whole = secondsSince(start);
    const double steps = static_cast<double>(editor.simulationStep());
    std::printf("first pass -3..80 s: %.2f s for %.0f steps (%.2f ms a step, frame included)\n", whole, steps,
                1000.0 * whole / steps);

    start = Clock::now();
    constexpr int frames = 20;
    for (int i = 0; i < frames; ++i) editor.frame();
    glFinish();
    std::printf("paused frame at 1280x720: %.1f ms", 1000.0 * secondsSince(start) / frames);
    editor.onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    start = Clock::now();
    for (int i = 0; i < frames; ++i) editor.frame();
    glFinish();
    std::printf(" (%.1f ms without the time display)\n", 1000.0 * secondsSince(start) / frames);
    editor.onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);

    // Times all over the show, visited out of order: each seek goes back or far ahead.
    std::vector<double> targets;
    for (int i = 0; i < 40; ++i) {
        const double share = static_cast<double>((i * 17) % 40) / 40.0;
        targets.push_back(timeline::showStart + share * (timeline::showEnd - timeline::showStart) + 2.9);
    }
    std::vector<double> times;
    for (double target : targets) {
        start = Clock::now();
        editor.seek(std::min(target, timeline::showEnd));
        editor.finishSeek();
        glFinish();
        times.push_back(secondsSince(start));
    }
    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (double t : times) sum += t;
    const double p95 = times[static_cast<size_t>(0.95 * static_cast<double>(times.size() - 1) + 0.5)];
    std::printf(
        "seek to a time already reached (%zu seeks, each under a beat's worth of steps): mean %.0f ms, p95 %.0f ms, "
        "worst %.0f ms (goal: under 1000 ms)\n",
        times.size(), 1000.0 * sum / static_cast<double>(times.size()), 1000.0 * p95, 1000.0 * times.back());
    return times.back() < 1.0 ? 0 : 1;
}
