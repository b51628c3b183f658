// The editor's score: the file read at start-up and on every change, the slider column's
// channels, and editing: the keys and the mouse of the track view, the value field,
// recording over a loop, undo, redo and saving. Every change goes through the score
// document and is played by followDocument, as a change of the file is.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "logger/logger.h"
#include "main/timeline.h"

namespace {

// Keys move on a quarter-beat grid unless Alt is held; recording writes keys on it too.
constexpr double editGrid = timeline::beatSeconds / 4.0;
// The pixels a drag must go before a Shift drag chooses its axis.
constexpr double axisThreshold = 3.0;
// What a key that would set keys on the alpha2 lane says instead.
constexpr const char* alpha2ReadOnly = "The alpha2 lane is read-only";

bool ctrl(int mods) { return (mods & GLFW_MOD_CONTROL) != 0; }
bool shift(int mods) { return (mods & GLFW_MOD_SHIFT) != 0; }

// The digit or sign a key types into the value field, if any.
std::optional<char> typed(int key) {
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<char>('0' + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return static_cast<char>('0' + (key - GLFW_KEY_KP_0));
    if (key == GLFW_KEY_PERIOD || key == GLFW_KEY_KP_DECIMAL) return '.';
    if (key == GLFW_KEY_MINUS || key == GLFW_KEY_KP_SUBTRACT) return '-';
    if (key == GLFW_KEY_E) return 'e';
    return std::nullopt;
}

}  // namespace

TrackViewLayout Editor::trackLayout() const {
    return TrackViewLayout::inWindow(static_cast<float>(windowWidth), static_cast<float>(windowHeight), laneSelected);
}

void Editor::say(const std::string& text) {
    statusLine = text;
    LOG(Info) << text;
}

void Editor::applyEdit(const EditResult& result) {
    const bool changed = !(result.score == scoreDocument->score());
    followDocument(scoreDocument->apply(result.score));
    if (changed) keysSelected = result.keys;
}

void Editor::undo() {
    if (!scoreDocument->canUndo()) {
        say("Nothing to undo");
        return;
    }
    keysSelected.clear();
    followDocument(scoreDocument->undo());
    say("Undone");
}

void Editor::redo() {
    if (!scoreDocument->canRedo()) {
        say("Nothing to redo");
        return;
    }
    keysSelected.clear();
    followDocument(scoreDocument->redo());
    say("Redone");
}

bool Editor::saveScore() {
    const std::string& path = scoreWatch->path();
    const ScoreSave result = scoreDocument->save(path, ScoreFileWatch::access());
    const auto again = [&](const std::string& found) {
        return "Not saved: " + found + "; Ctrl+S again writes over it, keeping what it holds in " + result.backup;
    };
    switch (result.outcome) {
        case ScoreSave::Outcome::Held:
            saveNote = result.found == ScoreSave::Found::Errors
                           ? again(path + " has errors, so the editor did not read it (" + result.error + ")")
                           : again(path + " changed on disk since the editor read it");
            LOG(Warning) << saveNote;
            statusLine = saveNote;
            return false;
        case ScoreSave::Outcome::Failed:
            saveNote = result.found == ScoreSave::Found::Unreadable
                           ? "Not saved: " + result.error + "; nothing is written over a file that cannot be kept"
                           : "Not saved: " + result.error + "; the edits stay unsaved";
            LOG(Error) << saveNote;
            statusLine = saveNote;
            return false;
        case ScoreSave::Outcome::Saved:
            break;
    }
    quitWarned = false;
    scoreOnDisk.reset();
    scoreReadFromFile = true;
    scoreFileErrors.clear();
    scoreFileGone = false;
    switch (result.found) {
        case ScoreSave::Found::Missing:
            saveNote = "Saved " + path + ": the file was gone (deleted or renamed away), so it was written anew";
            break;
        case ScoreSave::Found::Errors:
        case ScoreSave::Found::Changed:
            saveNote = "Saved " + path + "; the bytes it replaced are kept in " + result.backup;
            break;
        default:
            saveNote.clear();
            break;
    }
    say(saveNote.empty() ? "Saved " + path : saveNote);
    return true;
}

namespace {

// What the recovery keys do, for the messages that offer them.
constexpr const char* recoveryKeys = "Ctrl+Shift+R loads them (Ctrl+Z goes back), Ctrl+Shift+D deletes the file";

}  // namespace

void Editor::announceRecovery(const RecoveryFound& found) {
    switch (found.kind) {
        case RecoveryFound::Kind::Nothing:
            return;
        case RecoveryFound::Kind::Edits:
            statusLine = "Unsaved edits of an earlier run are in " + recovery->path() + ": " + recoveryKeys;
            LOG(Warning) << statusLine;
            return;
        case RecoveryFound::Kind::Unreadable:
            for (const std::string& error : found.errors) LOG(Error) << error;
            recoveryErrors = found.errors;
            statusLine = "The recovery file " + recovery->path() + " does not read; it is kept (Ctrl+Shift+D deletes it)";
            LOG(Warning) << statusLine;
            return;
    }
}

void Editor::followRecovery(double now) {
    if (recovery->waiting() && scoreDocument->unsaved() && !recoveryWaitSaid) {
        recoveryWaitSaid = true;
        LOG(Warning) << "New edits are not kept for recovery while " << recovery->path()
                     << " waits: " << recoveryKeys;
    }
    recovery->follow(*scoreDocument, now);
}

void Editor::loadRecoveredEdits() {
    if (!recovery->waiting()) {
        say("No recovered edits wait");
        return;
    }
    const std::optional<Score> recovered = recovery->take();
    if (!recovered) {
        say("The recovery file " + recovery->path() + " does not read; Ctrl+Shift+D deletes it");
        return;
    }
    keysSelected.clear();
    applyScore(*recovered);
    say("Recovered edits loaded from " + recovery->path() + " (Ctrl+Z goes back to the file's score)");
}

void Editor::discardRecoveredEdits() {
    if (!recovery->waiting()) {
        say("No recovered edits wait");
        return;
    }
    std::string error;
    if (!recovery->discardWaiting(error)) {
        LOG(Error) << error;
        statusLine = "Not deleted: " + error;
        return;
    }
    recoveryErrors.clear();
    say("Recovered edits deleted: " + recovery->path() + " is gone");
}

void Editor::keepUnsavedEdits() { recovery->keep(*scoreDocument); }

float Editor::valueForNewKey(const LaneRef& lane) const {
    const ScoreList shown = columnShowsB ? ScoreList::B : ScoreList::A;
    if (lane.list == shown && !transport.playing() && static_cast<size_t>(lane.channel) < demo.ui->sliders.size())
        return demo.ui->sliders[static_cast<size_t>(lane.channel)]->value;
    return sampleChannel(score().list(lane.list)[static_cast<size_t>(lane.channel)], static_cast<float>(transport.time()));
}

double Editor::zoomCentre() const {
    const TrackViewLayout layout = trackLayout();
    return layout.keyArea().contains(cursorX, cursorY) ? layout.timeAt(span, cursorX) : transport.time();
}

bool Editor::onScoreKey(int key, int mods) {
    const float now = static_cast<float>(transport.time());
    const std::optional<LaneRef> lane = laneChannel(laneSelected);
    switch (key) {
        case GLFW_KEY_B:
            if (transport.playing()) {
                say("Layer B's sliders: pause first (Space)");
            } else {
                showColumn(columnShowsB ? ScoreList::A : ScoreList::B);
                say(columnShowsB ? "The sliders hold layer B" : "The sliders hold layer A");
            }
            return true;
        case GLFW_KEY_T:
            if (ctrl(mods)) return false;
            trackViewShown = !trackViewShown;
            return true;
        case GLFW_KEY_UP:
        case GLFW_KEY_DOWN:
            if (!trackViewShown) return false;
            laneSelected = std::clamp(laneSelected + (key == GLFW_KEY_UP ? -1 : 1), 0, trackLaneCount - 1);
            return true;
        case GLFW_KEY_I:
            if (shift(mods)) {
                // Every layer-A channel dragged by hand since the last seek gets its slider's
                // value as a key, in one step.
                showColumn(ScoreList::A);
                EditResult result{score(), {}};
                std::vector<KeyRef> made;
                for (size_t k = 0; k < demo.ui->sliders.size(); ++k) {
                    if (!handDragged[k]) continue;
                    const LaneRef channel{ScoreList::A, static_cast<int32_t>(k)};
                    const ScoreChannel& data = result.score.channelsA[k];
                    result = insertKey(result.score, channel,
                                       {now, demo.ui->sliders[k]->value, interpolationAt(data, now)});
                    made.insert(made.end(), result.keys.begin(), result.keys.end());
                }
                if (made.empty()) {
                    say("Insert keys: no slider was dragged since the last seek");
                } else {
                    result.keys = made;
                    applyEdit(result);
                    say("Keys at " + secondsText(now) + " on " + std::to_string(made.size()) + " channel(s)");
                }
            } else if (lane) {
                const ScoreChannel& data = score().list(lane->list)[static_cast<size_t>(lane->channel)];
                applyEdit(insertKey(score(), *lane, {now, valueForNewKey(*lane), interpolationAt(data, now)}));
                say("Key at " + secondsText(now) + " on " + channelId(lane->list, lane->channel));
            } else {
                say(alpha2ReadOnly);
            }
            return true;
        case GLFW_KEY_J:
            if (lane) {
                applyEdit(makeJump(score(), *lane, now, valueForNewKey(*lane)));
                say("Jump at " + secondsText(now) + " on " + channelId(lane->list, lane->channel));
            } else {
                say(alpha2ReadOnly);
            }
            return true;
        case GLFW_KEY_DELETE:
        case GLFW_KEY_BACKSPACE:
            if (!keysSelected.empty()) {
                const size_t count = keysSelected.size();
                applyEdit(deleteKeys(score(), keysSelected));
                keysSelected.clear();
                say("Deleted " + std::to_string(count) + " key(s)");
            }
            return true;
        case GLFW_KEY_TAB:
            if (!keysSelected.empty()) applyEdit(cycleInterpolation(score(), keysSelected));
            return true;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            if (!keysSelected.empty()) {
                const KeyRef ref = keysSelected.front();
                const Keyframe& held = score().list(ref.list)[static_cast<size_t>(ref.channel)].keys[ref.index].key;
                valueField = ValueField{ref, scoreNumber(held.time), scoreNumber(held.value), false};
            }
            return true;
        case GLFW_KEY_EQUAL:
        case GLFW_KEY_KP_ADD:
        case GLFW_KEY_KP_SUBTRACT:
            if (!trackViewShown) return false;
            span.zoom(key == GLFW_KEY_KP_SUBTRACT ? 1.0 / 1.5 : 1.5, zoomCentre());
            return true;
        case GLFW_KEY_MINUS:
            if (!trackViewShown) return false;
            span.zoom(1.0 / 1.5, zoomCentre());
            return true;
        case GLFW_KEY_R:
            if (ctrl(mods) && shift(mods)) {
                loadRecoveredEdits();
            } else if (ctrl(mods)) {
                if (!scoreOnDisk) {
                    say("The score file has not changed on disk");
                } else {
                    keysSelected.clear();
                    followDocument(scoreDocument->reload(*scoreOnDisk, scoreOnDiskBytes));
                    scoreOnDisk.reset();
                    say("Score read from " + scoreWatch->path() + " (Ctrl+Z gives the edits back)");
                }
            } else {
                recordArmed = !recordArmed;
                if (!recordArmed) endRecording();
                say(recordArmed ? "Recording armed: drag a slider while the show plays" : "Recording off");
            }
            return true;
        default:
            break;
    }
    if (!ctrl(mods)) return false;
    switch (key) {
        case GLFW_KEY_Z:
            shift(mods) ? redo() : undo();
            return true;
        case GLFW_KEY_S:
            saveScore();
            return true;
        case GLFW_KEY_D:
            if (!shift(mods)) return false;
            discardRecoveredEdits();
            return true;
        case GLFW_KEY_C:
            if (!keysSelected.empty()) {
                clipboard = copyKeys(score(), keysSelected);
                say("Copied " + std::to_string(clipboard.keys.size()) + " key(s)");
            }
            return true;
        case GLFW_KEY_V:
            if (shift(mods) && !lane) {
                // Onto the selected lane, which is alpha2's: not onto the keys' own lanes
                // instead, which the author did not ask for.
                say(alpha2ReadOnly);
            } else if (!clipboard.keys.empty()) {
                applyEdit(pasteKeys(score(), clipboard, now, shift(mods) ? lane : std::nullopt));
                say("Pasted " + std::to_string(clipboard.keys.size()) + " key(s) at " + secondsText(now));
            }
            return true;
        case GLFW_KEY_RIGHT:
        case GLFW_KEY_LEFT:
            if (!shift(mods)) return false;
            if (key == GLFW_KEY_RIGHT) {
                applyEdit({insertTime(score(), now, static_cast<float>(timeline::beatSeconds)), {}});
                say("One beat inserted at " + secondsText(now));
            } else {
                applyEdit({removeTime(score(), now, static_cast<float>(timeline::beatSeconds)), {}});
                say("One beat removed after " + secondsText(now));
            }
            return true;
        default:
            return false;
    }
}

bool Editor::onValueFieldKey(int key, int mods) {
    if (!valueField) return false;
    std::string& text = valueField->editingTime ? valueField->time : valueField->value;
    if (key == GLFW_KEY_ESCAPE) {
        valueField.reset();
    } else if (key == GLFW_KEY_TAB) {
        valueField->editingTime = !valueField->editingTime;
    } else if (key == GLFW_KEY_BACKSPACE) {
        if (!text.empty()) text.pop_back();
    } else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) {
        // Both fields are read as the score file reads numbers.
        const ScoreParse read =
            parseScore("channel A0\n" + valueField->time + " " + valueField->value + " step\n", "the value field");
        if (!read.score || read.score->channelsA[0].keys.size() != 1) {
            say("Not a number: " + valueField->time + " / " + valueField->value);
            return true;
        }
        const Keyframe entered = read.score->channelsA[0].keys[0].key;
        const ValueField field = *valueField;
        valueField.reset();
        applyEdit(setKey(score(), field.key, entered.time, entered.value));
        say("Key of " + channelId(field.key.list, field.key.channel) + " set to time " + scoreNumber(entered.time) +
            ", value " + scoreNumber(entered.value));
    } else if (const std::optional<char> c = typed(key); c && !ctrl(mods)) {
        text += *c;
    }
    // While the field is open every key is its own.
    return true;
}

