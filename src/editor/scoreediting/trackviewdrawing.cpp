#include "editor/scoreediting/trackviewdrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "editor/overlay/overlaydrawing.h"
#include "editor/scoreediting/notelanesdrawing.h"
#include "main/score.h"
#include "ui/uifont.h"

namespace {

constexpr float markHalf = 4.0f;

const NVGcolor barLineColour = nvgRGBA(120, 120, 130, 110);
const NVGcolor beatLineColour = nvgRGBA(90, 90, 100, 60);
const NVGcolor markerColour = nvgRGBA(230, 200, 90, 150);
const NVGcolor markerNameColour = nvgRGBA(230, 200, 90, 220);
const NVGcolor keyColour = nvgRGBA(220, 220, 230, 230);
const NVGcolor selectedKeyColour = nvgRGBA(255, 150, 40, 255);
// The split of a jump: a dark seam down the middle of its mark.
const NVGcolor seamColour = nvgRGBA(20, 20, 22, 255);

// The lanes' shades (alternating, the selected one lighter) and their captions on the left.
void drawLanes(NVGcontext* vg, const Score& score, const TrackViewLayout& layout) {
    // One path per shade: the lanes never overlap, so a path of many rectangles covers the
    // pixels the rectangles one by one did.
    const NVGcolor shades[] = {nvgRGBA(24, 24, 28, 150), nvgRGBA(30, 30, 34, 150), nvgRGBA(50, 56, 70, 200)};
    std::vector<ScreenBox> lanes[3];
    for (int lane = 0; lane < trackLaneCount; ++lane)
        lanes[lane == layout.selectedLane ? 2 : lane % 2].push_back(layout.lane(lane));
    for (int shade = 0; shade < 3; ++shade) fillRects(vg, lanes[shade], shades[shade]);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    for (int lane = 0; lane < trackLaneCount; ++lane) {
        const ScreenBox box = layout.lane(lane);
        const bool selected = lane == layout.selectedLane;
        const std::optional<LaneRef> channel = laneChannel(lane);
        const std::string caption =
            channel ? channelCaption(score, channel->list, channel->channel) : std::string("alpha2 (filter)");
        nvgFillColor(vg, channel ? nvgRGBA(230, 230, 235, 230) : nvgRGBA(160, 160, 170, 200));
        nvgSave(vg);
        nvgScissor(vg, box.x, box.y, layout.labelWidth - 4.0f, box.h);
        nvgText(vg, box.x + 4.0f, selected ? box.y + 8.0f : box.y + box.h * 0.5f, caption.c_str(), nullptr);
        nvgRestore(vg);
    }
}

void drawGrid(NVGcontext* vg, const TrackViewLayout& layout, const TrackTimeSpan& span, const TempoMap& tempo) {
    const ScreenBox keys = layout.keyArea();
    // Beat lines only where they stand apart (judged by the shortest beat in view); bar
    // lines always. A line per pixel column at most, whatever the tempo.
    double shortestBeat = tempo.beatSecondsAt(span.from());
    for (const TempoChange& change : tempo.changes()) {
        if (change.time > span.from() && change.time <= span.to())
            shortestBeat = std::min(shortestBeat, 60.0 / static_cast<double>(change.beatsPerMinute));
    }
    const GridLines kinds = keys.w / span.length() * shortestBeat >= 6.0 ? GridLines::Beat : GridLines::Bar;
    const size_t most = static_cast<size_t>(std::max(keys.w, 1.0f)) + 1;
    const std::vector<TempoMap::Line> lines = tempo.linesIn(span.from(), span.to() + 1e-9, kinds, most);
    // One path per kind of line; a line is a pixel column, so no two of a kind overlap.
    std::vector<ScreenBox> beats;
    std::vector<ScreenBox> bars;
    for (const TempoMap::Line& line : lines)
        (line.bar ? bars : beats).push_back({std::floor(layout.xAt(span, line.time)), keys.y, 1.0f, keys.h});
    fillRects(vg, beats, beatLineColour);
    fillRects(vg, bars, barLineColour);
}

void drawMarkers(NVGcontext* vg, const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span) {
    std::vector<ScreenBox> lines;
    for (const ScoreMarker& marker : score.markers) {
        if (marker.time < span.from() || marker.time > span.to()) continue;
        lines.push_back({std::floor(layout.xAt(span, marker.time)), layout.area.y, 1.0f, layout.area.h});
    }
    fillRects(vg, lines, markerColour);

    const ScreenBox keys = layout.keyArea();
    const ScreenBox row = layout.markerRow();
    nvgSave(vg);
    // Names keep to their own row, clear of the status row above and the lanes below.
    nvgIntersectScissor(vg, row.x, row.y, row.w, row.h);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgFillColor(vg, markerNameColour);
    // A name that would run into the one before it is left out; its line still shows.
    float clearFrom = keys.x;
    for (const ScoreMarker& marker : score.markers) {
        if (marker.time < span.from() || marker.time > span.to()) continue;
        const float width = nvgTextBounds(vg, 0.0f, 0.0f, marker.name.c_str(), nullptr, nullptr);
        const ScreenBox name = layout.markerName(span, marker.time, width);
        if (name.x < clearFrom) continue;
        nvgText(vg, name.x, name.y + name.h * 0.5f, marker.name.c_str(), nullptr);
        clearFrom = name.x + name.w + 6.0f;
    }
    nvgRestore(vg);
}

// The curve of `valueAt` across the keys' area of `lane`, its range from the lane's bottom to
// its top: one stroke.
void drawCurve(NVGcontext* vg, const TrackViewLayout& layout, const TrackTimeSpan& span, int lane,
               const ValueRange& range, const std::function<float(float)>& valueAt, NVGcolor colour) {
    const ScreenBox keys = layout.keyArea();
    const ScreenBox box = layout.lane(lane);
    const float inset = std::min(3.0f, box.h * 0.2f);
    nvgSave(vg);
    nvgScissor(vg, keys.x, box.y, keys.w, box.h);
    nvgBeginPath(vg);
    for (float x = keys.x; x <= keys.x + keys.w; x += 1.0f) {
        const float value = valueAt(static_cast<float>(layout.timeAt(span, x)));
        const float share = (value - range.low) / (range.high - range.low);
        const float y = box.y + box.h - inset - share * (box.h - 2.0f * inset);
        if (x == keys.x) {
            nvgMoveTo(vg, x, y);
        } else {
            nvgLineTo(vg, x, y);
        }
    }
    nvgStrokeColor(vg, colour);
    nvgStrokeWidth(vg, 1.5f);
    nvgStroke(vg);
    nvgRestore(vg);
}

// The keys' marks of every lane: one path for the marks, one for the selected ones, one for
// the seams of the jumps, each filled once.
void drawKeys(NVGcontext* vg, const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span,
              const std::vector<KeyRef>& selection) {
    const ScreenBox keys = layout.keyArea();
    enum Kind { Plain, Selected, Seam };
    const NVGcolor colours[] = {keyColour, selectedKeyColour, seamColour};
    for (const Kind kind : {Plain, Selected, Seam}) {
        std::vector<ScreenBox> marks;
        for (int lane = 0; lane < alpha2Lane; ++lane) {
            const LaneRef channel = *laneChannel(lane);
            const ScoreChannel& data = score.list(channel.list)[static_cast<size_t>(channel.channel)];
            const ValueRange range = data.usualRange();
            const ScreenBox box = layout.lane(lane);
            for (size_t k = 0; k < data.keys.size(); ++k) {
                const float x = layout.xAt(span, data.keys[k].key.time);
                if (x < keys.x - markHalf || x > keys.x + keys.w + markHalf) continue;
                const int side = jumpSide(data.keys, k);
                const bool selected = std::find(selection.begin(), selection.end(),
                                                KeyRef{channel.list, channel.channel, k}) != selection.end();
                if (kind == Seam ? side == 0 : selected != (kind == Selected)) continue;
                // On the selected lane the marks sit on the curve; elsewhere mid-lane. A value
                // outside the usual range is marked at the lane's edge.
                const float y = lane == layout.selectedLane ? std::clamp(layout.yOfValue(range, data.keys[k].key.value),
                                                                         box.y + markHalf, box.y + box.h - markHalf)
                                                            : layout.laneMiddle(lane);
                if (kind == Seam) {
                    marks.push_back({x - 0.5f, y - markHalf, 1.0f, 2.0f * markHalf});
                    continue;
                }
                // A jump's first key takes the mark's left half, its second the right.
                const float left = side > 0 ? x : x - markHalf;
                const float right = side < 0 ? x : x + markHalf;
                marks.push_back({left, y - markHalf, right - left, 2.0f * markHalf});
            }
        }
        fillRects(vg, marks, colours[kind]);
    }
}

// The selected lane's range, at the right end of its caption column.
void drawRange(NVGcontext* vg, const Score& score, const TrackViewLayout& layout) {
    const std::optional<LaneRef> channel = laneChannel(layout.selectedLane);
    if (!channel) return;
    const ScreenBox keys = layout.keyArea();
    const ScreenBox selectedBox = layout.lane(layout.selectedLane);
    const ValueRange range = score.list(channel->list)[static_cast<size_t>(channel->channel)].usualRange();
    char text[64];
    nvgFillColor(vg, nvgRGBA(200, 200, 210, 200));
    nvgTextAlign(vg, NVG_ALIGN_RIGHT | NVG_ALIGN_TOP);
    std::snprintf(text, sizeof text, "%g", static_cast<double>(range.high));
    nvgText(vg, keys.x - 4.0f, selectedBox.y + 1.0f, text, nullptr);
    nvgTextAlign(vg, NVG_ALIGN_RIGHT | NVG_ALIGN_BOTTOM);
    std::snprintf(text, sizeof text, "%g", static_cast<double>(range.low));
    nvgText(vg, keys.x - 4.0f, selectedBox.y + selectedBox.h - 1.0f, text, nullptr);
}

// The width of `text`'s first `length` characters in the current font.
float textWidth(NVGcontext* vg, const std::string& text, size_t length) {
    if (length == 0) return 0.0f;
    return nvgTextBounds(vg, 0.0f, 0.0f, text.data(), text.data() + length, nullptr);
}

// One of the value field's texts at x in `row`: a box, the selection shaded, the text and,
// when it has the cursor, the cursor. Returns the x after the box.
float drawFieldText(NVGcontext* vg, const ScreenBox& row, float x, const TextField& field, bool active) {
    constexpr float pad = 3.0f;
    const std::string& text = field.text();
    const float width = std::max(textWidth(vg, text, text.size()), 24.0f) + 2.0f * pad;
    fillRect(vg, x, row.y + 1.0f, width, row.h - 2.0f, active ? nvgRGBA(60, 60, 70, 255) : nvgRGBA(36, 36, 42, 255));
    const float start = x + pad;
    if (active && field.hasSelection()) {
        const float from = start + textWidth(vg, text, field.selectionFrom());
        fillRect(vg, from, row.y + 2.0f, start + textWidth(vg, text, field.selectionTo()) - from, row.h - 4.0f,
                 nvgRGBA(54, 112, 200, 255));
    }
    nvgFillColor(vg, nvgRGBA(255, 255, 255, active ? 240 : 170));
    nvgText(vg, start, row.y + row.h * 0.5f, text.c_str(), nullptr);
    if (active)
        fillRect(vg, std::floor(start + textWidth(vg, text, field.cursor())), row.y + 2.0f, 1.0f, row.h - 4.0f,
                 nvgRGBA(255, 255, 255, 255));
    return x + width;
}

// The value field in the status row: "key A3: time [..] value [..]" and the keys' hint, or
// in red why the last Enter set nothing.
void drawField(NVGcontext* vg, const ScreenBox& row, const TrackViewField& field) {
    const float middle = row.y + row.h * 0.5f;
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 220));
    float x = nvgText(vg, row.x + 4.0f, middle, (field.caption + ":  " + field.firstName + " ").c_str(), nullptr);
    x = drawFieldText(vg, row, x + 2.0f, field.time, field.editingTime);
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 220));
    x = nvgText(vg, x + 4.0f, middle, (field.secondName + " ").c_str(), nullptr);
    x = drawFieldText(vg, row, x + 2.0f, field.value, !field.editingTime);
    if (field.error.empty()) {
        nvgFillColor(vg, nvgRGBA(190, 190, 200, 220));
        nvgText(vg, x + 10.0f, middle,
                ("Tab: " + field.firstName + "/" + field.secondName + ", Enter: set, Escape: cancel").c_str(), nullptr);
    } else {
        nvgFillColor(vg, nvgRGBA(255, 90, 80, 255));
        nvgText(vg, x + 10.0f, middle, field.error.c_str(), nullptr);
    }
}

