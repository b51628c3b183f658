#include "editor/scoreediting/trackview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "editor/overlay/overlaydrawing.h"
#include "main/score.h"
#include "ui/ui.h"
#include "ui/uifont.h"

namespace {

constexpr float margin = 8.0f;
// The timeline strip's top lies this far above the window's bottom edge.
constexpr float stripTop = 30.0f;
constexpr float gapAboveStrip = 6.0f;
// Below the slider column, a margin lower, where the window is tall enough.
constexpr float topBelowSliders = Ui::editingHeight + margin;
constexpr float labelColumn = 128.0f;
constexpr float statusHeight = 16.0f;
constexpr float markerRowHeight = 14.0f;
// The marker names start this far right of their line.
constexpr float markerNameIndent = 3.0f;
// How near (pixels) a click must be to a key's mark to take it.
constexpr float pickDistance = 5.0f;
constexpr float markHalf = 4.0f;

float laneMiddle(const TrackViewLayout& layout, int lane) {
    const ScreenBox box = layout.lane(lane);
    return box.y + box.h * 0.5f;
}

// Whether key `index` of `keys` is one of a jump pair, and which half of the mark it takes:
// -1 the left (the first key), +1 the right (the second), 0 a whole mark.
int jumpSide(const std::vector<ScoreKey>& keys, size_t index) {
    const float time = keys[index].key.time;
    if (index + 1 < keys.size() && keys[index + 1].key.time == time) return -1;
    if (index > 0 && keys[index - 1].key.time == time) return 1;
    return 0;
}

}  // namespace

std::optional<LaneRef> laneChannel(int lane) {
    if (lane < 0 || lane >= alpha2Lane) return std::nullopt;
    return lane < scoreChannelCount ? LaneRef{ScoreList::A, lane} : LaneRef{ScoreList::B, lane - scoreChannelCount};
}

int laneOf(const LaneRef& ref) { return ref.channel + (ref.list == ScoreList::B ? scoreChannelCount : 0); }

TrackTimeSpan::TrackTimeSpan(double from, double to) : showStart(from), showEnd(to), start(from), end(to) {}

void TrackTimeSpan::setShow(double from, double to) {
    showStart = from;
    showEnd = to;
    hold();
}

void TrackTimeSpan::hold() {
    const double whole = showEnd - showStart;
    double length = std::clamp(end - start, std::min(shortest, whole), whole);
    start = std::clamp(start, showStart, showEnd - length);
    end = start + length;
}

void TrackTimeSpan::zoom(double factor, double around) {
    if (!(factor > 0.0)) return;
    const double length = std::clamp((end - start) / factor, std::min(shortest, showEnd - showStart), showEnd - showStart);
    // `around` keeps its share of the way across the span.
    const double share = (around - start) / (end - start);
    start = around - share * length;
    end = start + length;
    hold();
}

void TrackTimeSpan::scroll(double seconds) {
    start += seconds;
    end += seconds;
    hold();
}

void TrackTimeSpan::follow(double time) {
    if (time >= start && time <= end) return;
    const double length = end - start;
    start = time - 0.1 * length;
    end = start + length;
    hold();
}

TrackViewLayout TrackViewLayout::inWindow(float windowWidth, float windowHeight, int selected) {
    TrackViewLayout layout;
    const float bottom = windowHeight - stripTop - gapAboveStrip;
    const float top = std::min(topBelowSliders, windowHeight * 0.35f);
    layout.area = {margin, top, std::max(windowWidth - 2.0f * margin, 1.0f), std::max(bottom - top, 1.0f)};
    layout.labelWidth = std::min(labelColumn, layout.area.w * 0.3f);
    layout.selectedLane = std::clamp(selected, 0, trackLaneCount - 1);
    const float belowHeader = std::max(layout.area.h - statusHeight - markerRowHeight, 1.0f);
    // The music takes its lane's height, or a fifth of the room in a small window.
    layout.soundHeight = std::floor(std::min(SoundLane::preferredHeight, belowHeader * 0.2f));
    const float lanesHeight = std::max(belowHeader - layout.soundHeight, 1.0f);
    // The selected lane takes up to a quarter of the height for its curve; the others share
    // the rest, at most 16 pixels each.
    layout.selectedHeight = std::min(80.0f, lanesHeight * 0.25f);
    layout.laneHeight = std::min(16.0f, (lanesHeight - layout.selectedHeight) / static_cast<float>(trackLaneCount - 1));
    layout.selectedHeight = std::max(layout.selectedHeight, layout.laneHeight);
    return layout;
}

