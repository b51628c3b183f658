#pragma once
// The capture's frame loop: render each frame of the span with the offline renderer, read
// it back through the ring and hand it to the encoder thread.
//
// Needs the Demo's GL context current on the calling thread (see ShowRenderer).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "capture/encoderthread.h"
#include "capture/framespan.h"
#include "capture/pixelreadback.h"
#include "main/showrenderer.h"

namespace capture {

struct LoopResult {
    int64_t frames = 0;        // frames handed to the encoder
    bool interrupted = false;  // `stop` ended the loop early
    bool failed = false;       // rendering or the encoder failed; `error` says what
    std::string error;
};

// Renders frames span.first .. span.first + span.count - 1 at their show times, in order.
// When `stop` turns true the loop renders no further frame, but frames already rendered
// and in flight are still handed over. `progress` is called after each frame handed over
// (it may be empty). Leaves the encoder running: the caller finishes it.
LoopResult captureFrames(ShowRenderer& renderer, const FrameSpan& span, PixelReadback& readback, EncoderThread& encoder,
                         const std::atomic<bool>& stop, const std::function<void()>& progress);

}  // namespace capture
