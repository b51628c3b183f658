#pragma once
// The music's waveform in summary, for drawing it at any zoom: the lowest and highest
// sample and the RMS level of every bucket of frames, at several resolutions (a pyramid),
// so that any span of the music is answered from a few dozen buckets instead of its
// samples. It summarises the mono mix (monomix.h). GL-free.

#include <cstdint>
#include <optional>
#include <vector>

#include "audio/decodedsound.h"
#include "musicanalysis/progressreport.h"

namespace musicanalysis {

// The summary of a span of the music.
struct WaveformColumn {
    float minimum = 0.0f;
    float maximum = 0.0f;
    float rms = 0.0f;
};

class WaveformSummary {
public:
    // Frames of the finest buckets: the finest detail a span is answered with (0.7 ms at
    // 44.1 kHz).
    static constexpr int finestBucket = 32;
    // Each coarser level joins this many buckets of the level below.
    static constexpr int levelFactor = 4;

    // Summarises `sound`; nothing when `report` stops the work. Music without frames gives
    // a summary that answers nothing.
    static std::optional<WaveformSummary> of(const DecodedSound& sound, const ProgressReport& report = {});

    // The summary of the WAV times [from, to) (seconds from the music's first sample),
    // to the finest buckets: those that start in the span, or the one `from` lies in when
    // the span is narrower than a bucket. Nothing when the span lies outside the music.
    std::optional<WaveformColumn> column(double from, double to) const;

    int rate() const { return frameRate; }
    int64_t frames() const { return frameCount; }
    // The number of levels, finest first.
    int levels() const { return static_cast<int>(pyramid.size()); }

private:
    struct Bucket {
        float minimum;
        float maximum;
        float sumOfSquares;
    };
    // Joins bucket `index` of `level` into the running summary.
    void join(int level, int64_t index, float& minimum, float& maximum, double& squares) const;

    int frameRate = 0;
    int64_t frameCount = 0;
    // pyramid[0] holds the finest buckets; each next level is levelFactor times coarser.
    std::vector<std::vector<Bucket>> pyramid;
};

}  // namespace musicanalysis
