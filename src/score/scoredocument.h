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
#include <functional>
#include <optional>
#include <string>

#include "score/score.h"

// How a document reaches its file: the whole file read, and bytes put in its place whole or
// not at all. The document decides what may be written over; these only read and write.
// The editor gives the platform's durable files (platform/durablefile.h): the score core
// itself makes no calls to the operating system, since the build's score compiler links it
// too, and a test can give ones that fail.
struct ScoreFileAccess {
    enum class Read {
        Read,     // `bytes` holds the file
        Missing,  // there is no file at the path
        Failed,   // it is there but could not be read; `error` says why
    };
    std::function<Read(const std::string& path, std::string& bytes, std::string& error)> read;
    // Replaces (or creates) the file at `path` with `bytes`; on failure false with `error`
    // saying why, and the file as it was.
    std::function<bool(const std::string& path, const std::string& bytes, std::string& error)> replace;
};

// What a save found in the file and what it did.
struct ScoreSave {
    enum class Outcome {
        Saved,  // the file holds the document's score
        Held,   // nothing written: the file holds bytes the document did not read (`found`);
                // the next save over the same bytes writes, keeping them in `backup`
        Failed, // nothing written (`error` says why); the file is as it was
    };
    enum class Found {
        AsRead,      // the bytes the document last read or wrote
        Missing,     // no file (deleted or renamed away): it is written anew
        Errors,      // bytes that do not read as a score; `error` holds the first error
        Changed,     // a good score, but changed on disk since the document read or wrote it
        Unreadable,  // a file that could not be read, so could not be kept either
    };
    Outcome outcome = Outcome::Failed;
    Found found = Found::AsRead;
    std::string error;
    // Where the bytes a save writes over, or would write over, are kept: set for Errors
    // and Changed.
    std::string backup;
};

class ScoreDocument {
public:
    // Undo steps kept by default; the oldest beyond it are dropped.
    static constexpr size_t defaultUndoLimit = 500;

    // A document of `opened`, the score as its file holds it: nothing to undo, nothing
    // unsaved. `fileBytes` are the bytes `opened` was read from; nothing when the file was
    // missing or did not read (the score is then another's, the built-in one), so that a
    // save does not write over a file the document never read. An `undoLimit` of 0 is
    // taken as 1.
    explicit ScoreDocument(Score opened, std::optional<std::string> fileBytes = std::nullopt,
                           size_t undoLimit = defaultUndoLimit);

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

    // The file changed on disk and now holds `bytes`, which read as `fromFile`: it becomes
    // the current score as one undo step (the edits before it can be undone back to), and
    // the saved one. Returns the earliest time whose values changed, as apply does.
    std::optional<double> reload(Score fromFile, std::string bytes);

    // The bytes the document last read from its file or wrote to it; nothing when it has
    // neither read nor written them. A reading of the file that gives these is no change.
    const std::optional<std::string>& fileBytes() const { return knownBytes; }

    // Writes the current score's canonical text (printScore) to the file at `path` through
    // `access`, never over bytes the document has not read:
    // - the file holds the bytes last read or written, or is missing (deleted or renamed
    //   away): it is written (anew);
    // - it holds other bytes (they have errors, or changed on disk since): the first save
    //   only reports them (Held); a save again while the file holds the same bytes writes
    //   them to the backup (backupPath) first, then the score;
    // - it cannot be read, or a write fails: Failed.
    // On success the current score is the saved one. Whatever fails, the file at `path` and
    // what is unsaved are left as they were.
    ScoreSave save(const std::string& path, const ScoreFileAccess& access);

    // Where a save keeps the bytes it writes over: beside the file, `path` + ".bak". Each
    // such save replaces the backup an earlier one kept.
    static std::string backupPath(const std::string& path) { return path + ".bak"; }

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
    std::optional<std::string> knownBytes;
    // The bytes not read that a held save found in the file: a save finding them again
    // writes over them.
    std::optional<std::string> heldOver;
    bool gestureOpen = false;
    // The open gesture has pushed its step: later applies fold into it.
    bool gestureStepped = false;
    uint64_t changes = 0;
};
