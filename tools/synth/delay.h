#pragma once
// A stereo ping-pong echo: the send enters on the left, every repeat crosses to the other
// side, and each pass through the loop loses level and treble like a tape echo.

#include <vector>

#include "synth/audiobuffer.h"
#include "synth/filter.h"

namespace synth {

class PingPongDelay {
public:
    // `seconds` between repeats, `feedback` (0..<1) the level kept per repeat, `dampHz` the
    // cutoff of the lowpass in the loop.
    PingPongDelay(double seconds, float feedback, double dampHz);
    // A copy holds the echoes so far and repeats them exactly as the original would (see
    // Reverb).
    PingPongDelay(const PingPongDelay&) = default;
    PingPongDelay& operator=(const PingPongDelay&) = default;

    // Replaces the send signal in `bus` by its echoes (the wet signal only); the echo
    // state carries over between calls.
    void process(StereoView bus);

private:
    std::vector<float> left;
    std::vector<float> right;
    std::size_t position = 0;
    float feedback;
    OnePole dampLeft;
    OnePole dampRight;
    OnePole lowCut;
};

}  // namespace synth
