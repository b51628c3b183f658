#pragma once
// The production's score: the two lists of tracks built from a score (by default the one
// compiled into the program, see score/compiledscore.h) and the schedule of the filter's
// "alpha2" blend value.
//
// Channel k of list A drives slider k (and through it uniform "slider<k>" of the first map
// pass); channel k of list B drives uniform "slider<k>" of the second map pass. A channel
// without keys keeps the default track.

#include <vector>

#include "main/keyframetrack.h"
#include "score/score.h"

// The track every channel starts with: one key at time 0, value 0.5, Step, so it samples
// to 0.5 at every time.
KeyframeTrack defaultTrack();

// The track of a channel: its keys, or the default track's when it has none. The cursor is
// at its start.
KeyframeTrack channelTrack(const ScoreChannel& channel);

// Replaces entry k of each list by the track of channel k of `score` (move assignment),
// for every channel that has keys and exists in the list; all other entries are left as
// they are. Existing entries are never added or removed.
void installScore(const Score& score, std::vector<KeyframeTrack>& tracksA, std::vector<KeyframeTrack>& tracksB);
// installScore with the compiled-in score.
void installScore(std::vector<KeyframeTrack>& tracksA, std::vector<KeyframeTrack>& tracksB);

// Twelve tracks for list A (or B) of the compiled-in score: the default track in every
// channel without keys. Every track's cursor is at its start.
std::vector<KeyframeTrack> buildTracksA();
std::vector<KeyframeTrack> buildTracksB();

// The filter's blend value at show time e, in single precision: 0.1 e up to 10, 1 up to
// 20, falling to 0 at 28, then 0 up to 29, 1 up to 35, 0 up to 37, 1 below 53 and 0 from
// 53 on.
float alpha2(float e);
