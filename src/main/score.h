#pragma once
// The show's score: the keyframe tables of the two lists of parameter channels and the
// schedule of the filter's "alpha2" blend value.
//
// Channel k of list A drives slider k (and through it uniform "slider<k>" of the first map
// pass); channel k of list B drives uniform "slider<k>" of the second map pass. A channel
// without a table keeps the default track.

#include <cstdint>
#include <vector>

#include "main/keyframetrack.h"

// Channels per list.
inline constexpr int32_t scoreChannelCount = 12;

// The track every channel starts with: one key at time 0, value 0.5, Step, so it samples
// to 0.5 at every time.
KeyframeTrack defaultTrack();

// Replaces entry k of each list by a track built from channel k's table (move assignment),
// for every channel that has a table and exists in the list; all other entries are left
// as they are. Existing entries are never added or removed.
void installScore(std::vector<KeyframeTrack>& tracksA, std::vector<KeyframeTrack>& tracksB);

// Twelve tracks for list A (or B): the default track in every channel, replaced by the
// score where the channel has a table. Every track's cursor is at its start.
std::vector<KeyframeTrack> buildTracksA();
std::vector<KeyframeTrack> buildTracksB();

// The filter's blend value at show time e, in single precision: 0.1 e up to 10, 1 up to
// 20, falling to 0 at 28, then 0 up to 29, 1 up to 35, 0 up to 37, 1 below 53 and 0 from
// 53 on.
float alpha2(float e);
