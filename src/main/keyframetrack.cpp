#include "main/keyframetrack.h"

#include <algorithm>
#include <cmath>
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
    const uint64_t n = keys.size();
    if (n == 0) {
        return 0.0f;
    }

    while (cursor < n) {
        const uint64_t i = cursor;
        // Only the end of the segment is tested: a t before keys[i] still uses segment i,
        // which is what extrapolates backwards before the first key.
        if (i < n - 1 && t < keys[i + 1].time) {
            const Keyframe& from = keys[i];
            const Keyframe& to = keys[i + 1];
            const float span = to.time - from.time;
            if (span == 0.0f) {
                // Only reachable before a jump pair whose first key is current; the
                // segment has no length, so its start value is the only sensible answer.
                return from.value;
            }
            const float c = (t - from.time) / span;
            switch (from.interpolation) {
            case Linear:
                return (1.0f - c) * from.value + c * to.value;
            case Cosine: {
                // The ease is computed in double with this truncated pi and only then
                // rounded, so that every build produces the same curve.
                const float d = static_cast<float>((1.0 - std::cos(static_cast<double>(c) * 3.14159265)) * 0.5);
                return (1.0f - d) * from.value + d * to.value;
            }
            default:
                return from.value;
            }
        }
        cursor = i + 1;
    }

    const Keyframe& last = keys[n - 1];
    if (n >= 2 && last.interpolation == Linear) {
        const Keyframe& before = keys[n - 2];
        const float span = last.time - before.time;
        // A jump pair at the end leaves no slope to continue along.
        if (span != 0.0f) {
            return last.value + (last.value - before.value) / span * (t - last.time);
        }
    }
    return last.value;
}

void KeyframeTrack::rewind() {
    sortByTime(keys);
    cursor = 0;
}
