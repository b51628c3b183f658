/*
 * Draw checks its input, clips to the lane and picks the waveform or the spectrum, with the onset
 * ticks on top. Both pictures divide the lane into one-pixel columns through columnsOf and ask the
 * analysis for the music under each column, after taking musicStart off the show time. The
 * waveform is built anew on each draw, while the spectrum keeps its image between draws and
 * compares an ImageOf to know when it is stale. The functions at the end answer for the caption
 * and for the nearest onset without touching NanoVG.
 */
#include "editor/scoreediting/soundlane.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const NVGcolor envelopeColour = nvgRGBA(70, 110, 160, 255);
const NVGcolor rmsColour = nvgRGBA(150, 190, 235, 255);
const NVGcolor onsetColour = nvgRGBA(120, 220, 140, 230);
// The onset ticks reach this share of the lane down from its top.
constexpr float onsetTickShare = 0.25f;

// The spectrum's colour ramp from quiet to loud: night blue, purple, red, orange, pale
// yellow.
constexpr std::array<std::array<float, 3>, 5> ramp = {{
    {10, 12, 30},
    {70, 20, 110},
    {180, 40, 90},
    {245, 130, 40},
    {255, 240, 160},
}};

void rampColour(float db, unsigned char* rgba) {
    // Levels outside the range take the end colours. For example, -32.5 dB gives t = 0.625 and
    // place = 2.5, halfway between the third and fourth colours: 213, 85, 65.
    const float t = std::clamp((db - SoundLane::quietDb) / (SoundLane::loudDb - SoundLane::quietDb), 0.0f, 1.0f);
    const float place = t * static_cast<float>(ramp.size() - 1);
    // At the loudest level place is 4, but low stops at 3 with within = 1, so the last colour is
    // reached without reading past the ramp.
    const size_t low = std::min(static_cast<size_t>(place), ramp.size() - 2);
    const float within = place - static_cast<float>(low);
    for (int c = 0; c < 3; ++c)
        rgba[c] = static_cast<unsigned char>(std::lround(ramp[low][c] + (ramp[low + 1][c] - ramp[low][c]) * within));
    rgba[3] = 255;
}

// The pixel columns of `area` and the show time each one spans.
struct Columns {
    int count;
    double first;
    double step;
    double from(int column) const { return first + column * step; }
};

Columns columnsOf(const ScreenBox& area, double from, double to) {
    // The width is rounded up so that a part of a pixel still gets a column, yet the step divides
    // by the true width so that each column spans exactly one pixel of time. A lane 100.5 pixels
    // wide has 101 columns, the last reaching half a pixel past the end, where draw's scissor cuts
    // it.
    const int count = std::max(0, static_cast<int>(std::ceil(area.w)));
    return {count, from, count > 0 ? (to - from) / area.w : 0.0};
}

// Adds the stair-step outline of one shape to the current path: per column its top edge
// left to right, then its bottom edge back, over the columns [first, last).
void addStairShape(NVGcontext* vg, const ScreenBox& area, int first, int last, const std::vector<float>& top,
                   const std::vector<float>& bottom) {
    // The run must hold at least one column, as its first top edge is read before the loop.
    nvgMoveTo(vg, area.x + static_cast<float>(first), top[static_cast<size_t>(first)]);
    for (int c = first; c < last; ++c) {
        nvgLineTo(vg, area.x + static_cast<float>(c), top[static_cast<size_t>(c)]);
        nvgLineTo(vg, area.x + static_cast<float>(c + 1), top[static_cast<size_t>(c)]);
    }
    for (int c = last - 1; c >= first; --c) {
        nvgLineTo(vg, area.x + static_cast<float>(c + 1), bottom[static_cast<size_t>(c)]);
        nvgLineTo(vg, area.x + static_cast<float>(c), bottom[static_cast<size_t>(c)]);
    }
    nvgClosePath(vg);
}

}  // namespace

bool SoundLane::ImageOf::same(const ImageOf& other) const {
    // When neither pointer orders before the other, both share one owner, which can be told
    // without locking them. Two empty pointers would also pass that test, so the expired check
    // keeps an ImageOf that was never filled from matching.
    return from == other.from && to == other.to && musicStart == other.musicStart && width == other.width &&
           height == other.height && !spectrum.owner_before(other.spectrum) && !other.spectrum.owner_before(spectrum) &&
           !spectrum.expired();
}

