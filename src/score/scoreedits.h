#pragma once
// The edits the editor makes to a score, as pure functions: each takes a score and returns
// the new one, with where the keys it made or moved now are (the editor's selection after
// it). Nothing here keeps state but a Recorder, which is itself a plain value. GL-free.
//
// Keys are addressed by list, channel and index. A reference that names no key of the score
// (a channel outside 0..11, an index past the channel's keys) is ignored, as is a reference
// given twice. Keys of a channel stay in time order; keys at the same time keep their order
// (a jump: the first ends the segment leading to that time, the second starts the next one).
// A key's comments go where the key goes; keys an edit makes have none, and a clipboard
// carries no comments.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "curve/keyframecurve.h"
#include "score/score.h"

// One channel of one list: where keys are inserted, pasted or recorded.
struct LaneRef {
    ScoreList list = ScoreList::A;
    int32_t channel = 0;

    auto operator<=>(const LaneRef&) const = default;
};

// One key: its channel and its index among the channel's keys.
struct KeyRef {
    ScoreList list = ScoreList::A;
    int32_t channel = 0;
    size_t index = 0;

    LaneRef lane() const { return {list, channel}; }
    auto operator<=>(const KeyRef&) const = default;
};

// The score an edit made, and the keys it made, moved or changed in their new places, in
// order (by lane, then index). Empty when the edit leaves no key to select (a deletion).
struct EditResult {
    Score score;
    std::vector<KeyRef> keys;
};

// The kind of curve a channel has at `time`: that of the last key at or before it; before
// the first key the first key's, whose segment the curve extends backwards; Step on a
// channel without keys (the default track's).
int32_t interpolationAt(const ScoreChannel& channel, float time);

// `key` on `lane`, after every key at or before its time, so inserting at a jump's time
// lands after the pair.
EditResult insertKey(const Score& score, LaneRef lane, Keyframe key);

// The score without the keys `refs` name.
EditResult deleteKeys(const Score& score, const std::vector<KeyRef>& refs);

// Each named key's interpolation moved on by its own kind: linear -> cosine -> step ->
// linear. A code that is none of the three (it behaves as step) becomes linear.
EditResult cycleInterpolation(const Score& score, const std::vector<KeyRef>& refs);

// A jump on `lane` at `time`: the curve's value there (sampleChannel) ends the segment
// leading to it, and `newValue` starts the next one with the kind of curve the channel had
// there (interpolationAt). Both go after every key at or before `time`; the first of them
// is a Step key (its segment has no length, so its kind changes no value). When the last
// key at or before `time` is exactly at it, that key already ends the segment there and
// only the second key is added. The result's keys are the pair.
EditResult makeJump(const Score& score, LaneRef lane, float time, float newValue);

// The named keys' times shifted by `dt` and values by `dv`, in float. Each channel is put
// back in time order with the moved keys in their own order: when moving later (dt > 0) a
// moved key lands after the unmoved keys at its new time, when moving earlier before them,
// so a jump pair moved together stays a pair in its order, and a key dragged onto another
// key's time has passed over it. When no moved key's time changes (dt = 0, or too small for
// the float times), every key keeps its place. Snapping is the caller's.
EditResult moveKeys(const Score& score, const std::vector<KeyRef>& refs, float dt, float dv);

// The key `ref` names given exactly `time` and `value` (the typed fields), placed by the
// rule of moveKeys for the direction its time moved in. Nothing changes, and the result has
// no keys, when `ref` names no key.
EditResult setKey(const Score& score, KeyRef ref, float time, float value);

// Keys copied for pasting: each key's lane and its keyframe, the time relative to the
// earliest copied key, in order by lane, then time (a jump pair in its order).
struct Clip {
    std::vector<std::pair<LaneRef, Keyframe>> keys;

    bool operator==(const Clip& other) const;
};

Clip copyKeys(const Score& score, const std::vector<KeyRef>& refs);

// The clip's keys at show time `at` plus their relative times, on their own lanes or, with
// `onto`, all on that one lane (in time order, keys of the same time in the clip's order).
// Each pasted key goes after the keys already at its time, the clip's keys of one lane in
// their order. The result's keys are the pasted ones.
EditResult pasteKeys(const Score& score, const Clip& clip, float at, std::optional<LaneRef> onto = std::nullopt);

// `seconds` of silence inserted at `at` on every channel: each key later than `at` moves
// later by `seconds`; a key exactly at `at` (the playhead) stays. Markers stay where they
// are: they mark the music, which does not move. A `seconds` that is not above zero changes
// nothing.
Score insertTime(const Score& score, float at, float seconds);

// The `seconds` after `at` cut out on every channel: keys in (at, at + seconds] are removed
// and later keys move earlier by `seconds` (never to before `at`, which float rounding
// could otherwise do). Markers stay where they are, as for insertTime. A `seconds` that is
// not above zero changes nothing.
Score removeTime(const Score& score, float at, float seconds);

// One recording pass over one lane: the values a user plays in with a slider while the
// show runs, fed at successive grid times, written as keys. Successive keys that lie on a
// line are thinned: a recorded key is dropped while every sample since the key before it
// lies within `tolerance` of the line from that key to the newest one, so a straight drag
// leaves its two ends and no sample is ever further than `tolerance` from the thinned
// curve. The tolerance is 1e-4 of the span of the channel's usual range.
//
// The recorded keys replace every key the lane had inside the recorded span (first to last
// recorded time, both included). They are Linear (the curve follows the drag between
// them), but the last one is Step when no key of the lane follows it, so the curve holds
// the value the drag ended on instead of extending its last slope. Likewise, when no key
// of the lane comes before the span and the first recorded key is Linear, a Step key with
// the first value goes before it at the same time, so the curve holds that value before
// the pass instead of extending the first recorded slope backwards. A plain value: copy it
// to keep a pass's state.
class Recorder {
public:
    // A pass over `lane` of `base`, the score before the pass.
    Recorder(Score base, LaneRef lane);

    // The value recorded at `time`. A time that is not later than the last one fed is
    // ignored: the caller feeds each grid time once, as the playhead crosses it, and starts
    // a new pass when the playhead loops.
    void add(float time, float value);

    // The base score with the recorded keys in place of the lane's keys in the span; the
    // base score itself before the first value.
    Score score() const;

    // The recorded keys after thinning, as add left them (the last one's kind not yet
    // decided).
    const std::vector<Keyframe>& keys() const { return kept; }
    LaneRef lane() const { return target; }
    float tolerance() const { return allowed; }

private:
    Score base;
    LaneRef target;
    float allowed = 0.0f;
    std::vector<Keyframe> kept;
    // Every sample after the second to last kept key, up to and including the last one:
    // what dropping the last kept key would have to stay close to.
    std::vector<Keyframe> sinceAnchor;
};
