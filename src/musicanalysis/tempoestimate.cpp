#include "musicanalysis/tempoestimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "musicanalysis/aubioobjects.h"
#include "musicanalysis/hopfeed.h"

namespace musicanalysis {

double BassEnergy::meanEnergy() const {
    double sum = 0.0;
    for (float e : energy) sum += e;
    return energy.empty() ? 0.0 : sum / static_cast<double>(energy.size());
}

double BassEnergy::riseAt(double time, double floor) const {
    if (hopSeconds <= 0.0) return 0.0;
    // Energy so small it is silence, so that silence against silence is no rise.
    constexpr double silent = 1e-9;
    const int64_t hop = static_cast<int64_t>(std::floor(time / hopSeconds));
    // Only where both sides lie in the music: its start is no rise of the bass.
    if (hop - hopsCompared < 0 || hop + hopsCompared > static_cast<int64_t>(energy.size())) return 0.0;
    double after = silent + floor;
    double before = silent + floor;
    for (int64_t k = 0; k < hopsCompared; ++k) {
        after += energy[static_cast<size_t>(hop + k)];
        before += energy[static_cast<size_t>(hop - 1 - k)];
    }
    return std::log10(after / before);
}

namespace {

// The mean rise of the bass on the grid's beats over the music.
double bassOnBeats(const BassEnergy& bass, const BeatGrid& grid) {
    const double end = bass.hopSeconds * static_cast<double>(bass.energy.size());
    const double floor = BassEnergy::floorShare * bass.meanEnergy();
    double sum = 0.0;
    int beats = 0;
    for (double beat = grid.firstBeatFrom(0.0); beat < end; beat += grid.period) {
        sum += bass.riseAt(beat, floor);
        ++beats;
    }
    return beats > 0 ? sum / beats : 0.0;
}

}  // namespace

std::optional<TempoEstimate> tempoFromBeats(std::vector<double> beats, double trackerBeatsPerMinute,
                                            const BassEnergy& bass) {
    const std::vector<GridCandidate> candidates =
        candidateGrids(beats, trackerBeatsPerMinute > 0.0 ? 60.0 / trackerBeatsPerMinute : 0.0);
    if (candidates.empty()) return std::nullopt;
    // The grids the beats fit well enough, each also half a beat on: a tracker that
    // followed the off-beat all along found only that.
    BeatGrid chosen = candidates.front().grid;
    double strongest = bassOnBeats(bass, chosen);
    for (const GridCandidate& candidate : candidates) {
        if (2 * candidate.beats < candidates.front().beats) continue;
        const BeatGrid halfOn{candidate.grid.period, candidate.grid.origin + 0.5 * candidate.grid.period};
        for (const BeatGrid& grid : {candidate.grid, halfOn}) {
            const double strength = bassOnBeats(bass, grid);
            if (strength > strongest) {
                strongest = strength;
                chosen = grid;
            }
        }
    }
    TempoEstimate estimate;
    estimate.grid = chosen;
    estimate.firstBeat = chosen.firstBeatFrom(0.0);
    estimate.trackerBeatsPerMinute = trackerBeatsPerMinute;
    for (double beat : beats)
        if (std::abs(chosen.offset(beat)) <= onGridShare * chosen.period) ++estimate.beatsOnGrid;
    estimate.candidates = static_cast<int>(candidates.size());
    estimate.trackedBeats = std::move(beats);
    return estimate;
}

std::optional<TempoEstimate> estimateTempo(const DecodedSound& sound, std::string& failure,
                                           const ProgressReport& report) {
    if (sound.frames() == 0 || sound.rate <= 0) {
        failure = "no music to find a tempo in";
        return std::nullopt;
    }
    aubio::MessageCollector messages;
    const aubio::Tempo tracker(new_aubio_tempo("default", tempoWindow, tempoHop, static_cast<uint_t>(sound.rate)));
    const aubio::Fvec found(new_fvec(1));
    if (!tracker || !found) {
        failure = "aubio made no beat tracker for " + std::to_string(sound.rate) + " Hz: " + messages.text();
        return std::nullopt;
    }
    // Its silence gate open (nothing is quieter than minus infinity); see hopfeed.h.
    aubio_tempo_set_silence(tracker.get(), -std::numeric_limits<smpl_t>::infinity());
    HopLevels levels(tempoHop, sound.rate);
    BassEnergy bass{static_cast<double>(tempoHop) / sound.rate, {}};
    // Two one-pole low-passes at bassHz, one after the other.
    const float smoothing = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * bassHz / sound.rate));
    float low1 = 0.0f;
    float low2 = 0.0f;
    std::vector<double> beats;
    const double end = sound.seconds();
    const double window = static_cast<double>(tempoWindow) / sound.rate;
    const bool finished = feedHops(sound, tempoHop, tempoWindow / tempoHop + 4, levels, report, [&](const fvec_t* hop) {
        double energy = 0.0;
        for (uint_t i = 0; i < hop->length; ++i) {
            low1 += smoothing * (hop->data[i] - low1);
            low2 += smoothing * (low1 - low2);
            energy += static_cast<double>(low2) * low2;
        }
        bass.energy.push_back(static_cast<float>(energy));
        aubio_tempo_do(tracker.get(), hop, found.get());
        if (found->data[0] == 0) return;
        const double time = aubio_tempo_get_last_s(tracker.get());
        if (time < 0.0 || time >= end || (!beats.empty() && time <= beats.back())) return;
        // The tracker goes on beating through silence; a beat only counts where there is music.
        if (!levels.silentAround(time, window)) beats.push_back(time);
    });
    if (!finished) return std::nullopt;
    const double trackerBpm = aubio_tempo_get_bpm(tracker.get());
    std::optional<TempoEstimate> estimate = tempoFromBeats(std::move(beats), trackerBpm, bass);
    if (!estimate) failure = "no steady beat: too few of the beats found lie on one grid";
    return estimate;
}

}  // namespace musicanalysis
