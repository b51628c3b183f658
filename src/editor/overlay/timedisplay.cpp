/*
 * Turns the show's time, state and pass figures into text and places them in the window: a readout
 * at the top right, the pass table below it and the timeline strip along the bottom. The boxes are
 * worked out from the window size on each call, so nothing is kept between frames. The strip and
 * the playhead build the same box from the same bounds, which keeps the playhead in line with the
 * marks. The readout and the table save and restore NanoVG's state; the strip and the playhead
 * leave their path and fill colour set.
 */
#include "editor/overlay/timedisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "editor/overlay/overlaydrawing.h"
#include "ui/uifont.h"

namespace {

constexpr float stripMargin = 8.0f;
constexpr float stripHeight = 22.0f;
constexpr float readoutMargin = 8.0f;
constexpr float readoutHeight = 22.0f;
constexpr float textIndent = 6.0f;
constexpr float tableGap = 4.0f;
constexpr float tableWidth = 190.0f;
constexpr float tableLineHeight = 18.0f;
constexpr float tablePadding = 4.0f;

const char* stateName(EditorState state) {
    switch (state) {
        case EditorState::Playing:
            return "playing";
        case EditorState::Looping:
            return "looping";
        case EditorState::Seeking:
            return "seeking";
        case EditorState::Paused:
            break;
    }
    // Paused leaves the switch to end here, so every path returns a name.
    return "paused";
}

}  // namespace

TimelineStrip TimelineStrip::inWindow(float windowWidth, float windowHeight, double showStart, double showEnd) {
    // A window 1280 by 720 gives a strip at x 8 and y 690, 1264 wide and 22 high.
    TimelineStrip strip{{stripMargin, windowHeight - stripMargin - stripHeight,
                         std::max(windowWidth - 2.0f * stripMargin, 1.0f), stripHeight}};
    strip.showStart = showStart;
    strip.showEnd = showEnd;
    return strip;
}

// The inverse of xAt, but held to the show's range, so a cursor dragged past either end gives that
// end. On a strip at 8, 1264 wide, showing -10 to 90 s, the cursor at 640 is half way along and
// gives 40 s.
double TimelineStrip::timeAt(double px) const {
    const double share = (px - x) / w;
    return std::clamp(showStart + share * (showEnd - showStart), showStart, showEnd);
}

// Not clamped: a time outside the show's range lands outside the strip. The show's end must differ
// from its start, as their difference is the divisor.
float TimelineStrip::xAt(double time) const {
    const double share = (time - showStart) / (showEnd - showStart);
    return x + static_cast<float>(share) * w;
}

PassTableBox PassTableBox::inWindow(float windowWidth, size_t rowCount) {
    const float h = 2.0f * tablePadding + tableLineHeight * static_cast<float>(rowCount);
    // The top is at 8 + 22 + 4 = 34, just under the readout. Ten rows make a box 188 high.
    return {{windowWidth - readoutMargin - tableWidth, readoutMargin + readoutHeight + tableGap, tableWidth, h}};
}

std::string secondsText(double time) {
    std::ostringstream text;
    // The stream's default format drops trailing zeros: 12.5 gives "12.5 s" and 3.0 gives "3 s".
    text << time << " s";
    return text.str();
}

std::string previewScaleText(float scale) {
    if (scale == 1.0f) return "full size";
    char text[32];
    const float parts = 1.0f / scale;
    // Only a scale that is one over a whole number reads as a fraction: 0.5 gives "1/2 size",
    // while 0.75 has 1.333 parts and gives "0.75 size".
    if (parts == std::round(parts)) {
        std::snprintf(text, sizeof text, "1/%d size", static_cast<int>(parts));
    } else {
        std::snprintf(text, sizeof text, "%g size", static_cast<double>(scale));
    }
    return text;
}

std::string timeReadout(const TimeDisplayInfo& info) {
    char text[160];
    std::snprintf(text, sizeof text, "%.2f s  bar %lld.%d  %.1f ms  ", info.showTime, static_cast<long long>(info.at.bar),
                  info.at.beat, info.frameMilliseconds);
    // Copied out here, because the buffer is used again for the state's details below.
    std::string readout = text;
    // A preview says its size; the full picture is what the readout always showed.
    if (info.previewScale != 1.0f) readout += previewScaleText(info.previewScale) + "  ";
    readout += stateName(info.state);
    if (info.state == EditorState::Looping && info.loop) {
        std::snprintf(text, sizeof text, " %g-%g s", info.loop->start, info.loop->end);
        readout += text;
    } else if (info.state == EditorState::Paused && info.loop) {
        // The loop waits for play.
        std::snprintf(text, sizeof text, ", loop %g-%g s", info.loop->start, info.loop->end);
        readout += text;
    } else if (info.state == EditorState::Seeking) {
        // Rounded down, so 0.996 shows 99 % and 100 % appears only when the progress is complete.
        std::snprintf(text, sizeof text, " %d %%",
                      static_cast<int>(std::floor(std::clamp(info.progress, 0.0, 1.0) * 100.0)));
        readout += text;
    }
    // Each note brings its own two spaces, so an empty one leaves no gap.
    for (const std::string* tail : {&info.build, &info.score, &info.music}) {
        if (tail->empty()) continue;
        readout += "  ";
        readout += *tail;
    }
    return readout;
}

