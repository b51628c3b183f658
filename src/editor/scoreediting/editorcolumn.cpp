// The slider column's layers: captions and ranges from the score's channels, layer A or
// layer B shown (B while paused, with A's values held aside), and the value a new key takes
// from it.
#include "editor/editor.h"

#include <cmath>

void Editor::captionSliders() {
    const ScoreList list = columnShowsB ? ScoreList::B : ScoreList::A;
    for (size_t k = 0; k < demo.ui->sliders.size(); ++k) {
        const ScoreChannel& channel = score().list(list)[k];
        UiSlider& slider = *demo.ui->sliders[k];
        slider.caption = channelCaption(score(), list, static_cast<int32_t>(k));
        // A slider's width spans its channel's usual range, so that a travel of 2.4 can be
        // dragged.
        slider.low = channel.usualRange().low;
        slider.high = channel.usualRange().high;
    }
}

void Editor::showColumn(ScoreList list) {
    const bool toB = list == ScoreList::B;
    if (toB == columnShowsB) return;
    columnShowsB = toB;
    if (toB) {
        // Layer A's values are held aside; the sliders take layer B's as the score has them
        // at the playhead.
        heldA.clear();
        for (size_t k = 0; k < demo.ui->sliders.size(); ++k) {
            heldA.push_back(demo.ui->sliders[k]->value);
            demo.ui->sliders[k]->value = sampleChannel(score().channelsB[k], static_cast<float>(transport.time()));
        }
    } else {
        for (size_t k = 0; k < demo.ui->sliders.size() && k < heldA.size(); ++k) demo.ui->sliders[k]->value = heldA[k];
    }
    captionSliders();
}

float Editor::valueForNewKey(const LaneRef& lane) const {
    const ScoreList shown = columnShowsB ? ScoreList::B : ScoreList::A;
    if (lane.list == shown && !transport.playing() && static_cast<size_t>(lane.channel) < demo.ui->sliders.size())
        return demo.ui->sliders[static_cast<size_t>(lane.channel)]->value;
    return sampleChannel(score().list(lane.list)[static_cast<size_t>(lane.channel)], static_cast<float>(transport.time()));
}