SoundLane::SoundLane(NVGcontext* vg) : vg(vg) {}

SoundLane::~SoundLane() {
    if (image) nvgDeleteImage(vg, image);
}

void SoundLane::draw(const ScreenBox& area, double from, double to, double musicStart,
                     const musicanalysis::AnalysisResult* result) {
    // Written as a negation, the time test also turns away NaN. The width test keeps the divisions
    // by area.w below from dividing by zero.
    if (!result || area.w <= 0.0f || area.h <= 0.0f || !(to > from)) return;
    nvgSave(vg);
    // Intersecting keeps the caller's own scissor in force, where nvgScissor would replace it.
    nvgIntersectScissor(vg, area.x, area.y, area.w, area.h);
    if (shown == Mode::Spectrum && result->spectrum) {
        drawSpectrum(area, from, to, musicStart, result->spectrum);
    } else if (result->waveform) {
        drawWaveform(area, from, to, musicStart, *result->waveform);
    }
    if (result->onsets) drawOnsets(area, from, to, musicStart, *result->onsets);
    nvgRestore(vg);
}

void SoundLane::drawWaveform(const ScreenBox& area, double from, double to, double musicStart,
                             const musicanalysis::WaveformSummary& waveform) {
    const Columns columns = columnsOf(area, from, to);
    // Screen y grows downward, so positive samples are subtracted from the middle. In a lane 56
    // pixels high at y = 100 the middle is 128 and half is 27, which puts a sample of 0.5 at y =
    // 114.5.
    const float middle = area.y + 0.5f * area.h;
    // Full scale reaches a pixel short of the lane's edges.
    const float half = std::max(0.0f, 0.5f * area.h - 1.0f);
    std::vector<float> high(static_cast<size_t>(columns.count));
    std::vector<float> low(high.size());
    std::vector<float> rmsHigh(high.size());
    std::vector<float> rmsLow(high.size());
    std::vector<bool> present(high.size());
    for (int c = 0; c < columns.count; ++c) {
        // A column ends exactly where the next begins, so no stretch of music falls between two.
        // With musicStart at 10, a column that starts at show time 12 asks for the music from 2
        // seconds on.
        const std::optional<musicanalysis::WaveformColumn> column =
            waveform.column(columns.from(c) - musicStart, columns.from(c + 1) - musicStart);
        if (!column) continue;
        const size_t i = static_cast<size_t>(c);
        present[i] = true;
        // At least a pixel thick, so that silent music still shows where it is.
        high[i] = std::min(middle - std::clamp(column->maximum, -1.0f, 1.0f) * half, middle - 0.5f);
        low[i] = std::max(middle - std::clamp(column->minimum, -1.0f, 1.0f) * half, middle + 0.5f);
        rmsHigh[i] = middle - std::min(column->rms, 1.0f) * half;
        rmsLow[i] = middle + std::min(column->rms, 1.0f) * half;
    }
    // The envelope is filled first, so that the RMS shape lies over it.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<float>& top = pass == 0 ? high : rmsHigh;
        const std::vector<float>& bottom = pass == 0 ? low : rmsLow;
        nvgBeginPath(vg);
        // One shape per run of columns that lie in the music.
        for (int c = 0; c < columns.count;) {
            if (!present[static_cast<size_t>(c)]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < columns.count && present[static_cast<size_t>(end)]) ++end;
            addStairShape(vg, area, c, end, top, bottom);
            // The run held at least column c, so the loop moves forward each time.
            c = end;
        }
        nvgFillColor(vg, pass == 0 ? envelopeColour : rmsColour);
        nvgFill(vg);
    }
}