bool Editor::onTrackViewButton(int button, int action, int mods) {
    if (!trackViewShown || button != GLFW_MOUSE_BUTTON_LEFT) return false;
    const TrackViewLayout layout = trackLayout();
    if (action == GLFW_RELEASE) {
        if (keyDrag) {
            keyDrag.reset();
            scoreDocument->endGesture();
            return true;
        }
        if (boxDrag) {
            const std::vector<KeyRef> boxed = keysInBox(score(), layout, span, boxDrag->x0, boxDrag->y0, cursorX, cursorY);
            if (!boxDrag->add) keysSelected.clear();
            for (const KeyRef& ref : boxed) {
                if (std::find(keysSelected.begin(), keysSelected.end(), ref) == keysSelected.end())
                    keysSelected.push_back(ref);
            }
            boxDrag.reset();
            return true;
        }
        return false;
    }
    if (action != GLFW_PRESS || !layout.area.contains(cursorX, cursorY)) return false;
    if (cursorX < Ui::editingWidth && cursorY < Ui::editingHeight) return false;
    const std::optional<int> lane = layout.laneAt(cursorY);
    if (lane) laneSelected = *lane;
    // The lane's height changes with the selection: the rest is worked out on the new layout.
    const TrackViewLayout selected = trackLayout();
    if (cursorX < selected.keyArea().x) return true;
    const std::optional<KeyRef> hit = keyAt(score(), selected, span, cursorX, cursorY);
    if (!hit) {
        boxDrag = BoxDrag{cursorX, cursorY, shift(mods)};
        return true;
    }
    const bool held = std::find(keysSelected.begin(), keysSelected.end(), *hit) != keysSelected.end();
    if (shift(mods)) {
        // Shift+click adds a key to the selection, or takes it out again.
        if (held) {
            std::erase(keysSelected, *hit);
            return true;
        }
        keysSelected.push_back(*hit);
    } else if (!held) {
        keysSelected = {*hit};
    }
    keyDrag = KeyDrag{cursorX, cursorY, score(), keysSelected, *hit, 0};
    scoreDocument->beginGesture();
    return true;
}

