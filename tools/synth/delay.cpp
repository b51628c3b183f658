/*
 * Runs two equally long circular buffers that feed each other through lowpass filters, sharing one
 * position.
 */
#include "synth/delay.h"

#include <algorithm>
#include <cmath>

#include "synth/timing.h"

namespace synth {

PingPongDelay::PingPongDelay(double seconds, float feedback, double dampHz)
    : left(static_cast<std::size_t>(std::max(1L, std::lround(seconds * sampleRate)))),
      right(left.size()),
      feedback(std::clamp(feedback, 0.0f, 0.95f)) {
    dampLeft.setup(dampHz);
    dampRight.setup(dampHz);
    // Echoes of the low end only muddy the mix.
    lowCut.setup(180.0);
}

void PingPongDelay::process(StereoView bus) {
    for (std::size_t i = 0; i < bus.frames; ++i) {
        const float fromLeft = left[position];
        const float fromRight = right[position];
        const float input = lowCut.highpass(0.5f * (bus.left[i] + bus.right[i]));
        // Both old samples were read above, so neither write disturbs the crossing. With N frames
        // per line, a send sounds left after N, right after 2N, left again after 3N.
        left[position] = input + feedback * dampRight.lowpass(fromRight);
        right[position] = feedback * dampLeft.lowpass(fromLeft);
        bus.left[i] = fromLeft;
        bus.right[i] = fromRight;
        if (++position == left.size()) position = 0;
    }
}

}  // namespace synth
