/*
 * Converts between show time, frame indices and audio sample positions. Frame indices count from
 * the show's start, and sample counts are rounded to the nearest whole sample.
 */
#include "capture/framespan.h"

#include <cmath>

#include "timeline/timeline.h"

namespace capture {

namespace {

// The first frame index whose time is at or after `time`.
int64_t firstFrameAtOrAfter(double time, int fps) {
    const double position = (time - timeline::showStart) * fps;
    const double nearest = std::round(position);
    // Rounding error can put 0.1 s at 30 fps a hair above position 93, and ceil alone would then
    // skip to 94.
    if (std::abs(position - nearest) < 1e-6) return static_cast<int64_t>(nearest);
    return static_cast<int64_t>(std::ceil(position));
}

}  // namespace

double FrameSpan::showTime(int64_t k) const {
    return timeline::showStart + static_cast<double>(k) / static_cast<double>(fps);
}

double FrameSpan::wavStart() const { return timeline::wavTime(showTime(first)); }

double FrameSpan::seconds() const { return static_cast<double>(count) / fps; }

int64_t FrameSpan::samplesFor(int64_t frames, int rate) const {
    // Exact integer arithmetic: at 44100 Hz and 60 fps a frame is 735 samples.
    return (frames * rate + fps / 2) / fps;
}

int64_t FrameSpan::firstSample(int rate) const { return (first * rate + fps / 2) / fps; }

FrameSpan frameSpan(double from, double to, int fps) {
    FrameSpan span;
    span.fps = fps;
    // Returns with count 0, before fps or the times reach the frame arithmetic.
    if (fps <= 0 || !std::isfinite(from) || !std::isfinite(to)) return span;
    span.first = firstFrameAtOrAfter(from, fps);
    const int64_t end = firstFrameAtOrAfter(to, fps);
    span.count = end > span.first ? end - span.first : 0;
    return span;
}

double simulationRate(int fps) {
    constexpr int minimum = 30;
    // Division rounded up: 24 fps gives 53 / 24 = 2, so 48 steps; 60 fps gives 1. Needs fps above
    // 0.
    const int multiple = (minimum + fps - 1) / fps;
    return static_cast<double>(fps * multiple);
}

}  // namespace capture