ScreenBox TrackViewLayout::statusRow() const { return {area.x, area.y, area.w, statusHeight}; }

ScreenBox TrackViewLayout::markerRow() const {
    return {area.x + labelWidth, area.y + statusHeight, area.w - labelWidth, markerRowHeight};
}

ScreenBox TrackViewLayout::markerName(const TrackTimeSpan& span, double time, float textWidth) const {
    const ScreenBox row = markerRow();
    return {std::floor(xAt(span, time)) + markerNameIndent, row.y, textWidth, row.h};
}

ScreenBox TrackViewLayout::soundRow() const {
    const ScreenBox keys = keyArea();
    return {area.x, keys.y, area.w, soundHeight};
}

ScreenBox TrackViewLayout::keyArea() const {
    const float header = statusHeight + markerRowHeight;
    return {area.x + labelWidth, area.y + header, area.w - labelWidth, area.h - header};
}

ScreenBox TrackViewLayout::lane(int index) const {
    const ScreenBox keys = keyArea();
    float y = keys.y + soundHeight + laneHeight * static_cast<float>(index);
    if (index > selectedLane) y += selectedHeight - laneHeight;
    return {area.x, y, area.w, index == selectedLane ? selectedHeight : laneHeight};
}

std::optional<int> TrackViewLayout::laneAt(double y) const {
    for (int index = 0; index < trackLaneCount; ++index) {
        const ScreenBox box = lane(index);
        if (y >= box.y && y < box.y + box.h) return index;
    }
    return std::nullopt;
}

float TrackViewLayout::xAt(const TrackTimeSpan& span, double time) const {
    const ScreenBox keys = keyArea();
    return keys.x + static_cast<float>((time - span.from()) / span.length()) * keys.w;
}

double TrackViewLayout::timeAt(const TrackTimeSpan& span, double x) const {
    const ScreenBox keys = keyArea();
    return span.from() + (x - keys.x) / keys.w * span.length();
}

float TrackViewLayout::yOfValue(const ValueRange& range, float value) const {
    const ScreenBox box = lane(selectedLane);
    const float share = (value - range.low) / (range.high - range.low);
    // A little room above and below, so the range's ends are not drawn on the lane's edges.
    return box.y + box.h - 3.0f - share * (box.h - 6.0f);
}

float TrackViewLayout::valueAt(const ValueRange& range, double y) const {
    const ScreenBox box = lane(selectedLane);
    const double share = (box.y + box.h - 3.0 - y) / (box.h - 6.0);
    return static_cast<float>(range.low + share * (range.high - range.low));
}

std::optional<KeyRef> keyAt(const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span, double x,
                            double y) {
    const std::optional<int> lane = layout.laneAt(y);
    if (!lane) return std::nullopt;
    const std::optional<LaneRef> channel = laneChannel(*lane);
    if (!channel) return std::nullopt;
    const std::vector<ScoreKey>& keys = score.list(channel->list)[static_cast<size_t>(channel->channel)].keys;
    std::optional<KeyRef> best;
    double bestDistance = pickDistance;
    for (size_t k = 0; k < keys.size(); ++k) {
        const double mark = layout.xAt(span, keys[k].key.time);
        // A jump's halves: the first key left of the mark's centre, the second right of it.
        const int side = jumpSide(keys, k);
        if ((side < 0 && x > mark) || (side > 0 && x < mark)) continue;
        const double distance = std::fabs(x - mark);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = KeyRef{channel->list, channel->channel, k};
        }
    }
    return best;
}

std::vector<KeyRef> keysInBox(const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span, double x0,
                              double y0, double x1, double y1) {
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    std::vector<KeyRef> found;
    for (int lane = 0; lane < alpha2Lane; ++lane) {
        const double middle = laneMiddle(layout, lane);
        if (middle < top || middle > bottom) continue;
        const LaneRef channel = *laneChannel(lane);
        const std::vector<ScoreKey>& keys = score.list(channel.list)[static_cast<size_t>(channel.channel)].keys;
        for (size_t k = 0; k < keys.size(); ++k) {
            const double mark = layout.xAt(span, keys[k].key.time);
            if (mark >= left && mark <= right) found.push_back({channel.list, channel.channel, k});
        }
    }
    return found;
}

