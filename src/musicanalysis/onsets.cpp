/*
 * Runs aubio's onset detector over the music hop by hop and filters its detections into a strictly
 * ascending list of times, which the nearest-onset lookup then bisects. The detector carries its
 * state from one hop to the next, so one detector serves the whole pass.
 */
#include "musicanalysis/onsets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "musicanalysis/aubioobjects.h"
#include "musicanalysis/hopfeed.h"

namespace musicanalysis {

std::optional<std::vector<double>> detectOnsets(const DecodedSound& sound, std::string& failure,
                                                const ProgressReport& report) {
    std::vector<double> onsets;
    // No music counts as success with no onsets; nullopt is kept for failure and stopped work.
    if (sound.frames() == 0 || sound.rate <= 0) return onsets;
    aubio::MessageCollector messages;
    const aubio::Onset detector(new_aubio_onset("default", onsetWindow, onsetHop, static_cast<uint_t>(sound.rate)));
    const aubio::Fvec found(new_fvec(1));
    if (!detector || !found) {
        failure = "aubio made no onset detector for " + std::to_string(sound.rate) + " Hz: " + messages.text();
        return std::nullopt;
    }
    aubio_onset_set_minioi_s(detector.get(), static_cast<smpl_t>(onsetGapSeconds));
    // Its silence gate open (nothing is quieter than minus infinity); see hopfeed.h.
    aubio_onset_set_silence(detector.get(), -std::numeric_limits<smpl_t>::infinity());
    HopLevels levels(onsetHop, sound.rate);
    const double end = sound.seconds();
    const double window = static_cast<double>(onsetWindow) / sound.rate;
    const bool finished = feedHops(sound, onsetHop, onsetWindow / onsetHop + 4, levels, report, [&](const fvec_t* hop) {
        aubio_onset_do(detector.get(), hop, found.get());
        if (found->data[0] == 0) return;
        // aubio gives the time with its detection delay taken off.
        const double time = aubio_onset_get_last_s(detector.get());
        // A repeated or earlier time is dropped, since the binary search in nearestOnset needs
        // ascending order.
        if (time >= end || (!onsets.empty() && time <= onsets.back())) return;
        if (!levels.silentAround(time, window)) onsets.push_back(time);
    });
    // Stopped by `report`: `failure` is not set here, unlike when no detector is made.
    if (!finished) return std::nullopt;
    return onsets;
}

std::optional<double> nearestOnset(const std::vector<double>& onsets, double time, double within) {
    const auto after = std::lower_bound(onsets.begin(), onsets.end(), time);
    std::optional<double> nearest;
    if (after != onsets.begin()) nearest = *std::prev(after);
    // The strict comparison lets the earlier onset win a tie: with onsets 1.0 and 2.0 and time
    // 1.5, 0.5 < 0.5 is false and 1.0 stays.
    if (after != onsets.end() && (!nearest || *after - time < time - *nearest)) nearest = *after;
    if (!nearest || std::abs(*nearest - time) > within) return std::nullopt;
    return nearest;
}

}  // namespace musicanalysis
