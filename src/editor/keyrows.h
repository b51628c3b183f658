#pragma once
// "Keys from sliders": the layer-A slider values at one show time written as keys in the
// score's own table form, one row per channel, ready to paste into the channel's table:
//
//   /* A3  */ {12.5f, 0.42f, S},
//
// Numbers are written the way the tables write them: whole numbers bare, others in their
// shortest form with an 'f'. GL-free.

#include <string>
#include <vector>

#include "main/keyframetrack.h"

// The interpolation a new key at time `time` takes: that of the last key at or before it,
// so inserting the key leaves the kind of curve on its track as it was. Before the first
// key (or on a track without keys) the first key's, or Step.
int32_t interpolationBefore(const KeyframeTrack& track, float time);

// A number as the score's tables write it: "12", "0.42f", "-0.2f".
std::string scoreNumber(float value);

// One row per value: channel k gets the comment "/* A<k> */" padded as in the score, the
// key {time, values[k], interpolationBefore(tracks[k], time)}. A channel without a track
// (k beyond `tracks`) takes Step.
std::vector<std::string> keyRows(float time, const std::vector<float>& values,
                                 const std::vector<KeyframeTrack>& tracks);
