#pragma once
// The track view's sound lane: the music under the keys, as its waveform (the lowest and
// highest sample of each pixel column as one shape, their RMS level as a second, lighter
// one inside it) or, toggled, as its spectrum (frequency upward on a log scale, 30 Hz to
// 16 kHz; level as colour, dark at -70 dB to pale yellow at -10 dB and above), with the
// onsets as ticks along its top edge. It draws what the music's analysis has published so
// far: nothing before the waveform is in, the waveform in place of the spectrum until that
// is in, no ticks before the onsets are.
//
// Times: the lane shows a span of show time; the music's first sample lies at show time
// `musicStart`, so WAV time w is show time w + musicStart.
//
// Drawing issues NanoVG calls inside a NanoVG frame the caller has begun, and leaves
// NanoVG's state as it found it. Every colour is one path, filled or stroked once; the
// spectrum is an image made again only when the span, the lane's size or the spectrum
// changes.

#include <nanovg.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/overlay/screenbox.h"
#include "musicanalysis/musicanalysis.h"

class SoundLane {
public:
    // The height the lane asks for in the track view (pixels).
    static constexpr float preferredHeight = 56.0f;
    // The spectrum's colour runs over this range of levels (dB against a full-scale sine):
    // the bands of a mastered mix mostly lie between -55 and -15 dB (the soundtrack's tenth
    // and ninetieth percentiles are -52 and -20 dB).
    static constexpr float quietDb = -70.0f;
    static constexpr float loudDb = -10.0f;

    enum class Mode { Waveform, Spectrum };

    // Draws with `vg`, which must outlive the lane: it owns its spectrum image there.
    explicit SoundLane(NVGcontext* vg);
    ~SoundLane();
    SoundLane(const SoundLane&) = delete;
    SoundLane& operator=(const SoundLane&) = delete;

    Mode mode() const { return shown; }
    void setMode(Mode mode) { shown = mode; }
    void toggleMode() { shown = shown == Mode::Waveform ? Mode::Spectrum : Mode::Waveform; }

    // Draws the lane into `area` (window coordinates) for the show times [from, to) across
    // it. A null `result` (no music) draws nothing.
    void draw(const ScreenBox& area, double from, double to, double musicStart,
              const musicanalysis::AnalysisResult* result);

private:
    void drawWaveform(const ScreenBox& area, double from, double to, double musicStart,
                      const musicanalysis::WaveformSummary& waveform);
    void drawSpectrum(const ScreenBox& area, double from, double to, double musicStart,
                      const std::shared_ptr<const musicanalysis::Spectrogram>& spectrum);
    void drawOnsets(const ScreenBox& area, double from, double to, double musicStart,
                    const std::vector<double>& onsets);

    NVGcontext* vg;
    Mode shown = Mode::Waveform;
    // The spectrum image and what it was made for.
    int image = 0;
    int imageWidth = 0;
    struct ImageOf {
        double from = 0;
        double to = 0;
        double musicStart = 0;
        float width = 0;
        float height = 0;
        // Weak, so that the image keeps no spectrum alive, yet a new spectrum made where an
        // old one was freed is never taken for it.
        std::weak_ptr<const musicanalysis::Spectrogram> spectrum;
        bool same(const ImageOf& other) const;
    } imageOf;
};

// The lane's caption: "no music", "music 42 %" while the music is read, then "waveform" or
// "spectrum" (the mode shown).
std::string soundLaneCaption(const musicanalysis::AnalysisResult* result, double progress, SoundLane::Mode mode);

// The onset nearest to show time `time`, within `within` seconds of it either way, as a
// show time; nothing without onsets (no music, or not yet found) or none near enough.
std::optional<double> nearestOnset(const musicanalysis::AnalysisResult* result, double musicStart, double time,
                                   double within);
