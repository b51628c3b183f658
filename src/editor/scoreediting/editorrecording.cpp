// Recording over a loop: with R armed, the slider dragged while the show plays writes keys
// at the edit grid's times the playhead passes, one undo step per pass.
#include "editor/editor.h"

#include <cmath>

#include "editor/scoreediting/editingkeys.h"

void Editor::record(double showTime) {
    if (!recordArmed) return;
    // The slider being dragged, if any; recording follows one at a time.
    int dragged = -1;
    for (size_t k = 0; k < demo.ui->sliders.size(); ++k) {
        if (demo.ui->sliders[k]->dragging) dragged = static_cast<int>(k);
    }
    if (dragged < 0) {
        endRecording();
        return;
    }
    if (recorder && dragged != recordingChannel) endRecording();
    if (!recorder) {
        scoreDocument->beginGesture();
        recorder.emplace(score(), LaneRef{ScoreList::A, dragged});
        recordingChannel = dragged;
        // The first key goes on the grid time at or before the playhead.
        recordedUpTo = beats.tempo().lineBefore(beats.tempo().lineAtOrBefore(showTime + 1e-9, GridLines::QuarterBeat),
                                                GridLines::QuarterBeat);
        say("Recording " + channelId(ScoreList::A, dragged));
    }
    bool added = false;
    for (double t = beats.nextRecordingLine(recordedUpTo); t <= showTime + 1e-9; t = beats.nextRecordingLine(t)) {
        recorder->add(static_cast<float>(t), demo.ui->sliders[static_cast<size_t>(dragged)]->value);
        recordedUpTo = t;
        added = true;
    }
    if (added) applyEdit({recorder->score(), {}});
}

void Editor::endRecording() {
    if (!recorder) return;
    recorder.reset();
    recordingChannel = -1;
    scoreDocument->endGesture();
    say("Recorded a pass");
}
