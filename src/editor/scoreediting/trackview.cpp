/*
 * Turns window pixels into show time, lanes and values and back, and finds the keys under the
 * mouse. The span holds which part of the show is in view and pulls every change back inside it.
 * The layout is worked out once from the window's size, then answers each question from its stored
 * heights, with every row placed from the one above. Key lookups combine both: the layout gives
 * the lane and the span gives each mark's x.
 */
#include "editor/scoreediting/trackview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/scoreediting/soundlane.h"
#include "ui/ui.h"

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

}  // namespace

// Halves are told by exactly equal times of neighbours. With keys at 1, 2, 2 and 3 seconds, index
// 1 gives -1, index 2 gives 1 and the others 0.
int jumpSide(const std::vector<ScoreKey>& keys, size_t index) {
    const float time = keys[index].key.time;
    if (index + 1 < keys.size() && keys[index + 1].key.time == time) return -1;
    if (index > 0 && keys[index - 1].key.time == time) return 1;
    return 0;
}

// With twelve channels to a list, lane 14 is B2. Lanes outside the range give nothing, as alpha2
// does, so a caller must check before using the result.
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

// Every change to the span ends here. Length is settled first, as the latest allowed start depends
// on it: in a show of 0 to 100, a span of 95 to 105 becomes 90 to 100.
void TrackTimeSpan::hold() {
    const double whole = showEnd - showStart;
    // A show shorter than the shortest span lowers the limit to its own length, which keeps the
    // clamp's bounds in order.
    double length = std::clamp(end - start, std::min(shortest, whole), whole);
    start = std::clamp(start, showStart, showEnd - length);
    end = start + length;
}

void TrackTimeSpan::zoom(double factor, double around) {
    // Written as a negation so that a NaN factor is turned away along with zero and negative ones.
    if (!(factor > 0.0)) return;
    // The length is limited before the start is worked out from it; otherwise zooming on at the
    // limit would make the view creep sideways.
    const double length = std::clamp((end - start) / factor, std::min(shortest, showEnd - showStart), showEnd - showStart);
    // `around` keeps its share of the way across the span.
    const double share = (around - start) / (end - start);
    // Zooming 0 to 10 by 2 around 2 gives length 5 and share 0.2, so the span becomes 1 to 6. Near
    // the show's ends the hold below may still shift it.
    start = around - share * length;
    end = start + length;
    hold();
}

void TrackTimeSpan::scroll(double seconds) {
    start += seconds;
    end += seconds;
    hold();
}

// Also pages when time jumps back before the span. A span of 0 to 10 with time 12 becomes 11 to
// 21, unless the show's end pulls it back.
void TrackTimeSpan::follow(double time) {
    if (time >= start && time <= end) return;
    const double length = end - start;
    start = time - 0.1 * length;
    end = start + length;
    hold();
}

TrackViewLayout TrackViewLayout::inWindow(float windowWidth, float windowHeight, int selected, int noteLanes) {
    TrackViewLayout layout;
    const float bottom = windowHeight - stripTop - gapAboveStrip;
    const float top = std::min(topBelowSliders, windowHeight * 0.35f);
    layout.area = {margin, top, std::max(windowWidth - 2.0f * margin, 1.0f), std::max(bottom - top, 1.0f)};
    layout.labelWidth = std::min(labelColumn, layout.area.w * 0.3f);
    layout.selectedLane = std::clamp(selected, 0, trackLaneCount - 1);
    const float belowHeader = std::max(layout.area.h - statusHeight - markerRowHeight, 1.0f);
    // The music takes its lane's height, or a fifth of the room in a small window.
    layout.soundHeight = std::floor(std::min(SoundLane::preferredHeight, belowHeader * 0.2f));
    // The note lanes, each a whole number of pixels, take their room from the keys' lanes.
    if (noteLanes > 0) {
        const float noteRoom = std::min(noteLaneMostHeight * static_cast<float>(noteLanes), belowHeader * noteRoomShare);
        // With 400 pixels below the header, 8 lanes get 10 each, while 50 share 120 and round down
        // from 2.4 to 2.
        layout.noteLaneHeight = std::max(std::floor(noteRoom / static_cast<float>(noteLanes)), 1.0f);
        layout.noteLaneCount = noteLanes;
    }
    // Uses the rounded lane height, so pixels lost to rounding go back to the keys' lanes.
    const float notesHeight = layout.noteLaneHeight * static_cast<float>(layout.noteLaneCount);
    const float lanesHeight = std::max(belowHeader - layout.soundHeight - notesHeight, 1.0f);
    // The selected lane takes up to a quarter of the height for its curve; the others share
    // the rest, at most 16 pixels each.
    layout.selectedHeight = std::min(80.0f, lanesHeight * 0.25f);
    // With 400 pixels for the lanes, the selected one gets 80 and the other 24 share 320, about
    // 13.3 each.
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
    // Floored as the marker's line is when drawn, so the gap between line and name stays constant.
    return {std::floor(xAt(span, time)) + markerNameIndent, row.y, textWidth, row.h};
}

