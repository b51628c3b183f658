/*
 * Keeps the pass times of recent frames in a queue ordered by arrival and turns them into display
 * rows. New frames enter at the back and old ones leave at the front, so times handed in must not
 * run backwards. The means are worked out afresh from the queue on each call.
 */
#include "editor/overlay/passfigures.h"

#include <cstdio>

namespace {

std::string milliseconds(const std::optional<double>& ms) {
    if (!ms) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", *ms);
    return text;
}

}  // namespace

PassFigures::PassFigures(double windowSeconds) : windowSeconds(windowSeconds) {}

void PassFigures::add(const PassTimes& times, double now) {
    // The last number outlives its entry, so a frame that has aged out is not counted again when
    // handed in once more.
    if (!lastFrame || times.frame > *lastFrame) {
        window.push_back({times, now});
        lastFrame = times.frame;
    }
    expire(now);
}

void PassFigures::expire(double now) {
    while (!window.empty() && now - window.front().arrived >= windowSeconds) window.pop_front();
}

void PassFigures::clear() {
    window.clear();
    // Forgotten too, so that frame numbers may start again from a lower value.
    lastFrame.reset();
}

std::optional<double> PassFigures::mean(Pass pass) const {
    const size_t k = static_cast<size_t>(pass);
    double sum = 0.0;
    size_t count = 0;
    for (const Entry& entry : window) {
        if (!entry.times.ran[k]) continue;
        sum += entry.times.ms[k];
        ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / static_cast<double>(count);
}

std::optional<double> PassFigures::total() const {
    if (window.empty()) return std::nullopt;
    double sum = 0.0;
    for (const Entry& entry : window)
        for (size_t k = 0; k < passCount; ++k)
            if (entry.times.ran[k]) sum += entry.times.ms[k];
    // Divided by all frames, unlike mean: passes of 4 and 2 ms, the second run in one of two
    // frames, total 5 ms though their means add up to 6.
    return sum / static_cast<double>(window.size());
}

std::vector<PassRow> passRows(const PassFigures& figures, const std::string& method) {
    std::vector<PassRow> rows;
    const size_t frames = figures.frames();
    std::string count = frames == 0 ? "no frame" : std::to_string(frames);
    if (frames == 1) count += " frame";
    if (frames > 1) count += " frames";
    rows.push_back({"passes (" + method + ")", count});
    for (size_t k = 0; k < passCount; ++k) {
        const Pass pass = static_cast<Pass>(k);
        rows.push_back({passName(pass), milliseconds(figures.mean(pass))});
    }
    rows.push_back({"total", milliseconds(figures.total())});
    return rows;
}
