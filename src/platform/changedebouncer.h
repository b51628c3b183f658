#pragma once
// Turns a burst of file-change notifications into one report.
//
// Saving a file is rarely one event: an editor may write a temporary file and rename it over
// the original, or move the original aside, write a new one and delete the old; a large
// write arrives as several modifications. The debouncer collects the changed paths and hands
// them over together once the burst is over:
//   - at once when the last change of every collected path finished a file (it was closed
//     after writing, or renamed into place): the save is complete, and waiting would only
//     add a frame's delay to the rebuild;
//   - otherwise once no change has come for a quiet period (a file moved away or deleted
//     may be about to come back; a write may go on), or once the first of them has waited
//     a longest delay, so that a stream of writes cannot hold a rebuild back.
//
// Time is an input: the caller passes its own clock's reading (seconds) to every call.
// Pure logic, no operating system call.

#include <string>
#include <vector>

class ChangeDebouncer {
public:
    // `quietSeconds`: how long no change must have come before a report; `maxWaitSeconds`:
    // how long after the first unreported change a report comes at the latest.
    explicit ChangeDebouncer(double quietSeconds = 0.1, double maxWaitSeconds = 0.25);

    // Records that `path` changed at `time`; `finished` when the change left a complete
    // file in place (closed after writing, renamed into place).
    void note(const std::string& path, double time, bool finished);
    // The changed paths, each once in the order first noted, when the burst has settled by
    // `now`; nothing otherwise. A report empties the collection.
    std::vector<std::string> settled(double now);
    // Drops collected paths that are not in `keep` (files no longer watched).
    void retain(const std::vector<std::string>& keep);
    // True while changes are collected and not yet reported.
    bool pending() const { return !paths.empty(); }

private:
    double quiet;
    double maxWait;
    std::vector<std::string> paths;
    // The collected paths whose last change did not finish a file.
    std::vector<std::string> unfinished;
    double first = 0.0;
    double last = 0.0;
};
