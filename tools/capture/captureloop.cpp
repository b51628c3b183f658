#include "capture/captureloop.h"

#include <sstream>

namespace capture {

LoopResult captureFrames(ShowRenderer& renderer, const FrameSpan& span, PixelReadback& readback, EncoderThread& encoder,
                         const std::atomic<bool>& stop, const std::function<void()>& progress) {
    LoopResult result;
    int64_t rendered = 0;
    // Hands the oldest frame in flight to the encoder; false when the encoder has failed.
    auto handOver = [&]() {
        std::vector<uint8_t>* picture = encoder.acquire();
        if (!picture) return false;
        readback.collect(result.frames, picture->data());
        encoder.submit(picture);
        ++result.frames;
        if (progress) progress();
        return true;
    };
    bool encoderFailed = false;
    for (; rendered < span.count && !encoderFailed; ++rendered) {
        if (stop.load()) {
            result.interrupted = true;
            break;
        }
        const double time = span.showTime(span.first + rendered);
        const int64_t index = rendered;
        if (!renderer.renderAt(time, [&] { readback.start(index); })) {
            std::ostringstream message;
            message << "the renderer cannot take show time " << time;
            result.failed = true;
            result.error = message.str();
            break;
        }
        // The ring is full: the oldest frame must leave before the next one is read.
        if (rendered + 1 - result.frames == readback.depth()) encoderFailed = !handOver();
    }
    while (!encoderFailed && result.frames < rendered) encoderFailed = !handOver();
    if (encoderFailed) result.failed = true;  // the reason comes from the encoder's finish
    return result;
}

}  // namespace capture
