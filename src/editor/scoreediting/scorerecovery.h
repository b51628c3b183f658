#pragma once
// The recovery file: the editor's unsaved score edits kept beside the score file, under its
// name with ".recovery" added (data/score.txt.recovery), so that a crash, a power loss or a
// `kill -9` loses seconds of work rather than the session.
//
// While the document has unsaved edits, their canonical text (printScore) is written to the
// file through replaceFileDurably, on RecoverySchedule's timing. The file is removed as soon
// as nothing is unsaved (a save, undo back to the saved score, a reload of the file), and
// when the edits are thrown away on purpose (forget). A close request (the window closed,
// Ctrl+C, `kill`) writes at once what is not written yet (keep).
//
// At start-up, find looks at the file an earlier run left behind. One that holds the score
// the editor opened with has nothing to recover and is removed. Any other waits for the
// user's choice: take (its score becomes an edit of the document) or discardWaiting
// (deleted). While it waits it is never written over, not even by new edits, and a file that
// does not read waits the same way: nothing in it is lost without being asked.
//
// Owns only its state, not the document it is shown. Main thread; GL-free. Logs what it
// writes and removes, and its failures (a failed write is tried again after the next edit).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/scoreediting/recoveryschedule.h"
#include "score/score.h"
#include "score/scoredocument.h"

// What find saw.
struct RecoveryFound {
    enum class Kind {
        Nothing,     // no file, or one with nothing to recover (removed)
        Edits,       // a file with a score other than the one opened; it waits
        Unreadable,  // a file that could not be read or does not parse; it waits
    };
    Kind kind = Kind::Nothing;
    // Unreadable: why, one line per problem ("<file>:<line>:<column>: error: ...").
    std::vector<std::string> errors;
};

class ScoreRecovery {
public:
    // The recovery file of the score file at the native path `scorePath`.
    explicit ScoreRecovery(const std::string& scorePath);

    // The recovery file's native path.
    const std::string& path() const { return file; }

    // Looks for a file left behind, against `opened`, the score the document opened with.
    RecoveryFound find(const Score& opened);
    // A file found by find waits for take or discardWaiting.
    bool waiting() const { return fileWaits; }
    // The waiting file's score, for the caller to apply as one edit; the file is then this
    // run's own, written and removed as any. Nothing when no file waits or it does not read
    // (it waits on).
    std::optional<Score> take();
    // Deletes the waiting file. False, with `error` saying why, when it could not be (it
    // then waits on); true when it is gone or none waited.
    bool discardWaiting(std::string& error);

    // Once per frame, `now` in seconds: writes or removes the file as `document` and the
    // schedule ask.
    void follow(const ScoreDocument& document, double now);
    // A close request: writes the unsaved edits of `document` now unless the file already
    // holds them (or a waiting file is in the way).
    void keep(const ScoreDocument& document);
    // Quitting without the unsaved edits of `document`: removes this run's file and writes
    // nothing more for them. A waiting file stays.
    void forget(const ScoreDocument& document);

private:
    void write(const ScoreDocument& document);
    void remove();

    std::string file;
    RecoverySchedule schedule;
    // The document's revision last looked at, and whether this run's file is on disk.
    uint64_t seenRevision = 0;
    bool written = false;
    // A file found at start-up waits; its score when it reads.
    bool fileWaits = false;
    std::optional<Score> waitingScore;
};
