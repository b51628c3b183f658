/*
 * Turns the slider values of one moment into score lines, each taking the curve kind already in
 * force on its track.
 */
#include "editor/keyrows.h"

#include "score/scorefile.h"

int32_t interpolationBefore(const KeyframeTrack& track, float time) {
    if (track.keys.empty()) return Step;
    int32_t kind = track.keys.front().interpolation;
    // The early exit relies on keys sorted by time. A key exactly at `time` still counts: with
    // keys at 2 and 5, time 5 gives the second key's kind, and time 1 keeps the first's.
    for (const Keyframe& key : track.keys) {
        if (key.time > time) break;
        kind = key.interpolation;
    }
    // Codes other than the three behave as Step, and the file can only name the three.
    return kind == Linear || kind == Cosine ? kind : Step;
}

std::vector<std::string> keyRows(float time, const std::vector<float>& values, const std::vector<KeyframeTrack>& tracks,
                                 const std::vector<std::string>& captions) {
    std::vector<std::string> rows;
    rows.reserve(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        const int32_t kind = k < tracks.size() ? interpolationBefore(tracks[k], time) : Step;
        std::string row = keyLine({time, values[k], kind});
        if (k < captions.size()) row += "  # " + captions[k];
        rows.push_back(std::move(row));
    }
    return rows;
}
