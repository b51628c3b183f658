#pragma once
// Keyframed parameter curves over show time.
//
// A track is a short, time-sorted list of keyframes and a forward-only cursor. Show time
// only moves forward between restarts, so each sample starts from the segment the previous
// sample fell into instead of searching the whole list; every key is passed over at most
// once between two rewinds.

#include <cmath>
#include <cstdint>
#include <vector>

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
// show time t, continuing from the segment at `cursor` and moving it forward: the sampling
// of KeyframeTrack::sample, for callers that keep their keys in records of their own.
template <class KeyAt>
float sampleCurve(uint64_t n, const KeyAt& keyAt, uint64_t& cursor, float t);

// One parameter curve. Owns its keys by value; movable, not copyable.
//
// Keys are ordered by ascending time; keys with equal times keep the order in which they
// were given. Two consecutive keys with the same time are a jump: the first ends the
// segment leading up to that time, the second starts the one after it.
class KeyframeTrack {
public:
    // Index of the key at which the current segment starts: 0 after construction and
    // rewind, moved forward only by sample, at most keys.size().
    uint64_t cursor = 0;
    // The keys, sorted by time. Code that edits them calls rewind before sampling again.
    std::vector<Keyframe> keys;

    // A track without keys; it samples to 0.
    KeyframeTrack() = default;
    // Takes the keys and sorts them stably by time.
    explicit KeyframeTrack(std::vector<Keyframe> keys);

    KeyframeTrack(const KeyframeTrack&) = delete;
    KeyframeTrack& operator=(const KeyframeTrack&) = delete;
    KeyframeTrack(KeyframeTrack&&) noexcept = default;
    KeyframeTrack& operator=(KeyframeTrack&&) noexcept = default;

    // The curve's value at show time t, in single precision. Meant to be called with
    // non-decreasing t between rewinds: it never moves the cursor back, so an earlier t
    // evaluates the current segment's formula outside the segment (and a t before the
    // first key extrapolates the first segment backwards). Allocates nothing.
    //
    // Cases without a defined curve: no keys gives 0; a t before a pair of keys sharing a
    // time, while the cursor sits on the first of the pair, gives that key's value; a
    // Linear last key that shares its time with the key before it holds its value.
    float sample(float t);

    // Sorts the keys again (stably, by time) and moves the cursor back to the first key.
    void rewind();
};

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