void setFont(NVGcontext* vg) {
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, 12.0f);
}

// The parts that stay the same from frame to frame while the score, the view and the music
// do, in the order they overlap.
void drawStill(NVGcontext* vg, const Score& score, const TempoMap& tempo, const TrackViewLayout& layout,
               const TrackTimeSpan& span, const TrackViewInfo& info) {
    nvgSave(vg);
    setFont(vg);
    fillRect(vg, layout.area.x, layout.area.y, layout.area.w, layout.area.h, nvgRGBA(16, 16, 18, 215));
    drawLanes(vg, score, layout);

    // The music's lane, its caption on the left.
    const ScreenBox keys = layout.keyArea();
    const ScreenBox soundRow = layout.soundRow();
    fillRect(vg, soundRow.x, soundRow.y, soundRow.w, soundRow.h, nvgRGBA(12, 14, 20, 220));
    nvgFillColor(vg, nvgRGBA(200, 200, 210, 220));
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    nvgSave(vg);
    nvgScissor(vg, soundRow.x, soundRow.y, layout.labelWidth - 4.0f, soundRow.h);
    nvgText(vg, soundRow.x + 4.0f, soundRow.y + 2.0f, info.soundCaption.c_str(), nullptr);
    nvgRestore(vg);
    if (info.sound) {
        info.sound->draw({std::floor(keys.x), soundRow.y, keys.w, soundRow.h}, span.from(), span.to(), info.musicStart,
                         info.music);
    }
    if (info.notes) drawNoteLanes(vg, layout, *info.notes);

    nvgSave(vg);
    nvgScissor(vg, keys.x, layout.area.y, keys.w, layout.area.h);
    if (info.loop) {
        const float x0 = layout.xAt(span, info.loop->start);
        fillRect(vg, x0, keys.y, layout.xAt(span, info.loop->end) - x0, keys.h, nvgRGBA(54, 112, 200, 70));
    }
    drawGrid(vg, layout, span, tempo);
    drawMarkers(vg, score, layout, span);
    // The selected lane's curve over its range; the alpha2 lane always shows its own.
    drawCurve(
        vg, layout, span, alpha2Lane, ValueRange{0.0f, 1.0f}, [](float t) { return alpha2(t); },
        nvgRGBA(170, 170, 180, 230));
    if (const std::optional<LaneRef> channel = laneChannel(layout.selectedLane)) {
        const ScoreChannel& data = score.list(channel->list)[static_cast<size_t>(channel->channel)];
        drawCurve(
            vg, layout, span, layout.selectedLane, data.usualRange(), [&](float t) { return sampleChannel(data, t); },
            nvgRGBA(255, 190, 90, 230));
    }
    if (info.notes) drawNotes(vg, layout, span, *info.notes);
    drawKeys(vg, score, layout, span, info.selection);
    nvgRestore(vg);

    drawRange(vg, score, layout);
    nvgRestore(vg);
}

