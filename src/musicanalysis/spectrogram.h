#pragma once
// The music's spectrum over time: a short-time Fourier transform of the mono mix
// (monomix.h), summarised into bands spaced evenly in log frequency, as a level in dB per
// band and time slice, for drawing it at any zoom. GL-free.
//
// Levels are relative to a full-scale sine: a sine of amplitude 1 reads 0 dB in its band.
// Silence reads `floorDb`.

#include <optional>
#include <string>
#include <vector>

#include "audio/decodedsound.h"
#include "musicanalysis/progressreport.h"

namespace musicanalysis {

class Spectrogram {
public:
    // The transform: a Hann window of `windowFrames`, moved on by `hopFrames` (46 ms and
    // 11.6 ms at 44.1 kHz).
    static constexpr int windowFrames = 2048;
    static constexpr int hopFrames = 512;
    // The bands, lowest first: `bandCount` bands from lowestHz to highestHz (or the
    // music's highest frequency, half its rate, when that is lower).
    static constexpr int bandCount = 48;
    static constexpr double lowestHz = 30.0;
    static constexpr double highestHz = 16000.0;
    // No level reads lower.
    static constexpr float floorDb = -120.0f;

    // The spectrum of `sound`; nothing when `report` stops the work. Fails (`failure` says
    // why) when aubio makes no transform of the window's size.
    static std::optional<Spectrogram> of(const DecodedSound& sound, std::string& failure,
                                         const ProgressReport& report = {});

    // The level of each band (bandCount values, lowest first) over the WAV times [from, to):
    // the loudest of the slices centred in the span, or the slice nearest to its middle when
    // none is. Nothing when the span lies outside the music.
    std::optional<std::vector<float>> column(double from, double to) const;

    // The edges of band `band` in Hz: its lowest and, one band on, its highest frequency.
    double bandEdgeHz(int band) const;
    int slices() const { return sliceCount; }
    // The WAV time a slice's window is centred on.
    double sliceTime(int slice) const;

private:
    int frameRate = 0;
    int sliceCount = 0;
    double topHz = highestHz;
    // sliceCount * bandCount levels, slice by slice.
    std::vector<float> levels;
};

}  // namespace musicanalysis
