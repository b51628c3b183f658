#pragma once
// A suggested tempo for the music: aubio's beat tracker follows the beats of the mono mix
// (monomix.h), and a beat grid is fitted to the beats it found (beatgrid.h), which is
// steadier and finer than the tracker's own reading. GL-free.
//
// The tracker finds beats, not bars: which beat of a bar comes first is the author's to
// say. What is suggested is the grid's phase, given as its first beat at or after the
// music's first sample.
//
// A tracker may follow the beat for a while and the off-beat (the hi-hats) for another, or
// the off-beat all along, so the beats it found may fit more than one grid of the same
// tempo, or the wrong one. Of those that hold at least half as many beats as the fullest,
// and each of them half a beat on, the one where the bass rises most is suggested: the
// kick drum marks the beat; the bass line and the hi-hats often sit on the off-beat, but
// the bass rises less there from what sounded just before.

#include <optional>
#include <string>
#include <vector>

#include "audio/decodedsound.h"
#include "musicanalysis/beatgrid.h"
#include "musicanalysis/progressreport.h"

namespace musicanalysis {

// The tracker's settings: a window of `tempoWindow` frames every `tempoHop` frames.
inline constexpr int tempoWindow = 1024;
inline constexpr int tempoHop = 256;

// The energy of the bass (below bassHz) in each hop of the music, to tell how much it
// rises at a time.
inline constexpr double bassHz = 150.0;
struct BassEnergy {
    // The rise is measured over this many hops either side of a time (23 ms at 44.1 kHz).
    static constexpr int hopsCompared = 4;
    // Each side is measured with this share of the music's mean energy added, so that a
    // rise from near silence (a bass note after the kick's tail has died away) counts for
    // no more than a rise of the music's own size.
    static constexpr double floorShare = 0.1;

    double hopSeconds = 0.0;
    std::vector<float> energy;

    double meanEnergy() const;
    // How much louder the bass is in the hopsCompared hops from the one `time` lies in than
    // in those just before it, each with `floor` added, in bels (log10 of the ratio); 0
    // where either side lies outside the music.
    double riseAt(double time, double floor) const;
};

struct TempoEstimate {
    // The fitted grid, in WAV times (seconds from the music's first sample).
    BeatGrid grid;
    // Its first beat at or after the music's first sample (WAV time, 0 <= firstBeat < period).
    double firstBeat = 0.0;
    // The tracker's own reading at the end of the music, for comparison.
    double trackerBeatsPerMinute = 0.0;
    // The beats the tracker found (WAV times, ascending), and how many of them lie on the
    // grid (within onGridShare of a beat).
    std::vector<double> trackedBeats;
    int beatsOnGrid = 0;
    // How many grids the beats fit (see above).
    int candidates = 0;

    double beatsPerMinute() const { return grid.beatsPerMinute(); }
};

// The tempo of `sound`; nothing when `report` stops the work, or when it fails (`failure`
// says why): aubio makes no tracker for the music's rate, or too few of the beats it finds
// lie on one grid (music without a steady beat, or silence).
std::optional<TempoEstimate> estimateTempo(const DecodedSound& sound, std::string& failure,
                                           const ProgressReport& report = {});

// The estimate made of beats a tracker found (ascending WAV times) and the music's bass:
// the grid they fit (chosen by the bass when they fit more than one), with its first beat at
// or after 0. Without a bass (an empty `bass`), the grid with the most beats. Nothing when
// too few lie on one grid.
std::optional<TempoEstimate> tempoFromBeats(std::vector<double> beats, double trackerBeatsPerMinute,
                                            const BassEnergy& bass = {});

}  // namespace musicanalysis
