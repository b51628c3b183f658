#include "score/scoredocument.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "score/scorefile.h"

ScoreDocument::ScoreDocument(Score opened, size_t undoLimit)
    : current(std::move(opened)), saved(current), limit(undoLimit == 0 ? 1 : undoLimit) {}

void ScoreDocument::pushStep(Score before) {
    undoSteps.push_back(std::move(before));
    while (undoSteps.size() > limit) undoSteps.pop_front();
    redoSteps.clear();
}

std::optional<double> ScoreDocument::apply(Score next) {
    if (next == current) return std::nullopt;
    const std::optional<double> changed = firstChangedTime(current, next);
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

std::optional<double> ScoreDocument::reload(Score fromFile) {
    endGesture();
    saved = fromFile;
    return apply(std::move(fromFile));
}

bool ScoreDocument::save(const std::string& path, std::string& error) {
    const std::string text = printScore(current);
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot save " + path + ": cannot create " + partial;
            return false;
        }
        file << text;
        file.flush();
        file.close();
        if (!file) {
            error = "cannot save " + path + ": cannot write " + partial;
            std::remove(partial.c_str());
            return false;
        }
    }
    std::error_code renameError;
    std::filesystem::rename(partial, path, renameError);
    if (renameError) {
        error = "cannot save " + path + ": " + renameError.message();
        std::remove(partial.c_str());
        return false;
    }
    saved = current;
    return true;
}