void drawReadout(NVGcontext* vg, float windowWidth, const TimeDisplayInfo& info) {
    nvgSave(vg);
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, UiFontSize);

    // Readout, right-aligned at the top so it stays clear of the slider column.
    const std::string readout = timeReadout(info);
    float bounds[4] = {0, 0, 0, 0};
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    // Measured after the font, size and alignment are set, since NanoVG measures with its current
    // text state. A text 200 wide gives a box of 212 that ends 8 short of the window's right edge.
    const float textWidth = nvgTextBounds(vg, 0, 0, readout.c_str(), nullptr, bounds);
    const float boxWidth = textWidth + 2.0f * textIndent;
    const float boxX = windowWidth - readoutMargin - boxWidth;
    fillRect(vg, boxX, readoutMargin, boxWidth, readoutHeight, nvgRGBA(20, 20, 22, 200));
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 230));
    nvgText(vg, boxX + textIndent, readoutMargin + readoutHeight * 0.5f, readout.c_str(), nullptr);
    nvgRestore(vg);
}

// The first row is the title, the others a label and its figure; a figure wider than the
// box is cut at its edge rather than running over the picture.
void drawPassTableGround(NVGcontext* vg, float windowWidth, const std::vector<PassRow>& rows) {
    const PassTableBox box = PassTableBox::inWindow(windowWidth, rows.size());
    nvgSave(vg);
    fillRect(vg, box.x, box.y, box.w, box.h, nvgRGBA(20, 20, 22, 200));
    nvgScissor(vg, box.x, box.y, box.w, box.h);
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, UiFontSize);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    float y = box.y + tablePadding + tableLineHeight * 0.5f;
    for (size_t k = 0; k < rows.size(); ++k) {
        // The title row is dimmer than the rows below it.
        nvgFillColor(vg, nvgRGBA(255, 255, 255, k == 0 ? 160 : 230));
        nvgText(vg, box.x + textIndent, y, rows[k].label.c_str(), nullptr);
        y += tableLineHeight;
    }
    nvgRestore(vg);
}

// Draws only the right-hand values, with no ground of its own, so it belongs after
// drawPassTableGround. Both take the box height and the row positions from the rows, so they need
// the same number of rows to line up.
void drawPassTableFigures(NVGcontext* vg, float windowWidth, const std::vector<PassRow>& rows) {
    const PassTableBox box = PassTableBox::inWindow(windowWidth, rows.size());
    nvgSave(vg);
    nvgScissor(vg, box.x, box.y, box.w, box.h);
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, UiFontSize);
    nvgTextAlign(vg, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
    float y = box.y + tablePadding + tableLineHeight * 0.5f;
    for (size_t k = 0; k < rows.size(); ++k) {
        nvgFillColor(vg, nvgRGBA(255, 255, 255, k == 0 ? 160 : 230));
        nvgText(vg, box.x + box.w - textIndent, y, rows[k].value.c_str(), nullptr);
        y += tableLineHeight;
    }
    nvgRestore(vg);
}

void drawStrip(NVGcontext* vg, float windowWidth, float windowHeight, const TimeDisplayInfo& info) {
    const TimelineStrip strip = TimelineStrip::inWindow(windowWidth, windowHeight, info.showStart, info.showEnd);
    fillRect(vg, strip.x, strip.y, strip.w, strip.h, nvgRGBA(20, 20, 22, 200));

    // Beats that can be sought to at once: a green band along the strip's bottom edge, one
    // rectangle per run of such beats, each beat up to the next copy's place.
    const size_t copies = info.snapshots.size();
    // Steps from run to run, not beat by beat: with beats 0, 1 and 3 taken out of five, one
    // rectangle goes from beat 0 to beat 2 and another from beat 3 to beat 4.
    for (size_t beat = 0; beat < copies;) {
        if (!info.snapshots[beat].taken) {
            ++beat;
            continue;
        }
        const size_t first = beat;
        while (beat < copies && info.snapshots[beat].taken) ++beat;
        const float x0 = strip.xAt(info.snapshots[first].time);
        // A run that includes the last beat has no next copy to stop at, so it goes on to the
        // show's end.
        const float x1 = strip.xAt(beat < copies ? info.snapshots[beat].time : info.showEnd);
        fillRect(vg, x0, strip.y + strip.h - 4.0f, x1 - x0, 4.0f, nvgRGBA(90, 150, 90, 200));
    }

    if (info.loop) {
        const float x0 = strip.xAt(info.loop->start);
        // Stops 4 short of the bottom so that the green band stays visible under the loop.
        fillRect(vg, x0, strip.y, strip.xAt(info.loop->end) - x0, strip.h - 4.0f, nvgRGBA(54, 112, 200, 120));
    }

    // Section bounds; the show's time 0 drawn brighter.
    for (const double from : info.sections) {
        const bool zero = from == 0.0;
        // Rounded down to a whole coordinate so that the thin line is not spread over two.
        fillRect(vg, std::floor(strip.xAt(from)), strip.y, 1.0f, strip.h,
                 zero ? nvgRGBA(255, 255, 255, 200) : nvgRGBA(160, 160, 170, 160));
    }
}

void drawPlayhead(NVGcontext* vg, float windowWidth, float windowHeight, const TimeDisplayInfo& info) {
    const TimelineStrip strip = TimelineStrip::inWindow(windowWidth, windowHeight, info.showStart, info.showEnd);
    // The bar is 3 wide and starts one to the left, which centres it on the column that holds the
    // current time; it also stands out 2 above and below the strip.
    const float head = std::floor(strip.xAt(info.showTime));
    fillRect(vg, head - 1.0f, strip.y - 2.0f, 3.0f, strip.h + 4.0f, nvgRGBA(230, 120, 40, 255));
}