bool Editor::onTrackViewCursor(double x, double y) {
    if (!trackViewShown) return false;
    if (boxDrag) return true;
    if (keyDrag) {
        const TrackViewLayout layout = trackLayout();
        const bool alt = (modifiers & GLFW_MOD_ALT) != 0;
        const bool lockAxis = shift(modifiers);
        const double dx = x - keyDrag->x0;
        const double dy = y - keyDrag->y0;
        if (lockAxis && keyDrag->axis == 0 && std::max(std::fabs(dx), std::fabs(dy)) >= axisThreshold)
            keyDrag->axis = std::fabs(dx) >= std::fabs(dy) ? 1 : 2;
        const bool moveTime = !lockAxis || keyDrag->axis != 2;
        const bool moveValue = !lockAxis || keyDrag->axis != 1;
        const ScoreChannel& anchorChannel =
            keyDrag->before.list(keyDrag->anchor.list)[static_cast<size_t>(keyDrag->anchor.channel)];
        const Keyframe anchor = anchorChannel.keys[keyDrag->anchor.index].key;
        float dt = 0.0f;
        if (moveTime) {
            const double moved = anchor.time + (layout.timeAt(span, x) - layout.timeAt(span, keyDrag->x0));
            // The key under the press lands on the grid; the others keep their distance to it.
            dt = (alt ? static_cast<float>(moved) : snapTime(static_cast<float>(moved), editGrid)) - anchor.time;
        }
        float dv = 0.0f;
        // Values move only in the selected lane's curve, where the vertical has a scale.
        if (moveValue && laneOf(keyDrag->anchor.lane()) == laneSelected) {
            const ValueRange range = anchorChannel.usualRange();
            dv = layout.valueAt(range, y) - layout.valueAt(range, keyDrag->y0);
        }
        applyEdit(moveKeys(keyDrag->before, keyDrag->keys, dt, dv));
        return true;
    }
    return trackLayout().area.contains(x, y) && !(x < Ui::editingWidth && y < Ui::editingHeight);
}

