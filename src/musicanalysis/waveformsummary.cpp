#include "musicanalysis/waveformsummary.h"

#include <algorithm>
#include <cmath>

#include "musicanalysis/monomix.h"

namespace musicanalysis {

namespace {

// Progress is told once per this many finest buckets (about 0.7 s of music), which is also
// how soon the work notices it is no longer wanted.
constexpr int64_t bucketsPerReport = 1024;

}  // namespace

std::optional<WaveformSummary> WaveformSummary::of(const DecodedSound& sound, const ProgressReport& report) {
    WaveformSummary summary;
    summary.frameRate = sound.rate;
    summary.frameCount = sound.frames();
    if (summary.frameCount == 0 || sound.rate <= 0) return summary;

    const int64_t finest = (summary.frameCount + finestBucket - 1) / finestBucket;
    std::vector<Bucket> level(static_cast<size_t>(finest));
    float mono[finestBucket];
    for (int64_t b = 0; b < finest; ++b) {
        if (b % bucketsPerReport == 0 && !keepGoing(report, static_cast<double>(b) / static_cast<double>(finest)))
            return std::nullopt;
        const int64_t first = b * finestBucket;
        const int count = static_cast<int>(std::min<int64_t>(finestBucket, summary.frameCount - first));
        mixMono(sound, first, count, mono);
        Bucket bucket{mono[0], mono[0], 0.0f};
        for (int i = 0; i < count; ++i) {
            bucket.minimum = std::min(bucket.minimum, mono[i]);
            bucket.maximum = std::max(bucket.maximum, mono[i]);
            bucket.sumOfSquares += mono[i] * mono[i];
        }
        level[static_cast<size_t>(b)] = bucket;
    }
    summary.pyramid.push_back(std::move(level));

    // Coarser levels until one bucket holds the whole music.
    while (summary.pyramid.back().size() > 1) {
        const std::vector<Bucket>& below = summary.pyramid.back();
        std::vector<Bucket> above((below.size() + levelFactor - 1) / levelFactor);
        for (size_t a = 0; a < above.size(); ++a) {
            const size_t end = std::min(below.size(), (a + 1) * levelFactor);
            Bucket joined = below[a * levelFactor];
            joined.sumOfSquares = 0.0f;
            for (size_t b = a * levelFactor; b < end; ++b) {
                joined.minimum = std::min(joined.minimum, below[b].minimum);
                joined.maximum = std::max(joined.maximum, below[b].maximum);
                joined.sumOfSquares += below[b].sumOfSquares;
            }
            above[a] = joined;
        }
        summary.pyramid.push_back(std::move(above));
    }
    return summary;
}

void WaveformSummary::join(int level, int64_t index, float& minimum, float& maximum, double& squares) const {
    const Bucket& bucket = pyramid[static_cast<size_t>(level)][static_cast<size_t>(index)];
    minimum = std::min(minimum, bucket.minimum);
    maximum = std::max(maximum, bucket.maximum);
    squares += bucket.sumOfSquares;
}

std::optional<WaveformColumn> WaveformSummary::column(double from, double to) const {
    if (pyramid.empty() || !(to > from)) return std::nullopt;
    const int64_t finest = static_cast<int64_t>(pyramid[0].size());
    // Finest buckets [first, last): those that start in the span, so that adjacent spans
    // share no bucket; a span in which none starts takes the one `from` lies in. A time a
    // rounding error past a bucket's edge (the edge's frame divided by the rate, multiplied
    // back) counts as on it.
    constexpr double onEdge = 1e-9;
    const double start = from * frameRate / finestBucket;
    const double end = to * frameRate / finestBucket;
    if (end <= 0.0 || start >= static_cast<double>(finest)) return std::nullopt;
    double firstBucket = std::max(std::ceil(start - onEdge), 0.0);
    double lastBucket = std::min(std::ceil(end - onEdge), static_cast<double>(finest));
    if (firstBucket >= lastBucket) {
        firstBucket = std::floor(start);
        lastBucket = firstBucket + 1.0;
    }
    int64_t first = static_cast<int64_t>(firstBucket);
    int64_t last = static_cast<int64_t>(lastBucket);
    const int64_t firstFrame = first * finestBucket;
    const int64_t lastFrame = std::min(last * finestBucket, frameCount);

    // Climb the pyramid: at each level take the buckets at the two ends that do not fill a
    // bucket of the level above, and go up with the whole ones between them.
    float minimum = pyramid[0][static_cast<size_t>(first)].minimum;
    float maximum = minimum;
    double squares = 0.0;
    for (int level = 0; first < last; ++level) {
        const bool top = level + 1 == levels();
        while (first < last && (top || first % levelFactor != 0)) join(level, first++, minimum, maximum, squares);
        while (first < last && last % levelFactor != 0) join(level, --last, minimum, maximum, squares);
        first /= levelFactor;
        last /= levelFactor;
    }
    const double frames = static_cast<double>(lastFrame - firstFrame);
    return WaveformColumn{minimum, maximum, static_cast<float>(std::sqrt(squares / frames))};
}

}  // namespace musicanalysis
