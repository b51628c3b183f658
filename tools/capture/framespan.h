#pragma once
// Which frames a capture takes and where its sound comes from. GL-free.
//
// Frame k (k counted from the show's start) shows show time -3 + k/fps exactly. A span
// [from, to) of show time holds the frames whose times lie in it; the video's time 0 is
// the first of them, and the soundtrack's samples from that frame's WAV time on go with
// it, so WAV time w plays at video time w whenever the span starts at the show's start.

#include <cstdint>

namespace capture {

struct FrameSpan {
    int64_t first = 0;  // index of the first frame, from the show's start
    int64_t count = 0;  // number of frames
    int fps = 60;

    // Show time of frame `k` (counted from the show's start).
    double showTime(int64_t k) const;
    // WAV time of the video's time 0.
    double wavStart() const;
    // Length of the video in seconds.
    double seconds() const;
    // Audio samples at `rate` that cover the first `frames` frames of the span.
    int64_t samplesFor(int64_t frames, int rate) const;
    // Index in the WAV, at `rate`, of the sample that plays with the span's first frame.
    int64_t firstSample(int rate) const;
};

// The frames of [from, to) at `fps`; `count` is 0 when none lies in it. Boundaries within
// a millionth of a frame of a frame time count as that frame time, so a span given in
// decimal seconds (0.1 at 30 fps) keeps the frames it names.
FrameSpan frameSpan(double from, double to, int fps);

// Steps per second of show time for the offline renderer: the smallest multiple of `fps`
// that is at least 30, so every frame is one of its steps and the simulation is never
// stepped more coarsely than the frame renderer's default.
double simulationRate(int fps);

}  // namespace capture
