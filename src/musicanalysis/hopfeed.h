#pragma once
// Feeds the mono mix (monomix.h) of a piece of music to one of aubio's detectors hop by
// hop, telling the progress on the way, and keeps each hop's peak level so that what a
// detector reports can be checked against the music at the time it names. GL-free.
//
// aubio's detectors report an onset or a beat a few hops after its time, and drop it when
// the hop at hand is silent: after a short click followed by digital silence (a metronome)
// they would drop every one. So they are run with their silence gate open, and the
// reports are gated here instead, by the level at the time they name.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/decodedsound.h"
#include "musicanalysis/aubioobjects.h"
#include "musicanalysis/monomix.h"
#include "musicanalysis/progressreport.h"

namespace musicanalysis {

// Below this peak level (dB full scale) the music counts as silent.
inline constexpr double silenceDb = -60.0;

// The peak level of every hop fed, so far.
class HopLevels {
public:
    HopLevels(int hopFrames, int rate) : hop(hopFrames), rate(rate) {}

    void add(const fvec_t* samples) {
        float peak = 0.0f;
        for (uint_t i = 0; i < samples->length; ++i) peak = std::max(peak, std::abs(samples->data[i]));
        peaks.push_back(peak);
    }

    // Whether the music is silent from `seconds` before `time` to `seconds` after it.
    bool silentAround(double time, double seconds) const {
        const double hopsPerSecond = static_cast<double>(rate) / hop;
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor((time - seconds) * hopsPerSecond)));
        const int64_t last = std::min<int64_t>(static_cast<int64_t>(peaks.size()),
                                               static_cast<int64_t>(std::ceil((time + seconds) * hopsPerSecond)) + 1);
        const float quiet = static_cast<float>(std::pow(10.0, silenceDb / 20.0));
        for (int64_t h = first; h < last; ++h)
            if (peaks[static_cast<size_t>(h)] >= quiet) return false;
        return true;
    }

private:
    int hop;
    int rate;
    std::vector<float> peaks;
};

// Calls `step(hop)` with `hopFrames` frames at a time, from the music's first frame to
// `tailHops` hops past its last (silence, so that a detector's delay lets it tell what it
// heard last), after adding each hop to `levels`. False when `report` stopped the work, or
// aubio had no memory for a hop.
template <typename Step>
bool feedHops(const DecodedSound& sound, int hopFrames, int tailHops, HopLevels& levels, const ProgressReport& report,
              Step step) {
    // Progress is told once per this many hops (about 0.7 s of music at 44.1 kHz, a few
    // milliseconds of work), which is also how soon the work notices it is no longer wanted.
    constexpr int64_t hopsPerReport = 128;
    const aubio::Fvec hop(new_fvec(static_cast<uint_t>(hopFrames)));
    if (!hop) return false;
    const int64_t hops = (sound.frames() + hopFrames - 1) / hopFrames + tailHops;
    for (int64_t h = 0; h < hops; ++h) {
        if (h % hopsPerReport == 0 && !keepGoing(report, static_cast<double>(h) / static_cast<double>(hops)))
            return false;
        mixMono(sound, h * hopFrames, hopFrames, hop->data);
        levels.add(hop.get());
        step(hop.get());
    }
    return true;
}

}  // namespace musicanalysis