namespace {

void drawGrid(NVGcontext* vg, const TrackViewLayout& layout, const TrackTimeSpan& span, const TempoMap& tempo) {
    const ScreenBox keys = layout.keyArea();
    // Beat lines only where they stand apart (judged by the shortest beat in view); bar
    // lines always. A line per pixel column at most, whatever the tempo.
    double shortestBeat = tempo.beatSecondsAt(span.from());
    for (const TempoChange& change : tempo.changes()) {
        if (change.time > span.from() && change.time <= span.to())
            shortestBeat = std::min(shortestBeat, 60.0 / static_cast<double>(change.beatsPerMinute));
    }
    const GridLines lines = keys.w / span.length() * shortestBeat >= 6.0 ? GridLines::Beat : GridLines::Bar;
    const size_t most = static_cast<size_t>(std::max(keys.w, 1.0f)) + 1;
    for (const TempoMap::Line& line : tempo.linesIn(span.from(), span.to() + 1e-9, lines, most)) {
        fillRect(vg, std::floor(layout.xAt(span, line.time)), keys.y, 1.0f, keys.h,
                 line.bar ? nvgRGBA(120, 120, 130, 110) : nvgRGBA(90, 90, 100, 60));
    }
}

void drawMarkers(NVGcontext* vg, const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span) {
    const ScreenBox keys = layout.keyArea();
    const ScreenBox row = layout.markerRow();
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    // A name that would run into the one before it is left out; its line still shows.
    float clearFrom = keys.x;
    for (const ScoreMarker& marker : score.markers) {
        if (marker.time < span.from() || marker.time > span.to()) continue;
        const float x = std::floor(layout.xAt(span, marker.time));
        fillRect(vg, x, layout.area.y, 1.0f, layout.area.h, nvgRGBA(230, 200, 90, 150));
        const float width = nvgTextBounds(vg, 0.0f, 0.0f, marker.name.c_str(), nullptr, nullptr);
        const ScreenBox name = layout.markerName(span, marker.time, width);
        if (name.x < clearFrom) continue;
        nvgSave(vg);
        // Names keep to their own row, clear of the status row above and the lanes below.
        nvgIntersectScissor(vg, row.x, row.y, row.w, row.h);
        nvgFillColor(vg, nvgRGBA(230, 200, 90, 220));
        nvgText(vg, name.x, name.y + name.h * 0.5f, marker.name.c_str(), nullptr);
        nvgRestore(vg);
        clearFrom = name.x + name.w + 6.0f;
    }
}

// The curve of `valueAt` across the keys' area of `lane`, its range from the lane's bottom to
// its top.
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

void drawKeys(NVGcontext* vg, const Score& score, const TrackViewLayout& layout, const TrackTimeSpan& span,
              const std::vector<KeyRef>& selection) {
    const ScreenBox keys = layout.keyArea();
    for (int lane = 0; lane < alpha2Lane; ++lane) {
        const LaneRef channel = *laneChannel(lane);
        const ScoreChannel& data = score.list(channel.list)[static_cast<size_t>(channel.channel)];
        const ValueRange range = data.usualRange();
        for (size_t k = 0; k < data.keys.size(); ++k) {
            const float x = layout.xAt(span, data.keys[k].key.time);
            if (x < keys.x - markHalf || x > keys.x + keys.w + markHalf) continue;
            // On the selected lane the marks sit on the curve; elsewhere mid-lane.
            // A value outside the usual range is marked at the lane's edge.
            const ScreenBox box = layout.lane(lane);
            const float y = lane == layout.selectedLane
                                ? std::clamp(layout.yOfValue(range, data.keys[k].key.value), box.y + markHalf,
                                             box.y + box.h - markHalf)
                                : laneMiddle(layout, lane);
            const bool selected =
                std::find(selection.begin(), selection.end(), KeyRef{channel.list, channel.channel, k}) !=
                selection.end();
            const int side = jumpSide(data.keys, k);
            const float left = side > 0 ? x : x - markHalf;
            const float right = side < 0 ? x : x + markHalf;
            nvgBeginPath(vg);
            nvgMoveTo(vg, left, y - markHalf);
            nvgLineTo(vg, right, y - markHalf);
            nvgLineTo(vg, right, y + markHalf);
            nvgLineTo(vg, left, y + markHalf);
            nvgClosePath(vg);
            nvgFillColor(vg, selected ? nvgRGBA(255, 150, 40, 255) : nvgRGBA(220, 220, 230, 230));
            nvgFill(vg);
            if (side != 0) {
                // The split of a jump: a dark seam down the middle of the mark.
                fillRect(vg, x - 0.5f, y - markHalf, 1.0f, 2.0f * markHalf, nvgRGBA(20, 20, 22, 255));
            }
        }
    }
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
    if (active) fillRect(vg, std::floor(start + textWidth(vg, text, field.cursor())), row.y + 2.0f, 1.0f, row.h - 4.0f,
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
        nvgText(vg, x + 10.0f, middle, ("Tab: " + field.firstName + "/" + field.secondName + ", Enter: set, Escape: cancel").c_str(), nullptr);
    } else {
        nvgFillColor(vg, nvgRGBA(255, 90, 80, 255));
        nvgText(vg, x + 10.0f, middle, field.error.c_str(), nullptr);
    }
}

}  // namespace