ScreenBox TrackViewLayout::soundRow() const {
    const ScreenBox keys = keyArea();
    return {area.x, keys.y, area.w, soundHeight};
}

ScreenBox TrackViewLayout::noteRows() const {
    const ScreenBox sound = soundRow();
    return {area.x, sound.y + sound.h, area.w, noteLaneHeight * static_cast<float>(noteLaneCount)};
}

ScreenBox TrackViewLayout::noteLane(int index) const {
    const ScreenBox rows = noteRows();
    return {area.x, rows.y + noteLaneHeight * static_cast<float>(index), area.w, noteLaneHeight};
}

ScreenBox TrackViewLayout::keyArea() const {
    const float header = statusHeight + markerRowHeight;
    return {area.x + labelWidth, area.y + header, area.w - labelWidth, area.h - header};
}

ScreenBox TrackViewLayout::lane(int index) const {
    const ScreenBox notes = noteRows();
    float y = notes.y + notes.h + laneHeight * static_cast<float>(index);
    // Lanes below the selected one move down by its extra height. With lanes of 13, a selected
    // lane 3 of 80 and index 5, the offset is 65 + 67 = 132.
    if (index > selectedLane) y += selectedHeight - laneHeight;
    return {area.x, y, area.w, index == selectedLane ? selectedHeight : laneHeight};
}

float TrackViewLayout::laneMiddle(int index) const {
    const ScreenBox box = lane(index);
    return box.y + box.h * 0.5f;
}

std::optional<int> TrackViewLayout::laneAt(double y) const {
    for (int index = 0; index < trackLaneCount; ++index) {
        const ScreenBox box = lane(index);
        // The bottom edge is left out, so a y on a shared edge belongs to the lower lane only.
        if (y >= box.y && y < box.y + box.h) return index;
    }
    return std::nullopt;
}

float TrackViewLayout::xAt(const TrackTimeSpan& span, double time) const {
    const ScreenBox keys = keyArea();
    // Not clamped: times outside the span land outside the keys' area. The subtraction is done in
    // double, before narrowing to float.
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

// Inverse of yOfValue and likewise unclamped, so a y above the lane gives a value beyond the
// range.
float TrackViewLayout::valueAt(const ValueRange& range, double y) const {
    const ScreenBox box = lane(selectedLane);
    const double share = (box.y + box.h - 3.0 - y) / (box.h - 6.0);
    return static_cast<float>(range.low + share * (range.high - range.low));
}

// Height only picks the lane; within it, distance is measured along x alone.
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
        // On a tie the later key wins, so a click exactly on a jump's centre, where both halves
        // pass, takes the second key.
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
        const double middle = layout.laneMiddle(lane);
        if (middle < top || middle > bottom) continue;
        // The loop stops before the alpha2 lane, so there is a channel to dereference here.
        const LaneRef channel = *laneChannel(lane);
        const std::vector<ScoreKey>& keys = score.list(channel.list)[static_cast<size_t>(channel.channel)].keys;
        for (size_t k = 0; k < keys.size(); ++k) {
            const double mark = layout.xAt(span, keys[k].key.time);
            // Edges count as inside. A jump's two keys share one x and are found together, in key
            // order.
            if (mark >= left && mark <= right) found.push_back({channel.list, channel.channel, k});
        }
    }
    return found;
}
