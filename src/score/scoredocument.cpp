/*
 * Keeps an edited score together with its history and its file. Edits enter through apply, which
 * pushes the replaced score as an undo step; undo and redo then move whole scores between the two
 * stacks and the current one. reload and save also update the saved score and the known bytes,
 * against which the next save checks the file before writing.
 */
#include "score/scoredocument.h"

#include <utility>

#include "score/scorefile.h"

// `saved` copies `current` because `opened` has been moved from by then; this relies on `current`
// being declared first.
ScoreDocument::ScoreDocument(Score opened, std::optional<std::string> fileBytes, size_t undoLimit)
    : current(std::move(opened)),
      saved(current),
      limit(undoLimit == 0 ? 1 : undoLimit),
      knownBytes(std::move(fileBytes)) {}

void ScoreDocument::pushStep(Score before) {
    // The limit is at least 1, so the step just pushed survives the trimming, and endGesture can
    // rely on finding it.
    undoSteps.push_back(std::move(before));
    while (undoSteps.size() > limit) undoSteps.pop_front();
    redoSteps.clear();
}

std::optional<double> ScoreDocument::apply(Score next) {
    if (next == current) return std::nullopt;
    // Must be worked out before `current` is moved into the history.
    const std::optional<double> changed = firstChangedTime(current, next);
    // Within a gesture only the first change pushes a step, so that step holds the score from
    // before the gesture.
    if (!gestureOpen || !gestureStepped) {
        pushStep(std::move(current));
        gestureStepped = gestureOpen;
    }
    current = std::move(next);
    ++changes;
    return changed;
}

void ScoreDocument::beginGesture() {
    if (gestureOpen) return;
    gestureOpen = true;
    gestureStepped = false;
}

void ScoreDocument::endGesture() {
    if (!gestureOpen) return;
    // A drag let go where it started leaves nothing to undo.
    if (gestureStepped && undoSteps.back() == current) undoSteps.pop_back();
    gestureOpen = false;
    gestureStepped = false;
}

std::optional<double> ScoreDocument::undo() {
    // May drop the step of a gesture that came back to its start, so the step undone is the one
    // before it.
    endGesture();
    if (undoSteps.empty()) return std::nullopt;
    redoSteps.push_back(std::move(current));
    current = std::move(undoSteps.back());
    undoSteps.pop_back();
    ++changes;
    return firstChangedTime(redoSteps.back(), current);
}

std::optional<double> ScoreDocument::redo() {
    endGesture();
    if (redoSteps.empty()) return std::nullopt;
    // Not through pushStep: that would forget the rest of what can be redone.
    undoSteps.push_back(std::move(current));
    current = std::move(redoSteps.back());
    redoSteps.pop_back();
    ++changes;
    return firstChangedTime(undoSteps.back(), current);
}

std::optional<double> ScoreDocument::reload(Score fromFile, std::string bytes) {
    endGesture();
    // Set ahead of apply, which returns early for an equal score: the document then counts as
    // saved without gaining a step.
    saved = fromFile;
    knownBytes = std::move(bytes);
    return apply(std::move(fromFile));
}

ScoreSave ScoreDocument::save(const std::string& path, const ScoreFileAccess& access) {
    ScoreSave result;
    std::string onDisk;
    switch (access.read(path, onDisk, result.error)) {
        case ScoreFileAccess::Read::Failed:
            // Bytes that cannot be read cannot be kept as a backup either: nothing is
            // written over them.
            result.found = ScoreSave::Found::Unreadable;
            return result;
        case ScoreFileAccess::Read::Missing:
            result.found = ScoreSave::Found::Missing;
            break;
        case ScoreFileAccess::Read::Read: {
            // Without known bytes, whatever the file holds counts as unread and takes the path
            // below.
            if (knownBytes && onDisk == *knownBytes) break;
            const ScoreParse parse = parseScore(onDisk, path);
            result.found = parse.score ? ScoreSave::Found::Changed : ScoreSave::Found::Errors;
            result.error = parse.errors.empty() ? std::string() : parse.errors.front();
            result.backup = backupPath(path);
            // Bytes that differ from those held last time are held afresh, so a file that changes
            // again between two saves is not written over.
            if (!heldOver || *heldOver != onDisk) {
                heldOver = onDisk;
                result.outcome = ScoreSave::Outcome::Held;
                return result;
            }
            // The backup comes first; if it fails, the outcome is still Failed and the score's
            // file is untouched.
            if (!access.replace(result.backup, onDisk, result.error)) return result;
            break;
        }
    }
    const std::string text = printScore(current);
    if (!access.replace(path, text, result.error)) return result;
    result.outcome = ScoreSave::Outcome::Saved;
    // Clears a parse error noted above for the bytes now replaced.
    result.error.clear();
    saved = current;
    knownBytes = text;
    heldOver.reset();
    return result;
}
