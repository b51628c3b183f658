#pragma once
// The score file the editor works from (data/score.txt): read at start-up, and read again
// whenever it changes on disk, whoever wrote it (a text editor's save, a git checkout), and
// how the score document reaches it to save (the platform's durable files).
//
// Owns its file watcher; nothing else. Main thread only; no GL.

#include <optional>
#include <string>

#include "platform/filewatcher.h"
#include "score/scoredocument.h"
#include "score/scorefile.h"

// One reading of the score file: what the file held and what it read as.
struct ScoreFileReading {
    // Read: `bytes` holds the file and `parse` its score or errors. Missing: there is no
    // file (deleted or renamed away); `parse` holds no error. Failed: `parse` holds one
    // error saying why the file could not be read.
    ScoreFileAccess::Read state = ScoreFileAccess::Read::Missing;
    std::string bytes;
    ScoreParse parse;
};

class ScoreFileWatch {
public:
    // Watches the file at `logicalPath` (it may not exist yet).
    explicit ScoreFileWatch(const std::string& logicalPath);
    ScoreFileWatch(const ScoreFileWatch&) = delete;
    ScoreFileWatch& operator=(const ScoreFileWatch&) = delete;

    // Reads the file now; errors name it as "<path>:<line>:<column>".
    ScoreFileReading read() const;
    // Once per frame with the editor's clock reading (seconds): when a change of the file
    // has settled, reads it again and returns what was read; otherwise nothing.
    std::optional<ScoreFileReading> poll(double now);
    // The file's path in native form, as errors and the log name it.
    const std::string& path() const { return file; }
    // Reads and writes for the score document's saves: whole files, written durably (a
    // temporary file in the same folder, flushed and renamed over the file).
    static ScoreFileAccess access();

private:
    std::string file;
    FileWatcher watcher;
};
