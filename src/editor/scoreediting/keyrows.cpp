/*
 * Writes slider values as score lines by walking parallel lists: position k means the same channel
 * in each, and the number of values alone decides how many rows come out.
 */
#include "editor/scoreediting/keyrows.h"

#include "score/scoreedits.h"
#include "score/scorefile.h"

std::vector<std::string> keyRows(float time, const std::vector<float>& values, std::span<const ScoreChannel> channels,
                                 const std::vector<std::string>& captions) {
    std::vector<std::string> rows;
    rows.reserve(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        // The bounds check lets `channels` be shorter than `values`.
        const int32_t kind = k < channels.size() ? interpolationAt(channels[k], time) : Step;
        std::string row = keyLine({time, values[k], kind});
        if (k < captions.size()) row += "  # " + captions[k];
        rows.push_back(std::move(row));
    }
    return rows;
}
