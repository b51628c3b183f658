#include "score/scoreedits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace {

bool validLane(LaneRef lane) { return lane.channel >= 0 && lane.channel < scoreChannelCount; }

ScoreChannel& channelOf(Score& score, LaneRef lane) { return score.list(lane.list)[static_cast<size_t>(lane.channel)]; }
const ScoreChannel& channelOf(const Score& score, LaneRef lane) {
    return score.list(lane.list)[static_cast<size_t>(lane.channel)];
}

// The keys `refs` name, by lane, each lane's indices ascending and once each.
std::map<LaneRef, std::vector<size_t>> keysByLane(const Score& score, const std::vector<KeyRef>& refs) {
    std::map<LaneRef, std::vector<size_t>> lanes;
    for (const KeyRef& ref : refs) {
        if (!validLane(ref.lane()) || ref.index >= channelOf(score, ref.lane()).keys.size()) continue;
        lanes[ref.lane()].push_back(ref.index);
    }
    for (auto& [lane, indices] : lanes) {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    }
    return lanes;
}

// Index of the first key later than `time`: where a key goes that comes after every key
// at or before its time.
size_t afterKeysAt(const std::vector<ScoreKey>& keys, float time) {
    const auto at =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ScoreKey& key) { return t < key.key.time; });
    return static_cast<size_t>(at - keys.begin());
}

// Merges `added` (in time order) into `existing` (in time order): an added key goes after
// the existing keys at its time when `addedAfter`, else before them. Returns the merged
// keys and writes the indices the added keys ended at, in their order, to `placed`.
std::vector<ScoreKey> mergeKeys(std::vector<ScoreKey> existing, std::vector<ScoreKey> added, bool addedAfter,
                                std::vector<size_t>& placed) {
    std::vector<ScoreKey> merged;
    merged.reserve(existing.size() + added.size());
    size_t e = 0;
    size_t a = 0;
    while (e < existing.size() || a < added.size()) {
        bool takeAdded = e == existing.size();
        if (!takeAdded && a < added.size()) {
            const float ta = added[a].key.time;
            const float te = existing[e].key.time;
            takeAdded = ta < te || (ta == te && !addedAfter);
        }
        if (takeAdded) {
            placed.push_back(merged.size());
            merged.push_back(std::move(added[a++]));
        } else {
            merged.push_back(std::move(existing[e++]));
        }
    }
    return merged;
}

int32_t nextInterpolation(int32_t kind) {
    switch (kind) {
        case Linear:
            return Cosine;
        case Cosine:
            return Step;
        default:
            return Linear;
    }
}

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The named keys of each lane changed by `change` and the lane put back in order: moved
// keys go after the unmoved keys at their new time when `later`, before them otherwise.
// A lane in which no moved key's time changed keeps every key in its place, so a change of
// value alone never reorders a jump pair.
template <class Change>
EditResult relocate(const Score& score, const std::vector<KeyRef>& refs, bool later, const Change& change) {
    EditResult result{score, {}};
    for (const auto& [lane, indices] : keysByLane(score, refs)) {
        std::vector<ScoreKey>& keys = channelOf(result.score, lane).keys;
        std::vector<ScoreKey> moved;
        std::vector<ScoreKey> staying;
        bool timeChanged = false;
        size_t next = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (next < indices.size() && indices[next] == i) {
                ++next;
                ScoreKey key = keys[i];
                key.key = change(key.key);
                timeChanged = timeChanged || !sameBits(key.key.time, keys[i].key.time);
                moved.push_back(std::move(key));
            } else {
                staying.push_back(keys[i]);
            }
        }
        std::vector<size_t> placed;
        if (timeChanged) {
            // Shifting every moved key by the same amount keeps them in order, but a single
            // key given a time of its own may not be; stable, so equal times keep their order.
            std::stable_sort(moved.begin(), moved.end(),
                             [](const ScoreKey& a, const ScoreKey& b) { return a.key.time < b.key.time; });
            keys = mergeKeys(std::move(staying), std::move(moved), later, placed);
        } else {
            for (size_t m = 0; m < indices.size(); ++m) keys[indices[m]] = std::move(moved[m]);
            placed = indices;
        }
        for (const size_t index : placed) result.keys.push_back({lane.list, lane.channel, index});
    }
    return result;
}

}  // namespace

