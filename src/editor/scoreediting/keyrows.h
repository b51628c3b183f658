#pragma once
// "Keys from sliders": the layer-A slider values at one show time written as keys in the
// score file's own line form, one row per channel, ready to paste under the channel's line
// in data/score.txt; a comment after each names the channel:
//
//   12.5 0.42 step  # A3 twist
//
// GL-free.

#include <span>
#include <string>
#include <vector>

#include "score/score.h"

// One row per value: the key {time, values[k], the interpolation channel k has there
// (interpolationAt), so that inserting it leaves the kind of curve as it was} in the file's
// form, then "  # " and captions[k] when there is one. A channel beyond `channels` takes
// Step.
std::vector<std::string> keyRows(float time, const std::vector<float>& values, std::span<const ScoreChannel> channels,
                                 const std::vector<std::string>& captions);
