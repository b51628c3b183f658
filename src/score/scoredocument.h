#pragma once
// The score being edited: the current score, the history to undo and redo it through, and
// the score as last saved or read from its file. Every edit the editor makes goes through
// apply, so no view keeps a copy of a key of its own. GL-free.
//
// The history holds whole scores (a score is a few KB): undoing gives back the score before
// a step bit for bit, comments and all. Each change reports the earliest show time whose
// sampled values it changed (firstChangedTime), for the editor to step the show again from.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "score/score.h"

class ScoreDocument {
public:
    // Undo steps kept by default; the oldest beyond it are dropped.
    static constexpr size_t defaultUndoLimit = 500;

    // A document of `opened`, the score as its file holds it: nothing to undo, nothing
    // unsaved. An `undoLimit` of 0 is taken as 1.
    explicit ScoreDocument(Score opened, size_t undoLimit = defaultUndoLimit);

    const Score& score() const { return current; }

    // Makes `next` the current score as one undo step, or inside an open gesture as part of
    // the gesture's one step, and clears what could be redone. A `next` equal to the
    // current score records nothing. Returns the earliest time whose values changed;
    // nothing when no value did (nothing changed, or only names, ranges, comments, markers).
    std::optional<double> apply(Score next);

    // Everything applied from beginGesture to endGesture is one undo step: a drag, a
    // recording pass. A gesture that ends on the score it began with leaves no step (what
    // could be redone is gone all the same once it changed anything, as after any edit). A
    // beginGesture while one is open changes nothing; undo, redo and reload end an open
    // gesture first.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return gestureOpen; }

    // The score before the last step / after the last undone step, exactly as it was.
    // Returns the earliest time whose values the change touched; nothing when there was
    // nothing to undo or redo, or no value changed.
    std::optional<double> undo();
    std::optional<double> redo();
    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }

    // The current score differs from the one last saved or read from the file, by value:
    // undoing back to the saved score leaves nothing unsaved.
    bool unsaved() const { return !(current == saved); }

    // Counts the changes of the current score (an edit, an undo, a redo, a reload that
    // changed it): two equal revisions mean the same score, with nothing done in between.
    // For those who keep a copy of the score elsewhere (the recovery file) to tell when it
    // went stale. Saving does not change it.
    uint64_t revision() const { return changes; }

    // The file changed on disk and now holds `fromFile`: it becomes the current score as
    // one undo step (the edits before it can be undone back to), and the saved one. Returns
    // the earliest time whose values changed, as apply does.
    std::optional<double> reload(Score fromFile);

    // Writes the current score's canonical text (printScore) to `path`: first to a
    // temporary file beside it (`path` + ".partial"), flushed and closed, then renamed over
    // `path`, so an interrupted save never leaves half a score under the file's name. On
    // success the current score is the saved one. On failure returns false with `error`
    // naming the path and why; the file at `path` and what is unsaved are left as they
    // were, and no temporary file is left behind.
    bool save(const std::string& path, std::string& error);

private:
    // Records `before` as the newest undo step, dropping the oldest beyond the limit, and
    // forgets what could be redone.
    void pushStep(Score before);

    Score current;
    Score saved;
    // Oldest first; each the score before one step.
    std::deque<Score> undoSteps;
    // The newest undone step last; each the score after it.
    std::deque<Score> redoSteps;
    size_t limit;
    bool gestureOpen = false;
    // The open gesture has pushed its step: later applies fold into it.
    bool gestureStepped = false;
    uint64_t changes = 0;
};
