#pragma once
// Stereo sample storage and windows onto it.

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

// `frames` frames of two channels owned elsewhere (a buffer or part of one).
struct StereoView {
    float* left = nullptr;
    float* right = nullptr;
    std::size_t frames = 0;
};

// The frames of `buffer` from `first` on, at most `count` of them.
inline StereoView viewOf(StereoBuffer& buffer, std::size_t first = 0, std::size_t count = ~std::size_t{0}) {
    if (first >= buffer.frames()) return {};
    const std::size_t available = buffer.frames() - first;
    return {buffer.left.data() + first, buffer.right.data() + first, count < available ? count : available};
}

}  // namespace synth
