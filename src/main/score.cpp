#include "main/score.h"

#include <algorithm>
#include <cstddef>

namespace {

// Interpolation codes abbreviated so that each channel's keys fit on one line.
constexpr int32_t L = Linear;
constexpr int32_t C = Cosine;
constexpr int32_t S = Step;

using Table = std::vector<Keyframe>;

// Keys are {time, value, interpolation}, in ascending time; two keys at the same time are
// a jump to the second one's value. Entry k is channel k.
const std::vector<Table>& tablesA() {
    static const std::vector<Table> tables = {
        /* A0  */ {{0, 0, L}, {3, 0.3f, L}, {6, 0.6f, S}, {6, 0.9f, L}, {9, 1.2f, S}, {9, 0.9f, L}, {12, 2.1f, S}, {15, 2.4f, S}, {15, 1.5f, L}, {18, 1.8f, L}, {21, 2.1f, L}, {21, 0.4f, L}, {24, 0.7f, S}, {24, 2.4f, L}, {47, 4.7f, L}},
        /* A1  */ {{0, 0, S}},
        /* A2  */ {{0, 0.5f, S}, {6, 0.05f, S}, {9, 0.5f, S}, {12, 0.05f, S}, {21, 0.05f, S}, {24, 0.01f, S}, {47, 0.05f, S}},
        /* A3  */ {{0, 5, S}, {3, 0.8f, S}, {6, 0.8f, S}, {9, 0.8f, S}, {12, 0.1f, S}, {15, 0.5f, S}, {18, 0.1f, S}, {21, 0.6f, S}, {24, 0.03f, S}, {47, 0.1f, S}},
        /* A4  */ {{0, -2, S}, {3, 0, S}, {6, 0, S}, {9, 0, S}, {12, 1, S}, {15, -0.2f, S}, {18, 0.6f, S}, {21, 0, S}, {24, 0, S}, {47, 0.39f, S}},
        /* A5  */ {{0, 1, S}, {3, 1, S}, {6, 0.75f, S}, {9, 0.5f, S}, {12, 0, S}, {15, 0.5f, S}, {18, 0.4f, S}, {21, 0, S}, {24, 0.75f, S}, {47, 0, S}},
        /* A6  */ {{-1, 0, L}, {0, 1, S}, {25, 1, C}, {27, 0, S}, {55, 0, L}, {58, 1, L}, {70, 1, L}, {77, 0, S}},
        /* A7  */ {{0, 0, S}, {58, 1, S}},
        /* A8  */ {{0, 0.5f, S}, {12, 0.48f, L}, {15, 0.6f, S}, {15, 0.5f, S}, {18, 0.5f, L}, {21, 0.3f, L}, {21, 0, S}, {24, 0.2f, S}, {47, 0, S}},
        /* A9  */ {{0, 0.5f, S}, {21, 0.55f, S}, {24, 0.7f, S}, {47, 0.5f, S}},
        /* A10 */ {{0, 0, S}, {6, 1, S}, {9, 0, S}},
        /* A11 */ {{0, 0, S}, {21, 1, S}, {24, 0, S}},
    };
    return tables;
}

// Channel B11 has no table and keeps the default track.
const std::vector<Table>& tablesB() {
    static const std::vector<Table> tables = {
        /* B0  */ {{25, 0, L}, {28, 28, L}, {31, 40.3f, L}, {34, 68, L}},
        /* B1  */ {{25, 0, S}},
        /* B2  */ {{25, 0.75f, S}, {41, 1, S}},
        /* B3  */ {{25, 1, S}, {31, 1, C}, {37, 0.6667f, S}, {41, 0.6667f, L}, {41.5f, 1, S}},
        /* B4  */ {{25, 0.5f, S}},
        /* B5  */ {{25, 0.5f, S}},
        /* B6  */ {{25, 0.8f, S}},
        /* B7  */ {{25, 0.5f, S}},
        /* B8  */ {{25, 0.5f, S}, {37, 0.5f, L}, {38, 0, S}, {44, 0, L}, {49, 0.5f, S}},
        /* B9  */ {{25, 0.5f, S}, {44, 0.5f, C}, {55, 15, S}},
        /* B10 */ {{0, 0, S}, {25, 1, S}, {56, 1, C}, {60, 0, S}},
    };
    return tables;
}

void install(const std::vector<Table>& tables, std::vector<KeyframeTrack>& tracks) {
    const std::size_t count = std::min(tables.size(), tracks.size());
    for (std::size_t k = 0; k < count; ++k) {
        tracks[k] = KeyframeTrack(tables[k]);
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

KeyframeTrack defaultTrack() {
    return KeyframeTrack({{0.0f, 0.5f, Step}});
}

void installScore(std::vector<KeyframeTrack>& tracksA, std::vector<KeyframeTrack>& tracksB) {
    install(tablesA(), tracksA);
    install(tablesB(), tracksB);
}

std::vector<KeyframeTrack> buildTracksA() {
    std::vector<KeyframeTrack> tracks = defaultTracks();
    install(tablesA(), tracks);
    return tracks;
}

std::vector<KeyframeTrack> buildTracksB() {
    std::vector<KeyframeTrack> tracks = defaultTracks();
    install(tablesB(), tracks);
    return tracks;
}

float alpha2(float e) {
    // Full strength until 20, fading out by 28.
    float g = (28.0f - e) * 0.125f;
    if (g > 1.0f) {
        g = 1.0f;
    } else if (!(g > 0.0f)) {
        g = 0.0f;
    }
    // Fading in over the first ten seconds (negative during the pre-roll).
    const float ramp = std::min(1.0f, e * 0.1f);
    if (e < 53.0f) {
        // Then hard cuts: on after 29, off after 35, on again after 37 until 53.
        return g * ramp + static_cast<float>(e > 29.0f) - static_cast<float>(e > 35.0f) +
               static_cast<float>(e > 37.0f);
    }
    return 0.0f;
}