int32_t interpolationAt(const ScoreChannel& channel, float time) {
    if (channel.keys.empty()) return defaultKeys().front().interpolation;
    const size_t after = afterKeysAt(channel.keys, time);
    return channel.keys[after == 0 ? 0 : after - 1].key.interpolation;
}

EditResult insertKey(const Score& score, LaneRef lane, Keyframe key) {
    EditResult result{score, {}};
    if (!validLane(lane)) return result;
    std::vector<ScoreKey>& keys = channelOf(result.score, lane).keys;
    const size_t at = afterKeysAt(keys, key.time);
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), ScoreKey{key, {}});
    result.keys.push_back({lane.list, lane.channel, at});
    return result;
}

EditResult deleteKeys(const Score& score, const std::vector<KeyRef>& refs) {
    EditResult result{score, {}};
    for (const auto& [lane, indices] : keysByLane(score, refs)) {
        std::vector<ScoreKey>& keys = channelOf(result.score, lane).keys;
        // From the back, so the indices still to go keep naming their keys.
        for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(*index));
        }
    }
    return result;
}

EditResult cycleInterpolation(const Score& score, const std::vector<KeyRef>& refs) {
    EditResult result{score, {}};
    for (const auto& [lane, indices] : keysByLane(score, refs)) {
        std::vector<ScoreKey>& keys = channelOf(result.score, lane).keys;
        for (const size_t index : indices) {
            keys[index].key.interpolation = nextInterpolation(keys[index].key.interpolation);
            result.keys.push_back({lane.list, lane.channel, index});
        }
    }
    return result;
}

EditResult makeJump(const Score& score, LaneRef lane, float time, float newValue) {
    EditResult result{score, {}};
    if (!validLane(lane)) return result;
    const ScoreChannel& before = channelOf(score, lane);
    const float value = sampleChannel(before, time);
    const int32_t kind = interpolationAt(before, time);
    std::vector<ScoreKey>& keys = channelOf(result.score, lane).keys;
    const size_t at = afterKeysAt(keys, time);
    if (at > 0 && keys[at - 1].key.time == time) {
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), ScoreKey{{time, newValue, kind}, {}});
        result.keys = {{lane.list, lane.channel, at - 1}, {lane.list, lane.channel, at}};
        return result;
    }
    const ScoreKey pair[] = {{{time, value, Step}, {}}, {{time, newValue, kind}, {}}};
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), std::begin(pair), std::end(pair));
    result.keys = {{lane.list, lane.channel, at}, {lane.list, lane.channel, at + 1}};
    return result;
}

EditResult moveKeys(const Score& score, const std::vector<KeyRef>& refs, float dt, float dv) {
    return relocate(score, refs, dt > 0.0f, [&](Keyframe key) {
        key.time += dt;
        key.value += dv;
        return key;
    });
}

EditResult setKey(const Score& score, KeyRef ref, float time, float value) {
    if (!validLane(ref.lane()) || ref.index >= channelOf(score, ref.lane()).keys.size()) return {score, {}};
    const float was = channelOf(score, ref.lane()).keys[ref.index].key.time;
    return relocate(score, {ref}, time > was, [&](Keyframe key) {
        key.time = time;
        key.value = value;
        return key;
    });
}

bool Clip::operator==(const Clip& other) const {
    if (keys.size() != other.keys.size()) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Keyframe& a = keys[i].second;
        const Keyframe& b = other.keys[i].second;
        if (keys[i].first != other.keys[i].first || !sameBits(a.time, b.time) || !sameBits(a.value, b.value) ||
            a.interpolation != b.interpolation) {
            return false;
        }
    }
    return true;
}

Clip copyKeys(const Score& score, const std::vector<KeyRef>& refs) {
    Clip clip;
    for (const auto& [lane, indices] : keysByLane(score, refs)) {
        for (const size_t index : indices) clip.keys.emplace_back(lane, channelOf(score, lane).keys[index].key);
    }
    if (clip.keys.empty()) return clip;
    float earliest = clip.keys.front().second.time;
    for (const auto& entry : clip.keys) earliest = std::min(earliest, entry.second.time);
    for (auto& entry : clip.keys) entry.second.time -= earliest;
    return clip;
}

