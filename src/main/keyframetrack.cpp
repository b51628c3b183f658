#include "main/keyframetrack.h"

#include <algorithm>
#include <utility>

namespace {

void sortByTime(std::vector<Keyframe>& keys) {
    // Stable, so that the two keys of a jump keep the order they were written in.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace

KeyframeTrack::KeyframeTrack(std::vector<Keyframe> keys) : keys(std::move(keys)) {
    sortByTime(this->keys);
}

float KeyframeTrack::sample(float t) {
    return sampleCurve(keys.size(), [this](uint64_t i) -> const Keyframe& { return keys[i]; }, cursor, t);
}

void KeyframeTrack::rewind() {
    sortByTime(keys);
    cursor = 0;
}
