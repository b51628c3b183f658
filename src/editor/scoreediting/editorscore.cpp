// The editor's score: the file read at start-up and on every change, the score-editing
// keys, undo, redo, saving and the recovery file. Every change goes through the score
// document and is played by followDocument, as a change of the file is.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "editor/scoreediting/editingkeys.h"
#include "logger/logger.h"

namespace {

// What a key that would set keys on the alpha2 lane says instead.
constexpr const char* alpha2ReadOnly = "The alpha2 lane is read-only";

}  // namespace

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

bool Editor::onScoreKey(KeyAction action) {
    const float now = static_cast<float>(transport.time());
    const std::optional<LaneRef> lane = laneChannel(laneSelected);
    switch (action) {
        case KeyAction::LayerB:
            if (transport.playing()) {
                say("Layer B's sliders: pause first (Space)");
            } else {
                showColumn(columnShowsB ? ScoreList::A : ScoreList::B);
                say(columnShowsB ? "The sliders hold layer B" : "The sliders hold layer A");
            }
            return true;
        case KeyAction::TrackView:
            trackViewShown = !trackViewShown;
            return true;
        case KeyAction::SoundLaneMode:
            soundLane->toggleMode();
            return true;
        case KeyAction::NoteLanes:
            noteLanesShown = !noteLanesShown;
            say(noteLanesShown ? "The song's note lanes are shown" : "The song's note lanes are hidden");
            return true;
        case KeyAction::LaneUp:
        case KeyAction::LaneDown:
            laneSelected = std::clamp(laneSelected + (action == KeyAction::LaneUp ? -1 : 1), 0, trackLaneCount - 1);
            return true;
        case KeyAction::InsertSliderKeys: {
            // Every layer-A channel dragged by hand since the last seek gets its slider's
            // value as a key, in one step.
            showColumn(ScoreList::A);
            EditResult result{score(), {}};
            std::vector<KeyRef> made;
            for (size_t k = 0; k < demo.ui->sliders.size(); ++k) {
                if (!handDragged[k]) continue;
                const LaneRef channel{ScoreList::A, static_cast<int32_t>(k)};
                const ScoreChannel& data = result.score.channelsA[k];
                result = insertKey(result.score, channel, {now, demo.ui->sliders[k]->value, interpolationAt(data, now)});
                made.insert(made.end(), result.keys.begin(), result.keys.end());
            }
            if (made.empty()) {
                say("Insert keys: no slider was dragged since the last seek");
            } else {
                result.keys = made;
                applyEdit(result);
                say("Keys at " + secondsText(now) + " on " + std::to_string(made.size()) + " channel(s)");
            }
            return true;
        }
        case KeyAction::InsertKey:
            if (lane) {
                const ScoreChannel& data = score().list(lane->list)[static_cast<size_t>(lane->channel)];
                applyEdit(insertKey(score(), *lane, {now, valueForNewKey(*lane), interpolationAt(data, now)}));
                say("Key at " + secondsText(now) + " on " + channelId(lane->list, lane->channel));
            } else {
                say(alpha2ReadOnly);
            }
            return true;
        case KeyAction::Jump:
            if (lane) {
                applyEdit(makeJump(score(), *lane, now, valueForNewKey(*lane)));
                say("Jump at " + secondsText(now) + " on " + channelId(lane->list, lane->channel));
            } else {
                say(alpha2ReadOnly);
            }
            return true;
        case KeyAction::DeleteKeys:
            if (!keysSelected.empty()) {
                const size_t count = keysSelected.size();
                applyEdit(deleteKeys(score(), keysSelected));
                keysSelected.clear();
                say("Deleted " + std::to_string(count) + " key(s)");
            }
            return true;
        case KeyAction::CycleInterpolation:
            if (!keysSelected.empty()) applyEdit(cycleInterpolation(score(), keysSelected));
            return true;
        case KeyAction::EditValue:
            if (!keysSelected.empty()) {
                const KeyRef ref = keysSelected.front();
                const Keyframe& held = score().list(ref.list)[static_cast<size_t>(ref.channel)].keys[ref.index].key;
                valueField = ValueField{ref, TextField(scoreNumber(held.time)), TextField(scoreNumber(held.value)), false, {},
                                        FieldTarget::Key, 0, std::nullopt};
            }
            return true;
        case KeyAction::ZoomIn:
        case KeyAction::ZoomOut:
            span.zoom(action == KeyAction::ZoomOut ? 1.0 / 1.5 : 1.5, zoomCentre());
            return true;
        case KeyAction::LoadRecovered:
            loadRecoveredEdits();
            return true;
        case KeyAction::ReloadFile:
            if (!scoreOnDisk) {
                say("The score file has not changed on disk");
            } else {
                keysSelected.clear();
                followDocument(scoreDocument->reload(*scoreOnDisk, scoreOnDiskBytes));
                scoreOnDisk.reset();
                say("Score read from " + scoreWatch->path() + " (Ctrl+Z gives the edits back)");
            }
            return true;
        case KeyAction::Record:
            recordArmed = !recordArmed;
            if (!recordArmed) endRecording();
            say(recordArmed ? "Recording armed: drag a slider while the show plays" : "Recording off");
            return true;
        case KeyAction::Undo:
            undo();
            return true;
        case KeyAction::Redo:
            redo();
            return true;
        case KeyAction::Save:
            saveScore();
            return true;
        case KeyAction::DiscardRecovered:
            discardRecoveredEdits();
            return true;
        case KeyAction::Copy:
            if (!keysSelected.empty()) {
                clipboard = copyKeys(score(), keysSelected);
                say("Copied " + std::to_string(clipboard.keys.size()) + " key(s)");
            }
            return true;
        case KeyAction::Paste:
        case KeyAction::PasteOnLane:
            if (action == KeyAction::PasteOnLane && !lane) {
                // Onto the selected lane, which is alpha2's: not onto the keys' own lanes
                // instead, which the author did not ask for.
                say(alpha2ReadOnly);
            } else if (!clipboard.keys.empty()) {
                applyEdit(pasteKeys(score(), clipboard, now, action == KeyAction::PasteOnLane ? lane : std::nullopt));
                say("Pasted " + std::to_string(clipboard.keys.size()) + " key(s) at " + secondsText(now));
            }
            return true;
        case KeyAction::InsertBeat:
            applyEdit({insertTime(score(), now, static_cast<float>(beats.beatSecondsAt(now))), {}});
            say("One beat inserted at " + secondsText(now));
            return true;
        case KeyAction::EditTempo:
        case KeyAction::AddTempoChange:
            editTempoAt(now, action == KeyAction::AddTempoChange);
            return true;
        case KeyAction::EditSpan:
            editSpan();
            return true;
        case KeyAction::SuggestTempo:
            suggestTempo();
            return true;
        case KeyAction::TapTempo:
            tapTempo();
            return true;
        case KeyAction::RemoveBeat:
            applyEdit({removeTime(score(), now, static_cast<float>(beats.beatSecondsAt(now))), {}});
            say("One beat removed after " + secondsText(now));
            return true;
        default:
            return false;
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

void Editor::applyScore(const Score& newScore) { followDocument(scoreDocument->apply(newScore)); }

void Editor::followDocument(std::optional<double> changed) {
    // What the last save said is old news once the score changed again.
    saveNote.clear();
    const bool musicChanged = score().tempo != scoreDocument->score().tempo || score().span != scoreDocument->score().span;
    demo.setScore(scoreDocument->score());
    captionSliders();
    if (musicChanged) followMusic();
    if (soundtrackWatch) followSoundtrackName();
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

