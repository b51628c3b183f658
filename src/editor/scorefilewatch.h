#pragma once
// The score file the editor works from (data/score.txt): read at start-up, and read again
// whenever it changes on disk, whoever wrote it (a text editor's save, a git checkout).
//
// Owns its file watcher; nothing else. Main thread only; no GL.

#include <optional>
#include <string>

#include "platform/filewatcher.h"
#include "score/scorefile.h"

class ScoreFileWatch {
public:
    // Watches the file at `logicalPath` (it may not exist yet).
    explicit ScoreFileWatch(const std::string& logicalPath);
    ScoreFileWatch(const ScoreFileWatch&) = delete;
    ScoreFileWatch& operator=(const ScoreFileWatch&) = delete;

    // Reads the file now; errors name it as "<path>:<line>:<column>".
    ScoreParse read() const;
    // Whether there is a file at the path now (readable or not).
    bool present() const;
    // Once per frame with the editor's clock reading (seconds): when a change of the file
    // has settled, reads it again and returns what was read; otherwise nothing.
    std::optional<ScoreParse> poll(double now);
    // The file's path in native form, as errors and the log name it.
    const std::string& path() const { return file; }

private:
    std::string file;
    FileWatcher watcher;
};