void drawTrackView(NVGcontext* vg, const Score& score, const TempoMap& tempo, const TrackViewLayout& layout,
                   const TrackTimeSpan& span, const TrackViewInfo& info) {
    nvgSave(vg);
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, 12.0f);
    fillRect(vg, layout.area.x, layout.area.y, layout.area.w, layout.area.h, nvgRGBA(16, 16, 18, 215));

    const ScreenBox keys = layout.keyArea();
    // Lanes: alternate shades, the selected one lighter, captions on the left.
    for (int lane = 0; lane < trackLaneCount; ++lane) {
        const ScreenBox box = layout.lane(lane);
        const bool selected = lane == layout.selectedLane;
        fillRect(vg, box.x, box.y, box.w, box.h,
                 selected ? nvgRGBA(50, 56, 70, 200) : (lane % 2 ? nvgRGBA(30, 30, 34, 150) : nvgRGBA(24, 24, 28, 150)));
        const std::optional<LaneRef> channel = laneChannel(lane);
        const std::string caption =
            channel ? channelCaption(score, channel->list, channel->channel) : std::string("alpha2 (filter)");
        nvgFillColor(vg, channel ? nvgRGBA(230, 230, 235, 230) : nvgRGBA(160, 160, 170, 200));
        nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        nvgSave(vg);
        nvgScissor(vg, box.x, box.y, layout.labelWidth - 4.0f, box.h);
        nvgText(vg, box.x + 4.0f, selected ? box.y + 8.0f : box.y + box.h * 0.5f, caption.c_str(), nullptr);
        nvgRestore(vg);
    }

    // The music's lane, its caption on the left.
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

    nvgSave(vg);
    nvgScissor(vg, keys.x, layout.area.y, keys.w, layout.area.h);
    if (info.loop) {
        const float x0 = layout.xAt(span, info.loop->start);
        fillRect(vg, x0, keys.y, layout.xAt(span, info.loop->end) - x0, keys.h, nvgRGBA(54, 112, 200, 70));
    }
    drawGrid(vg, layout, span, tempo);
    drawMarkers(vg, score, layout, span);

    // The selected lane's curve over its range; the alpha2 lane always shows its own.
    drawCurve(vg, layout, span, alpha2Lane, ValueRange{0.0f, 1.0f}, [](float t) { return alpha2(t); },
              nvgRGBA(170, 170, 180, 230));
    const ScreenBox selectedBox = layout.lane(layout.selectedLane);
    if (const std::optional<LaneRef> channel = laneChannel(layout.selectedLane)) {
        const ScoreChannel& data = score.list(channel->list)[static_cast<size_t>(channel->channel)];
        const ValueRange range = data.usualRange();
        drawCurve(vg, layout, span, layout.selectedLane, range, [&](float t) { return sampleChannel(data, t); },
                  nvgRGBA(255, 190, 90, 230));
    }
    drawKeys(vg, score, layout, span, info.selection);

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

    // The selected lane's range, at the right end of its caption column.
    if (const std::optional<LaneRef> channel = laneChannel(layout.selectedLane)) {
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

    // The status row's text is cut at the row's edges, so a long one never runs over the
    // marker names or the lanes.
    const ScreenBox status = layout.statusRow();
    nvgSave(vg);
    nvgScissor(vg, status.x, status.y, status.w, status.h);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    if (info.field) {
        drawField(vg, status, *info.field);
    } else if (!info.status.empty()) {
        nvgFillColor(vg, nvgRGBA(255, 255, 255, 220));
        nvgText(vg, status.x + 4.0f, status.y + status.h * 0.5f, info.status.c_str(), nullptr);
    }
    nvgRestore(vg);
    nvgRestore(vg);
}
