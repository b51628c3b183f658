/*
 * Turns notes into what the track view draws: a velocity into a brightness step, and a note into a
 * box within its lane, by velocity for drums and by pitch otherwise.
 */
#include "editor/scoreediting/notelanes.h"

#include <algorithm>
#include <cmath>

int velocityStep(float velocity) {
    const float step = std::floor(std::clamp(velocity, 0.0f, 1.0f) * static_cast<float>(velocitySteps));
    // Full velocity would land one past the last step: 1.0 * 3 gives 3, capped to 2, while 0.5
    // gives 1.
    return std::min(static_cast<int>(step), velocitySteps - 1);
}

ScreenBox noteMark(const TrackViewLayout& layout, const TrackTimeSpan& span, int laneIndex, const NoteLane& lane,
                   const synth::NoteEvent& note) {
    const ScreenBox box = layout.noteLane(laneIndex);
    const float left = std::floor(layout.xAt(span, note.time));
    const float width = std::max(layout.xAt(span, note.time + note.length) - left, 1.0f);
    if (lane.drums) {
        const float height = std::max(std::round(std::clamp(note.velocity, 0.0f, 1.0f) * box.h), 1.0f);
        return {left, box.y + box.h - height, width, height};
    }
    // A pixel clear of the lane's edges where the lane has room for it.
    const float inset = box.h >= 4.0f ? 1.0f : 0.0f;
    const float height = std::max(std::floor(box.h / 4.0f), 1.0f);
    const int range = lane.highestPitch - lane.lowestPitch;
    const float share =
        range > 0 ? static_cast<float>(note.pitch - lane.lowestPitch) / static_cast<float>(range) : 0.5f;
    // The travel left for the bar: a lane 16 high has inset 1 and height 4, so room 10.
    const float room = box.h - 2.0f * inset - height;
    return {left, box.y + inset + std::round((1.0f - share) * room), width, height};
}