bool Editor::onTrackViewScroll(double /*dx*/, double dy) {
    if (!trackViewShown) return false;
    const TrackViewLayout layout = trackLayout();
    if (!layout.area.contains(cursorX, cursorY)) return false;
    if (ctrl(modifiers)) {
        span.zoom(std::pow(1.25, dy), layout.timeAt(span, cursorX));
    } else {
        span.scroll(-dy * 0.1 * span.length());
    }
    return true;
}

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
        recordedUpTo = std::floor(showTime / editGrid) * editGrid - editGrid;
        say("Recording " + channelId(ScoreList::A, dragged));
    }
    bool added = false;
    for (double t = recordedUpTo + editGrid; t <= showTime + 1e-9; t += editGrid) {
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

void Editor::takeScoreReading(const ScoreFileReading& reading) {
    if (reading.state == ScoreFileAccess::Read::Missing) {
        saveNote.clear();
        if (!scoreReadFromFile) {
            // No file at all is no mistake to show: the built-in score plays, and a file
            // written later (or by Ctrl+S) is read then.
            scoreFileErrors.clear();
            scoreFileGone = false;
            LOG(Info) << "No score file at " << scoreWatch->path() << ": the built-in score plays";
            return;
        }
        // Deleted or renamed away: nothing of the score is lost, it is all in the editor.
        const std::string gone = scoreWatch->path() +
                                 ": the score file is gone (deleted or renamed away); the score in use stays, and "
                                 "Ctrl+S writes the file anew";
        LOG(Warning) << gone;
        scoreFileErrors = {gone};
        scoreFileGone = true;
        return;
    }
    scoreFileGone = false;
    // What the editor itself last read or wrote (its own save coming back) is no change;
    // it reads as the score it was read as or written from.
    if (scoreDocument && reading.state == ScoreFileAccess::Read::Read && reading.bytes == scoreDocument->fileBytes()) {
        LOG(Info) << (scoreFileErrors.empty() ? "The score file holds what the editor last read or saved"
                                              : "Score read from " + scoreWatch->path());
        scoreFileErrors.clear();
        scoreOnDisk.reset();
        return;
    }
    // Bytes of someone else's: what the last save said is about a file that is no more.
    saveNote.clear();
    if (!reading.parse.score) {
        for (const std::string& error : reading.parse.errors) LOG(Error) << error;
        LOG(Warning) << "The score file has errors: " << (scoreReadFromFile ? "the last good score" : "the built-in score")
                     << " stays in use";
        scoreFileErrors = reading.parse.errors;
        return;
    }
    const Score& read = *reading.parse.score;
    const bool repaired = !scoreFileErrors.empty();
    scoreFileErrors.clear();
    scoreReadFromFile = true;
    // The file holds the score in use (written another way, or repaired back to it): the
    // document takes its bytes as read. A repair is said, so the log shows the file reads
    // again.
    if (read == scoreDocument->score()) {
        if (repaired) LOG(Info) << "Score read from " << scoreWatch->path();
        scoreOnDisk.reset();
        scoreDocument->reload(read, reading.bytes);
        return;
    }
    if (scoreDocument->unsaved()) {
        scoreOnDisk = read;
        scoreOnDiskBytes = reading.bytes;
        say("The score file changed on disk; the unsaved edits are kept: Ctrl+R reads the file, Ctrl+S twice writes over it");
        return;
    }
    LOG(Info) << "Score read from " << scoreWatch->path();
    scoreOnDisk.reset();
    followDocument(scoreDocument->reload(read, reading.bytes));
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

void Editor::applyScore(const Score& newScore) { followDocument(scoreDocument->apply(newScore)); }

void Editor::followDocument(std::optional<double> changed) {
    // What the last save said is old news once the score changed again.
    saveNote.clear();
    demo.setScore(scoreDocument->score());
    captionSliders();
    // Keys selected may be gone; a selection is only ever of keys that exist.
    std::erase_if(keysSelected, [this](const KeyRef& ref) {
        return ref.channel < 0 || ref.channel >= scoreChannelCount ||
               ref.index >= score().list(ref.list)[static_cast<size_t>(ref.channel)].keys.size();
    });
    if (!changed) return;
    LOG(Info) << "The score changed from " << (std::isfinite(*changed) ? secondsText(*changed) : std::string("the start"));
    if (schedule.forgetFrom(*changed)) {
        // The root goes too: it is stepped again from the start-up state, whose
        // "ScoreValues" must be the new score's.
        // The state the show stands in is set aside meanwhile: a recording pass goes on
        // from it (see below).
        const int64_t kept = seeker->lastStep();
        asideState->save();
        initialState->restore();
        demo.refreshScoreValues();
        initialState->save();
        takeRoot();
        asideState->restore();
        seeker->resumeFrom(kept);
    }
    // While a pass records, the show plays on with the values the slider plays in; the
    // copies it made wrong are forgotten, and the next seek or repetition of the loop steps
    // with the recorded keys.
    if (recorder) return;
    // A change after the last kept step leaves the simulation as it is: the next frame
    // only samples the new tracks at the playhead (into the sliders too, paused or not).
    if (!pending && seeker->lastStep() >= 0 && *changed > seeker->grid().timeOf(seeker->lastStep())) {
        sampleScoreOnce = true;
        return;
    }
    // The kept state may have been stepped past the change: the seek steps again from the
    // last copy still good, and samples the new tracks at the playhead.
    seek(pending ? pending->target : transport.time());
}

