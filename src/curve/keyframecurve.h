#pragma once
// Keyframed curves over show time: the kinds of interpolation between keys and the sampling
// of a curve between them. GL-free, and below both the score (whose channels are such
// curves) and the production's tracks (main/keyframetrack.h), which sample them the same
// way, bit for bit.

#include <cmath>
#include <cstdint>

// How the curve continues from a keyframe to the next one. Stored in a keyframe as a plain
// 32-bit code; codes other than these three behave as Step.
enum Interpolation : int32_t {
    Linear = 0,  // straight line; past the last key, extrapolated through the last two keys
    Cosine = 1,  // cosine ease; past the last key, holds the last value
    Step = 2,    // holds this key's value until the next key and past the last key
};

struct Keyframe {
    float time;             // seconds of show time
    float value;
    int32_t interpolation;  // an Interpolation code; governs the segment that starts here
};

// The curve through the `n` keys that `keyAt(i)` gives (sorted as a track sorts them), at
// show time t, continuing from the segment at `cursor` and moving it forward: what
// KeyframeTrack::sample gives, for callers that keep their keys in records of their own.
template <class KeyAt>
float sampleCurve(uint64_t n, const KeyAt& keyAt, uint64_t& cursor, float t) {
    if (n == 0) {
        return 0.0f;
    }

    while (cursor < n) {
        const uint64_t i = cursor;
        // Only the end of the segment is tested: a t before key i still uses segment i,
        // which is what extrapolates backwards before the first key.
        if (i < n - 1 && t < keyAt(i + 1).time) {
            const Keyframe& from = keyAt(i);
            const Keyframe& to = keyAt(i + 1);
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

    const Keyframe& last = keyAt(n - 1);
    if (n >= 2 && last.interpolation == Linear) {
        const Keyframe& before = keyAt(n - 2);
        const float span = last.time - before.time;
        // A jump pair at the end leaves no slope to continue along.
        if (span != 0.0f) {
            return last.value + (last.value - before.value) / span * (t - last.time);
        }
    }
    return last.value;
}
