#pragma once
// "Keys from sliders": the layer-A slider values at one show time written as keys in the
// score file's own line form, one row per channel, ready to paste under the channel's line
// in data/score.txt; a comment after each names the channel:
//
//   12.5 0.42 step  # A3 twist
//
// GL-free.

#include <string>
#include <vector>

#include "main/keyframetrack.h"

// The interpolation a new key at time `time` takes: that of the last key at or before it,
// so inserting the key leaves the kind of curve on its track as it was. Before the first
// key (or on a track without keys) the first key's, or Step.
int32_t interpolationBefore(const KeyframeTrack& track, float time);

// One row per value: the key {time, values[k], interpolationBefore(tracks[k], time)} in
// the file's form, then "  # " and captions[k] when there is one. A channel without a
// track (k beyond `tracks`) takes Step.
std::vector<std::string> keyRows(float time, const std::vector<float>& values, const std::vector<KeyframeTrack>& tracks,
                                 const std::vector<std::string>& captions);