void SoundLane::drawSpectrum(const ScreenBox& area, double from, double to, double musicStart,
                             const std::shared_ptr<const musicanalysis::Spectrogram>& spectrum) {
    const Columns columns = columnsOf(area, from, to);
    if (columns.count == 0) return;
    const ImageOf wanted{from, to, musicStart, area.w, area.h, spectrum};
    // Zero means no image, so if creating one failed, the next draw tries again even though
    // imageOf already matches.
    if (!image || !imageOf.same(wanted)) {
        constexpr int bands = musicanalysis::Spectrogram::bandCount;
        // Columns across; the lowest band in the bottom row. Columns outside the music stay
        // clear.
        std::vector<unsigned char> pixels(static_cast<size_t>(columns.count) * bands * 4, 0);
        for (int c = 0; c < columns.count; ++c) {
            const std::optional<std::vector<float>> levels =
                spectrum->column(columns.from(c) - musicStart, columns.from(c + 1) - musicStart);
            if (!levels) continue;
            for (int band = 0; band < bands; ++band) {
                // Image rows run from the top down, so band 0 goes to the last row. Each pixel
                // takes four bytes, and those left at zero are fully transparent.
                const size_t row = static_cast<size_t>(bands - 1 - band);
                rampColour((*levels)[static_cast<size_t>(band)],
                           &pixels[(row * static_cast<size_t>(columns.count) + static_cast<size_t>(c)) * 4]);
            }
        }
        // An update in place needs pixels of the same size as the image. The number of bands is
        // constant, so only the width can differ.
        if (image && imageWidth == columns.count) {
            nvgUpdateImage(vg, image, pixels.data());
        } else {
            if (image) nvgDeleteImage(vg, image);
            image = nvgCreateImageRGBA(vg, columns.count, bands, 0, pixels.data());
            imageWidth = columns.count;
        }
        imageOf = wanted;
    }
    if (!image) return;
    // The image is laid out over the whole number of columns rather than area.w, so each of its
    // columns covers one screen pixel unstretched.
    const float width = static_cast<float>(columns.count);
    nvgBeginPath(vg);
    nvgRect(vg, area.x, area.y, width, area.h);
    nvgFillPaint(vg, nvgImagePattern(vg, area.x, area.y, width, area.h, 0.0f, image, 1.0f));
    nvgFill(vg);
}

void SoundLane::drawOnsets(const ScreenBox& area, double from, double to, double musicStart,
                           const std::vector<double>& onsets) {
    // With a span from 10 to 20 across 500 pixels the step is 0.02. An onset at 5.03 in music that
    // starts at 8 lies 3.03 seconds into the span, in column 151, and its tick stands at 151.5.
    const double step = (to - from) / area.w;
    // The binary search relies on the onsets being in ascending order. An onset exactly at the
    // start of the span is drawn, one exactly at its end is not.
    const auto first = std::lower_bound(onsets.begin(), onsets.end(), from - musicStart);
    const auto last = std::lower_bound(onsets.begin(), onsets.end(), to - musicStart);
    if (first == last) return;
    nvgBeginPath(vg);
    for (auto onset = first; onset != last; ++onset) {
        // In the middle of the pixel column that holds the onset, so the tick is one
        // column wide.
        const float x = area.x + std::floor(static_cast<float>((*onset + musicStart - from) / step)) + 0.5f;
        nvgMoveTo(vg, x, area.y);
        nvgLineTo(vg, x, area.y + onsetTickShare * area.h);
    }
    nvgStrokeColor(vg, onsetColour);
    nvgStrokeWidth(vg, 1.0f);
    nvgStroke(vg);
}

std::optional<double> nearestOnset(const musicanalysis::AnalysisResult* result, double musicStart, double time,
                                   double within) {
    if (!result || !result->onsets) return std::nullopt;
    // The search runs in the music's own time, so the start is taken off before it and added back
    // to the answer; the tolerance is a length of time and needs no shift.
    const std::optional<double> onset = musicanalysis::nearestOnset(*result->onsets, time - musicStart, within);
    if (!onset) return std::nullopt;
    return *onset + musicStart;
}

std::string soundLaneCaption(const musicanalysis::AnalysisResult* result, double progress, SoundLane::Mode mode) {
    if (!result) return "no music";
    // Rounding down keeps the caption from showing 100 % early: a progress of 0.999 reads as 99.
    if (!result->complete) return "music " + std::to_string(static_cast<int>(std::floor(progress * 100.0))) + " %";
    return mode == SoundLane::Mode::Spectrum ? "spectrum" : "waveform";
}
