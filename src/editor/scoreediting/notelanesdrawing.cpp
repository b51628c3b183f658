/*
 * Both functions work in the same two steps: they sort the boxes of all lanes into one list per
 * colour, then fill each list with a single fillRects call, so the number of these fills does not
 * grow with the song. The lanes handled are the first ones that both the layout and the song have,
 * which keeps every index into notes.lanes() in range. Lane positions come from the layout, note
 * positions from noteMark.
 */
#include "editor/scoreediting/notelanesdrawing.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editor/overlay/overlaydrawing.h"
#include "editor/scoreediting/notelanes.h"

namespace {

const NVGcolor laneShades[] = {nvgRGBA(18, 22, 34, 170), nvgRGBA(26, 30, 44, 170)};
const NVGcolor captionColour = nvgRGBA(170, 185, 215, 220);
// The pitched notes from soft to loud, and the drum hits.
const std::array<NVGcolor, velocitySteps> pitchedColours = {nvgRGBA(60, 95, 160, 255), nvgRGBA(105, 155, 235, 255),
                                                            nvgRGBA(190, 220, 255, 255)};
const NVGcolor drumColour = nvgRGBA(240, 170, 80, 255);
// The captions' size at most; smaller in lanes too low for it.
constexpr float captionSize = 12.0f;

}  // namespace

void drawNoteLanes(NVGcontext* vg, const TrackViewLayout& layout, const SongNotes& notes) {
    const int count = std::min(layout.noteLaneCount, static_cast<int>(notes.lanes().size()));
    if (count == 0) return;
    std::vector<ScreenBox> shades[2];
    // Even lanes take the first shade and odd ones the second, so neighbours differ.
    for (int lane = 0; lane < count; ++lane) shades[lane % 2].push_back(layout.noteLane(lane));
    for (int shade = 0; shade < 2; ++shade) fillRects(vg, shades[shade], laneShades[shade]);
    nvgSave(vg);
    // A lane 7 pixels high gets captions of size 10; from 9 pixels up the limit of 12 holds.
    nvgFontSize(vg, std::min(captionSize, layout.noteLaneHeight + 3.0f));
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgFillColor(vg, captionColour);
    for (int lane = 0; lane < count; ++lane) {
        const ScreenBox box = layout.noteLane(lane);
        // Each lane sets its own scissor, which replaces the one before, so a long name is cut off
        // before the keys and cannot run into the next lane. The restore below brings the caller's
        // scissor back.
        nvgScissor(vg, box.x, box.y, layout.labelWidth - 4.0f, box.h);
        nvgText(vg, box.x + 4.0f, box.y + box.h * 0.5f,
                synth::laneName(notes.lanes()[static_cast<size_t>(lane)].instrument), nullptr);
    }
    nvgRestore(vg);
}

void drawNotes(NVGcontext* vg, const TrackViewLayout& layout, const TrackTimeSpan& span, const SongNotes& notes) {
    const int count = std::min(layout.noteLaneCount, static_cast<int>(notes.lanes().size()));
    const ScreenBox keys = layout.keyArea();
    std::array<std::vector<ScreenBox>, velocitySteps> pitched;
    std::vector<ScreenBox> drums;
    for (int index = 0; index < count; ++index) {
        const NoteLane& lane = notes.lanes()[static_cast<size_t>(index)];
        for (const synth::NoteEvent& note : lane.notes) {
            const ScreenBox mark = noteMark(layout, span, index, lane, note);
            // Only marks wholly outside the keys are dropped. A note that began before the span
            // still counts while its right end reaches into it.
            if (mark.x + mark.w < keys.x || mark.x > keys.x + keys.w) continue;
            (lane.drums ? drums : pitched[static_cast<size_t>(velocityStep(note.velocity))]).push_back(mark);
        }
    }
    // Louder steps are filled after softer ones and drums last, so where marks overlap the louder
    // note or the drum hit shows.
    for (size_t step = 0; step < pitched.size(); ++step) fillRects(vg, pitched[step], pitchedColours[step]);
    fillRects(vg, drums, drumColour);
}
