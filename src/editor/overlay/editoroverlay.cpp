// What the editor draws over each finished frame: the track view, the time display with
// its timeline strip and pass figures, the box of build, score and soundtrack errors, and
// the help.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/overlay/erroroverlay.h"
#include "editor/overlay/helpoverlay.h"

std::string Editor::scoreState() const {
    const std::string problem = scoreFileGone ? "score file gone" : "score errors";
    std::string state = scoreFileErrors.empty() ? (scoreReadFromFile ? "score file" : "built-in score")
                        : scoreReadFromFile     ? problem
                                                : "built-in score, " + problem;
    if (scoreDocument->unsaved()) state += ", unsaved";
    if (recovery->waiting()) state += recoveryErrors.empty() ? ", recovered edits wait" : ", recovery file unreadable";
    if (recordArmed) state += recorder ? ", recording" : ", R armed";
    return state;
}

void Editor::drawOverlay() {
    collectPassFigures();
    // Build errors are shown even with the time display hidden: the picture may be an old one.
    std::vector<std::string> errors = demo.buildErrors();
    const bool shaderErrors = !errors.empty();
    // What the last save said comes first, so that a long list of errors never cuts it off.
    if (!saveNote.empty()) errors.insert(errors.begin(), saveNote);
    errors.insert(errors.end(), scoreFileErrors.begin(), scoreFileErrors.end());
    errors.insert(errors.end(), recoveryErrors.begin(), recoveryErrors.end());
    if (!soundtrackError.empty()) errors.push_back(soundtrackError);
    errors.insert(errors.end(), songFileErrors.begin(), songFileErrors.end());
    if (!showOverlay && errors.empty() && !trackViewShown && !helpShown) return;
    // The editor's own drawing is a pass of its own in P's figures: everything from here
    // on, laying out the texts included, is what the editor adds to the production's frame.
    PassScope pass(passTiming.get(), Pass::Editor);
    TimeDisplayInfo info;
    info.showTime = transport.time();
    info.frameMilliseconds = frameMilliseconds;
    info.previewScale = preview;
    if (pending) {
        info.state = EditorState::Seeking;
        const int64_t done = pending->total - (pending->toStep - seeker->lastStep());
        info.progress = static_cast<double>(done) / static_cast<double>(pending->total);
    } else if (transport.playing()) {
        info.state = transport.loop() ? EditorState::Looping : EditorState::Playing;
    }
    info.loop = transport.loop();
    info.at = beats.tempo().barBeatAt(info.showTime);
    info.showStart = beats.showStart();
    info.showEnd = beats.showEnd();
    for (int beat = 0; beat < schedule.beatCount(); ++beat)
        info.snapshots.push_back({seeker->grid().timeOf(schedule.stepOf(beat)), schedule.has(beat)});
    info.build = buildStateText(live->pending(), shaderErrors);
    info.score = scoreState();
    info.music = songState();
    // The sections begin at the score's markers (those within the show).
    for (const ScoreMarker& marker : score().markers) {
        if (marker.time < beats.showEnd()) info.sections.push_back(marker.time);
    }
    if (passTiming) info.passes = passRows(figures, passMethodName(passMethod));

    TrackViewInfo view;
    // Held until the view is drawn: the view keeps only a pointer to it.
    const std::shared_ptr<const musicanalysis::AnalysisResult> music = analysis.result();
    if (trackViewShown) {
        view.showTime = transport.time();
        view.loop = transport.loop();
        view.selection = keysSelected;
        if (boxDrag) {
            view.box = ScreenBox{static_cast<float>(std::min(boxDrag->x0, cursorX)),
                                 static_cast<float>(std::min(boxDrag->y0, cursorY)),
                                 static_cast<float>(std::fabs(cursorX - boxDrag->x0)),
                                 static_cast<float>(std::fabs(cursorY - boxDrag->y0))};
        }
        view.status = statusLine;
        view.sound = soundLane.get();
        view.music = music.get();
        view.musicStart = beats.showStart();
        view.soundCaption = soundLaneCaption(music.get(), analysis.progress(), soundLane->mode());
        if (noteLanesShown) view.notes = notes;
        if (valueField) {
            switch (valueField->target) {
                case FieldTarget::Key:
                    view.field = TrackViewField{"key " + channelId(valueField->key.list, valueField->key.channel),
                                                valueField->time, valueField->value, "time", "value", false, {}};
                    break;
                case FieldTarget::Tempo: {
                    const std::vector<TempoChange>& changes = beats.tempo().changes();
                    const float from = valueField->tempoTime.value_or(
                        changes[std::min(valueField->tempoIndex, changes.size() - 1)].time);
                    view.field = TrackViewField{"tempo from " + secondsText(from), valueField->time, valueField->value,
                                                "beats per minute", "beats per bar", false, {}};
                    break;
                }
                case FieldTarget::Span:
                    view.field = TrackViewField{"the show's span", valueField->time, valueField->value, "start", "end",
                                                false, {}};
                    break;
            }
            view.field->editingTime = valueField->editingTime;
            view.field->error = valueField->error;
        }
        // The view's still parts first, under everything else drawn over the frame, from
        // their picture (drawn anew when they changed).
        trackDrawing->drawStillParts(score(), beats.tempo(), trackLayout(), span, view, demo.pixelRatio());
    }

    const float width = static_cast<float>(windowWidth);
    const float height = static_cast<float>(windowHeight);
    const std::array<float, 3> helpFor{width, height, demo.pixelRatio()};
    if (helpShown && (!helpPicture->painted() || helpPictureOf != helpFor)) {
        helpPictureOf = helpFor;
        helpPicture->paint(HelpBox::inWindow(width, height), demo.pixelRatio(),
                           [&] { drawHelpOverlay(demo.vg, width, height); });
    }

    glBindVertexArray(demo.vertexArray);
    if (trackViewShown) {
        // The view's moving parts under the time display's pictures, as they were drawn
        // before the display had any.
        nvgBeginFrame(demo.vg, width, height, demo.pixelRatio());
        trackDrawing->drawRest(score(), beats.tempo(), trackLayout(), span, view);
        nvgEndFrame(demo.vg);
    }
    if (showOverlay) timeDrawing->drawStillParts(width, height, info, demo.pixelRatio());
    glBindVertexArray(demo.vertexArray);
    nvgBeginFrame(demo.vg, width, height, demo.pixelRatio());
    if (showOverlay) timeDrawing->drawRest(width, height, info);
    const char* scoreTitle = scoreFileGone                ? "The score file is gone; the score in use keeps playing"
                             : !scoreFileErrors.empty()   ? "The score file has errors; the last good score keeps playing"
                             : !saveNote.empty()          ? "Saving the score"
                                                          : "The recovery file does not read; it is kept";
    const char* title = !shaderErrors ? scoreTitle
                        : scoreFileErrors.empty()
                            ? shaderErrorsTitle
                            : "Shader build and score file failed; the last good programs and score keep running";
    // The soundtrack's and the song's problems alone have a title of their own; beside
    // others, their lines say it.
    const bool scoreProblems = !saveNote.empty() || !scoreFileErrors.empty() || !recoveryErrors.empty();
    const bool soundtrackProblem = !soundtrackError.empty();
    const bool songProblems = !songFileErrors.empty();
    if (soundtrackProblem && !songProblems && !shaderErrors && !scoreProblems) {
        title = musicOpen ? "The soundtrack file is not usable; the last good music keeps playing"
                          : "The soundtrack does not play; the timer drives the show";
    } else if (songProblems && !soundtrackProblem && !shaderErrors && !scoreProblems) {
        title = musicOpen ? "The song file has errors; the last good music keeps playing"
                          : "The song file has errors; the timer drives the show";
    } else if (soundtrackProblem || songProblems) {
        title = "Several things failed; what was last good keeps running";
    }
    drawErrorOverlay(demo.vg, width, height, errors, title);
    // Over everything else: it is open only until the next key. From its picture, put over
    // the frame once NanoVG has drawn the rest; drawn with the rest when it has none.
    if (helpShown && !helpPicture->painted()) drawHelpOverlay(demo.vg, width, height);
    nvgEndFrame(demo.vg);
    if (helpShown) helpPicture->compose();
    glBindVertexArray(0);
}

