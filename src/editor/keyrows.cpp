#include "editor/keyrows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

int32_t interpolationBefore(const KeyframeTrack& track, float time) {
    if (track.keys.empty()) return Step;
    int32_t kind = track.keys.front().interpolation;
    for (const Keyframe& key : track.keys) {
        if (key.time > time) break;
        kind = key.interpolation;
    }
    // Codes other than the three behave as Step, and the tables can only name the three.
    return kind == Linear || kind == Cosine ? kind : Step;
}

std::string scoreNumber(float value) {
    if (value == 0.0f) return "0";  // also -0
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string number(text, error == std::errc() ? end : text);
    if (std::trunc(value) == value && std::fabs(value) < 1e7f) return number;
    return number + "f";
}

std::vector<std::string> keyRows(float time, const std::vector<float>& values,
                                 const std::vector<KeyframeTrack>& tracks) {
    static constexpr char codes[] = {'L', 'C', 'S'};
    std::vector<std::string> rows;
    rows.reserve(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        const int32_t kind = k < tracks.size() ? interpolationBefore(tracks[k], time) : Step;
        std::string label = "A";
        label += std::to_string(k);
        label.resize(std::max<size_t>(label.size(), 3), ' ');
        std::string row = "/* ";
        row += label;
        row += " */ {";
        row += scoreNumber(time);
        row += ", ";
        row += scoreNumber(values[k]);
        row += ", ";
        row += codes[kind];
        row += "},";
        rows.push_back(std::move(row));
    }
    return rows;
}
