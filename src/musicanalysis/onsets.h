#pragma once
// The music's onsets: the times where a note or a hit begins, found with aubio's onset
// detector on the mono mix (monomix.h), and the one nearest to a time, for snapping keys to
// the music. GL-free.

#include <optional>
#include <string>
#include <vector>

#include "audio/decodedsound.h"
#include "musicanalysis/progressreport.h"

namespace musicanalysis {

// The detector's settings: aubio's default detection function (high-frequency content)
// over a window of `onsetWindow` frames every `onsetHop` frames (5.8 ms at 44.1 kHz),
// and no two onsets closer than `onsetGapSeconds`.
inline constexpr int onsetWindow = 1024;
inline constexpr int onsetHop = 256;
inline constexpr double onsetGapSeconds = 0.03;

// The onsets of `sound` as WAV times (seconds from its first sample), ascending; nothing
// when `report` stops the work. Fails (`failure` says why) when aubio makes no detector
// for the music's rate.
std::optional<std::vector<double>> detectOnsets(const DecodedSound& sound, std::string& failure,
                                                const ProgressReport& report = {});

// Of ascending `onsets`, the one nearest to `time` if it lies within `within` of it
// (either side; the earlier one on a tie).
std::optional<double> nearestOnset(const std::vector<double>& onsets, double time, double within);

}  // namespace musicanalysis
