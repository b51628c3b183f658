#include "score/score.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>

#include "platform/datafolder.h"

bool ScoreKey::operator==(const ScoreKey& other) const {
    // Bit for bit: a score read back must be the score that was written, -0 included.
    return std::bit_cast<uint32_t>(key.time) == std::bit_cast<uint32_t>(other.key.time) &&
           std::bit_cast<uint32_t>(key.value) == std::bit_cast<uint32_t>(other.key.value) &&
           key.interpolation == other.key.interpolation && notes == other.notes;
}

std::vector<Keyframe> ScoreChannel::keyframes() const {
    std::vector<Keyframe> frames;
    frames.reserve(keys.size());
    for (const ScoreKey& key : keys) frames.push_back(key.key);
    return frames;
}

std::string channelId(ScoreList list, int32_t channel) {
    std::string id(1, list == ScoreList::A ? 'A' : 'B');
    id += std::to_string(channel);
    return id;
}

std::string channelCaption(const Score& score, ScoreList list, int32_t channel) {
    std::string caption = channelId(list, channel);
    if (channel >= 0 && channel < scoreChannelCount) {
        const std::string& name = score.list(list)[static_cast<size_t>(channel)].name;
        if (!name.empty()) {
            caption += ' ';
            caption += name;
        }
    }
    return caption;
}

ShowSpan defaultSpan() { return {}; }

std::vector<TempoChange> defaultTempo() { return {TempoChange{}}; }

ShowSpan showSpan(const Score& score) { return score.span.value_or(defaultSpan()); }

std::string soundtrackPath(const Score& score) {
    if (!score.soundtrack) return soundtrackFile;
    // The logical form separates folders with backslashes, whichever the file wrote.
    std::string path = score.soundtrack->path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::vector<Keyframe> defaultKeys() { return {{0.0f, 0.5f, Step}}; }

float sampleChannel(const ScoreChannel& channel, float t) {
    if (channel.keys.empty()) return defaultKeys().front().value;
    // The keys are already in the order a track sorts them into, so a cursor over them
    // behaves as a fresh track's.
    uint64_t cursor = 0;
    return sampleCurve(
        channel.keys.size(), [&](uint64_t i) -> const Keyframe& { return channel.keys[i].key; }, cursor, t);
}

namespace {

bool sameKey(const Keyframe& a, const Keyframe& b) {
    return std::bit_cast<uint32_t>(a.time) == std::bit_cast<uint32_t>(b.time) &&
           std::bit_cast<uint32_t>(a.value) == std::bit_cast<uint32_t>(b.value) &&
           a.interpolation == b.interpolation;
}

// Where two channels' curves may start to differ, or nothing when their keys are the same.
std::optional<double> firstDifference(const ScoreChannel& before, const ScoreChannel& after) {
    const std::vector<Keyframe> a = before.keys.empty() ? defaultKeys() : before.keyframes();
    const std::vector<Keyframe> b = after.keys.empty() ? defaultKeys() : after.keyframes();
    size_t same = 0;
    while (same < a.size() && same < b.size() && sameKey(a[same], b[same])) ++same;
    if (same == a.size() && same == b.size()) return std::nullopt;
    // A curve changed at its first key is changed everywhere, since it is extended
    // backwards before it.
    if (same == 0) return -std::numeric_limits<double>::infinity();
    // Up to key same - 1 both curves are made of the same segments. A segment that steps
    // from there holds its value until the next key, whichever of the two comes first; any
    // other segment leads towards the next key's value (or, at the end, extends the last
    // two keys' line) from its start on.
    const Keyframe& from = a[same - 1];
    if (from.interpolation != Linear && from.interpolation != Cosine) {
        double until = std::numeric_limits<double>::infinity();
        if (same < a.size()) until = std::min(until, static_cast<double>(a[same].time));
        if (same < b.size()) until = std::min(until, static_cast<double>(b[same].time));
        return until;
    }
    return static_cast<double>(from.time);
}

}  // namespace

std::optional<double> firstChangedTime(const Score& before, const Score& after) {
    std::optional<double> first;
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (size_t k = 0; k < static_cast<size_t>(scoreChannelCount); ++k) {
            const std::optional<double> at = firstDifference(before.list(list)[k], after.list(list)[k]);
            if (at && (!first || *at < *first)) first = at;
        }
    }
    return first;
}

std::vector<ScoreSection> scoreSections(const Score& score, double showEnd) {
    std::vector<ScoreSection> sections;
    for (size_t m = 0; m < score.markers.size(); ++m) {
        const double from = score.markers[m].time;
        if (from >= showEnd) break;
        const double to = m + 1 < score.markers.size() ? std::min<double>(score.markers[m + 1].time, showEnd) : showEnd;
        sections.push_back({from, to, score.markers[m].name});
    }
    return sections;
}