// The parts that move or change from frame to frame: over the keys the selection box being
// dragged and the playhead, and the status row's text.
void drawMoving(NVGcontext* vg, const TrackViewLayout& layout, const TrackTimeSpan& span, const TrackViewInfo& info) {
    nvgSave(vg);
    setFont(vg);
    const ScreenBox keys = layout.keyArea();
    nvgSave(vg);
    nvgScissor(vg, keys.x, layout.area.y, keys.w, layout.area.h);
    if (info.box) {
        nvgBeginPath(vg);
        nvgRect(vg, info.box->x, info.box->y, info.box->w, info.box->h);
        nvgFillColor(vg, nvgRGBA(255, 150, 40, 40));
        nvgFill(vg);
        nvgStrokeColor(vg, nvgRGBA(255, 150, 40, 200));
        nvgStrokeWidth(vg, 1.0f);
        nvgStroke(vg);
    }
    const float head = std::floor(layout.xAt(span, info.showTime));
    fillRect(vg, head - 1.0f, keys.y, 3.0f, keys.h, nvgRGBA(230, 120, 40, 255));
    nvgRestore(vg);

    // The status row's text is cut at the row's edges, so a long one never runs over the
    // marker names or the lanes.
    const ScreenBox status = layout.statusRow();
    nvgScissor(vg, status.x, status.y, status.w, status.h);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    if (info.field) {
        drawField(vg, status, *info.field);
    } else if (!info.status.empty()) {
        nvgFillColor(vg, nvgRGBA(255, 255, 255, 220));
        nvgText(vg, status.x + 4.0f, status.y + status.h * 0.5f, info.status.c_str(), nullptr);
    }
    nvgRestore(vg);
}

