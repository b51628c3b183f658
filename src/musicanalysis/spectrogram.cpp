#include "musicanalysis/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "musicanalysis/aubioobjects.h"
#include "musicanalysis/monomix.h"

namespace musicanalysis {

namespace {

// Progress is told once per this many slices (about 0.7 s of music, a few milliseconds of
// work), which is also how soon the work notices it is no longer wanted.
constexpr int slicesPerReport = 64;

// The sum of squared magnitudes over the positive frequencies that a full-scale sine gives
// through the Hann window: (N/4)^2 in its bin and (N/8)^2 in each neighbour.
constexpr double fullScaleSine =
    3.0 * Spectrogram::windowFrames * static_cast<double>(Spectrogram::windowFrames) / 32.0;

}  // namespace

std::optional<Spectrogram> Spectrogram::of(const DecodedSound& sound, std::string& failure,
                                           const ProgressReport& report) {
    Spectrogram spectrum;
    spectrum.frameRate = sound.rate;
    const int64_t frames = sound.frames();
    if (frames == 0 || sound.rate <= 0) return spectrum;
    spectrum.topHz = std::min(highestHz, 0.5 * sound.rate);
    spectrum.sliceCount = static_cast<int>((frames + hopFrames - 1) / hopFrames);

    aubio::MessageCollector messages;
    const aubio::Fft fft(new_aubio_fft(windowFrames));
    const aubio::Fvec input(new_fvec(windowFrames));
    const aubio::Fvec complex(new_fvec(windowFrames));
    const aubio::Cvec norm(new_cvec(windowFrames));
    if (!fft || !input || !complex || !norm) {
        failure = "aubio made no Fourier transform of " + std::to_string(windowFrames) + " frames: " + messages.text();
        return std::nullopt;
    }

    std::vector<float> window(windowFrames);
    for (int i = 0; i < windowFrames; ++i)
        window[static_cast<size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / windowFrames));

    // The bins each band adds up: those whose frequency lies in the band; a band narrower
    // than a bin (low down) takes the bin nearest to its middle.
    const int bins = windowFrames / 2 + 1;
    const double binHz = static_cast<double>(sound.rate) / windowFrames;
    std::vector<std::pair<int, int>> bandBins(bandCount);
    for (int band = 0; band < bandCount; ++band) {
        const double low = spectrum.bandEdgeHz(band);
        const double high = spectrum.bandEdgeHz(band + 1);
        int first = static_cast<int>(std::ceil(low / binHz));
        int last = static_cast<int>(std::ceil(high / binHz));
        if (first >= last) {
            first = static_cast<int>(std::lround(std::sqrt(low * high) / binHz));
            last = first + 1;
        }
        bandBins[static_cast<size_t>(band)] = {std::clamp(first, 0, bins - 1), std::clamp(last, 1, bins)};
    }

    spectrum.levels.resize(static_cast<size_t>(spectrum.sliceCount) * bandCount);
    std::vector<double> power(static_cast<size_t>(bins));
    for (int slice = 0; slice < spectrum.sliceCount; ++slice) {
        if (slice % slicesPerReport == 0 &&
            !keepGoing(report, static_cast<double>(slice) / static_cast<double>(spectrum.sliceCount)))
            return std::nullopt;
        // Each window is centred on its slice's time.
        mixMono(sound, static_cast<int64_t>(slice) * hopFrames - windowFrames / 2, windowFrames, input->data);
        for (int i = 0; i < windowFrames; ++i) input->data[i] *= window[static_cast<size_t>(i)];
        aubio_fft_do_complex(fft.get(), input.get(), complex.get());
        aubio_fft_get_norm(complex.get(), norm.get());
        for (int k = 0; k < bins; ++k)
            power[static_cast<size_t>(k)] = static_cast<double>(norm->norm[k]) * norm->norm[k];
        float* level = spectrum.levels.data() + static_cast<size_t>(slice) * bandCount;
        for (int band = 0; band < bandCount; ++band) {
            const auto [first, last] = bandBins[static_cast<size_t>(band)];
            double sum = 0.0;
            for (int k = first; k < last; ++k) sum += power[static_cast<size_t>(k)];
            const double db = sum > 0.0 ? 10.0 * std::log10(sum / fullScaleSine) : floorDb;
            level[band] = static_cast<float>(std::max(db, static_cast<double>(floorDb)));
        }
    }
    return spectrum;
}

double Spectrogram::bandEdgeHz(int band) const {
    return lowestHz * std::pow(topHz / lowestHz, static_cast<double>(band) / bandCount);
}

double Spectrogram::sliceTime(int slice) const {
    return frameRate > 0 ? static_cast<double>(slice) * hopFrames / frameRate : 0.0;
}

std::optional<std::vector<float>> Spectrogram::column(double from, double to) const {
    if (sliceCount == 0 || !(to > from)) return std::nullopt;
    const double perSecond = static_cast<double>(frameRate) / hopFrames;
    // Past the last slice's centre lie the music's last frames: a span there still reads
    // the last slice.
    const double end = static_cast<double>(sliceCount) / perSecond;
    if (to <= 0.0 || from >= end) return std::nullopt;
    // A time a rounding error past a slice's centre counts as on it.
    constexpr double onCentre = 1e-9;
    int first = static_cast<int>(std::ceil(from * perSecond - onCentre));
    int last = static_cast<int>(std::ceil(to * perSecond - onCentre));
    first = std::max(first, 0);
    last = std::min(last, sliceCount);
    if (first >= last) {
        first = std::clamp(static_cast<int>(std::lround(0.5 * (from + to) * perSecond)), 0, sliceCount - 1);
        last = first + 1;
    }
    std::vector<float> loudest(levels.begin() + static_cast<ptrdiff_t>(first) * bandCount,
                               levels.begin() + static_cast<ptrdiff_t>(first + 1) * bandCount);
    for (int slice = first + 1; slice < last; ++slice) {
        const float* level = levels.data() + static_cast<size_t>(slice) * bandCount;
        for (int band = 0; band < bandCount; ++band)
            loudest[static_cast<size_t>(band)] = std::max(loudest[static_cast<size_t>(band)], level[band]);
    }
    return loudest;
}

}  // namespace musicanalysis
