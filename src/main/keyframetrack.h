#pragma once
// Keyframed parameter curves over show time.
//
// A track is a short, time-sorted list of keyframes and a forward-only cursor. Show time
// only moves forward between restarts, so each sample starts from the segment the previous
// sample fell into instead of searching the whole list; every key is passed over at most
// once between two rewinds.

#include <cstdint>
#include <vector>

#include "curve/keyframecurve.h"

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