bool sameLayout(const TrackViewLayout& a, const TrackViewLayout& b) {
    return a.area.x == b.area.x && a.area.y == b.area.y && a.area.w == b.area.w && a.area.h == b.area.h &&
           a.labelWidth == b.labelWidth && a.laneHeight == b.laneHeight && a.selectedHeight == b.selectedHeight &&
           a.soundHeight == b.soundHeight && a.noteLaneCount == b.noteLaneCount &&
           a.noteLaneHeight == b.noteLaneHeight && a.selectedLane == b.selectedLane;
}

// Whether two weak pointers share an owner. A part of the music freed since is never the same
// as a new one made where it was: the weak pointer keeps its owner's count alive.
template <typename T>
bool sameOwner(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

TrackViewDrawing::TrackViewDrawing(NVGcontext* vg) : vg(vg), still(vg) {}

TrackViewDrawing::StillKey TrackViewDrawing::keyOf(const TrackViewLayout& layout, const TrackTimeSpan& span,
                                                   const TrackViewInfo& info, float pixelRatio) {
    StillKey key;
    key.layout = layout;
    key.from = span.from();
    key.to = span.to();
    key.selection = info.selection;
    key.loop = info.loop;
    if (info.music) {
        key.music = true;
        key.waveform = info.music->waveform;
        key.spectrum = info.music->spectrum;
        key.onsets = info.music->onsets;
    }
    key.notes = info.notes;
    key.mode = info.sound ? info.sound->mode() : SoundLane::Mode::Waveform;
    key.musicStart = info.musicStart;
    key.soundCaption = info.soundCaption;
    key.pixelRatio = pixelRatio;
    return key;
}

bool TrackViewDrawing::same(const StillKey& a, const StillKey& b) {
    const auto sameLoop = [](const std::optional<timegrid::LoopSpan>& x, const std::optional<timegrid::LoopSpan>& y) {
        return x.has_value() == y.has_value() && (!x || (x->start == y->start && x->end == y->end));
    };
    return a.from == b.from && a.to == b.to && sameLayout(a.layout, b.layout) && a.selection == b.selection &&
           sameLoop(a.loop, b.loop) && a.music == b.music && sameOwner(a.waveform, b.waveform) &&
           sameOwner(a.spectrum, b.spectrum) && sameOwner(a.onsets, b.onsets) && sameOwner(a.notes, b.notes) &&
           a.mode == b.mode && a.musicStart == b.musicStart && a.soundCaption == b.soundCaption &&
           a.pixelRatio == b.pixelRatio;
}

void TrackViewDrawing::drawStillParts(const Score& score, const TempoMap& tempo, const TrackViewLayout& layout,
                                      const TrackTimeSpan& span, const TrackViewInfo& info, float pixelRatio) {
    StillKey key = keyOf(layout, span, info, pixelRatio);
    // The score and the tempo are compared where they are and copied only for a new
    // picture: a frame that changes nothing copies no score.
    if (!stillOf || !still.painted() || !same(*stillOf, key) || stillOf->score != score ||
        stillOf->tempo != tempo.changes()) {
        ++paints;
        if (still.paint(layout.area, pixelRatio, [&] { drawStill(vg, score, tempo, layout, span, info); })) {
            key.score = score;
            key.tempo = tempo.changes();
            stillOf = std::move(key);
        } else {
            stillOf.reset();
        }
    }
    still.compose();
}

void TrackViewDrawing::drawRest(const Score& score, const TempoMap& tempo, const TrackViewLayout& layout,
                                const TrackTimeSpan& span, const TrackViewInfo& info) {
    if (!still.painted()) drawStill(vg, score, tempo, layout, span, info);
    drawMoving(vg, layout, span, info);
}
