/*
 * Start-up reads and reloads take one path: the whole file is read into bytes, and those bytes are
 * parsed only if the read succeeded. The watcher decides just when poll repeats that reading, and
 * access hands the same reader to the document's saves.
 */
#include "editor/scoreediting/scorefilewatch.h"

#include "platform/durablefile.h"
#include "platform/paths.h"

namespace {

ScoreFileAccess::Read readFile(const std::string& path, std::string& bytes, std::string& error) {
    switch (readWholeFile(path, bytes, error)) {
        case FileRead::Read:
            return ScoreFileAccess::Read::Read;
        case FileRead::Missing:
            return ScoreFileAccess::Read::Missing;
        case FileRead::Failed:
            break;
    }
    return ScoreFileAccess::Read::Failed;
}

}  // namespace

// The native path is ready before the watcher is given it, because file is declared before
// watcher.
ScoreFileWatch::ScoreFileWatch(const std::string& logicalPath) : file(nativePath(logicalPath)) { watcher.watch({file}); }

ScoreFileReading ScoreFileWatch::read() const {
    ScoreFileReading reading;
    std::string error;
    reading.state = readFile(file, reading.bytes, error);
    if (reading.state == ScoreFileAccess::Read::Read) {
        reading.parse = parseScore(reading.bytes, file);
    } else if (reading.state == ScoreFileAccess::Read::Failed) {
        // A failed read reports through the parse errors, so callers find both kinds of problem in
        // one place.
        reading.parse.errors.push_back(file + ": error: " + error);
    }
    return reading;
}

std::optional<ScoreFileReading> ScoreFileWatch::poll(double now) {
    if (watcher.poll(now).empty()) return std::nullopt;
    return read();
}

ScoreFileAccess ScoreFileWatch::access() { return {readFile, replaceFileDurably}; }