EditResult pasteKeys(const Score& score, const Clip& clip, float at, std::optional<LaneRef> onto) {
    EditResult result{score, {}};
    if (onto && !validLane(*onto)) return result;
    std::map<LaneRef, std::vector<ScoreKey>> added;
    for (const auto& [lane, key] : clip.keys) {
        const LaneRef target = onto.value_or(lane);
        if (!validLane(target)) continue;
        added[target].push_back({{at + key.time, key.value, key.interpolation}, {}});
    }
    for (auto& [lane, keys] : added) {
        // Keys from several lanes pasted onto one come in lane order; stable, so the keys of
        // one time keep the clip's order.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const ScoreKey& a, const ScoreKey& b) { return a.key.time < b.key.time; });
        std::vector<ScoreKey>& existing = channelOf(result.score, lane).keys;
        std::vector<size_t> placed;
        existing = mergeKeys(std::move(existing), std::move(keys), true, placed);
        for (const size_t index : placed) result.keys.push_back({lane.list, lane.channel, index});
    }
    return result;
}

Score insertTime(const Score& score, float at, float seconds) {
    Score result = score;
    if (!(seconds > 0.0f)) return result;
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (ScoreChannel& channel : result.list(list)) {
            for (ScoreKey& key : channel.keys) {
                if (key.key.time > at) key.key.time += seconds;
            }
        }
    }
    return result;
}

Score removeTime(const Score& score, float at, float seconds) {
    Score result = score;
    if (!(seconds > 0.0f)) return result;
    const float end = at + seconds;
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (ScoreChannel& channel : result.list(list)) {
            std::vector<ScoreKey> kept;
            for (ScoreKey& key : channel.keys) {
                if (key.key.time > at && key.key.time <= end) continue;
                if (key.key.time > end) key.key.time = std::max(key.key.time - seconds, at);
                kept.push_back(std::move(key));
            }
            channel.keys = std::move(kept);
        }
    }
    return result;
}

Recorder::Recorder(Score score, LaneRef lane) : base(std::move(score)), target(lane) {
    if (validLane(lane)) {
        const ValueRange range = channelOf(base, lane).usualRange();
        allowed = 1e-4f * (range.high - range.low);
    }
}

void Recorder::add(float time, float value) {
    if (!kept.empty() && !(time > kept.back().time)) return;
    const Keyframe sample{time, value, Linear};
    if (kept.size() >= 2) {
        // The last kept key may go when every sample since the key before it stays close
        // to the line from that key to this one; checking all of them, not just the last,
        // keeps a slow bend from drifting away one dropped key at a time.
        const Keyframe& anchor = kept[kept.size() - 2];
        const double span = static_cast<double>(time) - anchor.time;
        bool onLine = true;
        for (const Keyframe& s : sinceAnchor) {
            const double c = (static_cast<double>(s.time) - anchor.time) / span;
            const double line = anchor.value + c * (static_cast<double>(value) - anchor.value);
            if (std::abs(static_cast<double>(s.value) - line) > allowed) {
                onLine = false;
                break;
            }
        }
        if (onLine) {
            kept.pop_back();
        } else {
            sinceAnchor.clear();
        }
    } else {
        sinceAnchor.clear();
    }
    kept.push_back(sample);
    sinceAnchor.push_back(sample);
}

Score Recorder::score() const {
    Score result = base;
    if (kept.empty() || !validLane(target)) return result;
    const float from = kept.front().time;
    const float to = kept.back().time;
    std::vector<ScoreKey>& keys = channelOf(result, target).keys;
    std::vector<ScoreKey> merged;
    size_t i = 0;
    while (i < keys.size() && keys[i].key.time < from) merged.push_back(keys[i++]);
    while (i < keys.size() && keys[i].key.time <= to) ++i;
    const bool keyBefore = !merged.empty();
    const bool keyFollows = i < keys.size();
    const size_t first = merged.size();
    for (const Keyframe& key : kept) merged.push_back({key, {}});
    if (!keyFollows) merged.back().key.interpolation = Step;
    if (!keyBefore && merged[first].key.interpolation != Step) {
        const Keyframe hold{kept.front().time, kept.front().value, Step};
        merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(first), ScoreKey{hold, {}});
    }
    while (i < keys.size()) merged.push_back(keys[i++]);
    keys = std::move(merged);
    return result;
}
