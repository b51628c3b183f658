/*
 * Turns a score's channels into keyframe tracks and computes the filter's blend value. Lists built
 * here start full of default tracks, and install then overwrites those whose channel has keys;
 * lists passed in by a caller go through the same install and keep their other entries.
 */
#include "main/score.h"

#include <algorithm>
#include <cstddef>

#include "score/compiledscore.h"

namespace {

// The shorter of the two lists bounds the loop, so surplus channels or tracks are left alone.
void install(const std::array<ScoreChannel, scoreChannelCount>& channels, std::vector<KeyframeTrack>& tracks) {
    const std::size_t count = std::min(channels.size(), tracks.size());
    for (std::size_t k = 0; k < count; ++k) {
        if (!channels[k].keys.empty()) tracks[k] = KeyframeTrack(channels[k].keyframes());
    }
}

std::vector<KeyframeTrack> defaultTracks() {
    std::vector<KeyframeTrack> tracks;
    tracks.reserve(scoreChannelCount);
    for (int32_t k = 0; k < scoreChannelCount; ++k) {
        tracks.push_back(defaultTrack());
    }
    return tracks;
}

}  // namespace

KeyframeTrack defaultTrack() { return KeyframeTrack(defaultKeys()); }

KeyframeTrack channelTrack(const ScoreChannel& channel) {
    return KeyframeTrack(channel.keys.empty() ? defaultKeys() : channel.keyframes());
}

void installScore(const Score& score, std::vector<KeyframeTrack>& tracksA, std::vector<KeyframeTrack>& tracksB) {
    install(score.channelsA, tracksA);
    install(score.channelsB, tracksB);
}

void installScore(std::vector<KeyframeTrack>& tracksA, std::vector<KeyframeTrack>& tracksB) {
    installScore(compiledScore(), tracksA, tracksB);
}

std::vector<KeyframeTrack> buildTracksA() {
    std::vector<KeyframeTrack> tracks = defaultTracks();
    install(compiledScore().channelsA, tracks);
    return tracks;
}

std::vector<KeyframeTrack> buildTracksB() {
    std::vector<KeyframeTrack> tracks = defaultTracks();
    install(compiledScore().channelsB, tracks);
    return tracks;
}

float alpha2(float e) {
    // Full strength until 20, fading out by 28.
    float g = (28.0f - e) * 0.125f;
    // Negated so that NaN also ends up as 0. At e = 24, g is 0.5.
    if (g > 1.0f) {
        g = 1.0f;
    } else if (!(g > 0.0f)) {
        g = 0.0f;
    }
    // Fading in over the first ten seconds (negative during the pre-roll).
    const float ramp = std::min(1.0f, e * 0.1f);
    // Each comparison counts as 0 or 1, and g is already 0 from 28 on: e = 36 gives 1 - 1 + 0 = 0,
    // e = 40 gives 1 - 1 + 1 = 1.
    if (e < 53.0f) {
        // Then hard cuts: on after 29, off after 35, on again after 37 until 53.
        return g * ramp + static_cast<float>(e > 29.0f) - static_cast<float>(e > 35.0f) +
               static_cast<float>(e > 37.0f);
    }
    return 0.0f;
}
