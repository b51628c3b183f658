#pragma once
// Stereo sample storage used for every bus of the mix.

#include <cstddef>
#include <vector>

namespace synth {

// Two channels of floating-point samples of equal length, nominally within -1..1.
struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;

    StereoBuffer() = default;
    explicit StereoBuffer(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}

    std::size_t frames() const { return left.size(); }
};

} // namespace synth
