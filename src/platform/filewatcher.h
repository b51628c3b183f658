#pragma once
// Tells which of a set of files changed on disk, a settled burst at a time.
//
// The owner names the files to watch (native paths); the watcher follows the directories
// that hold them, so a file that is replaced by a rename, deleted, or created after it was
// named is noticed like one written in place. poll() never blocks: it takes the
// notifications that have arrived and returns the watched files of a burst once it has
// settled (see ChangeDebouncer: at once when every file was left complete, closed after
// writing or renamed into place; else after ~100 ms without a change, 250 ms at most), so
// that an editor's write-and-rename save is reported once.
//
// Linux uses inotify; the Windows side fits the same interface on directory-change
// notifications (one ReadDirectoryChangesW per directory); see platform/directorywatches.h.
//
// Failure: when the operating system offers no notifications, or a file's directory does
// not exist, that file is simply not watched (a Warning is reported once per watch call,
// through platform/report.h); nothing throws. Everything runs on the calling thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/changedebouncer.h"

class DirectoryWatches;

class FileWatcher {
public:
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches exactly `paths` from now on; changes of files no longer named are forgotten.
    void watch(const std::vector<std::string>& paths);
    // The watched paths (spelled as watch() was given them) that changed in a burst that
    // has settled by `now` (seconds of the caller's clock), each once; usually nothing.
    std::vector<std::string> poll(double now);
    // True while a change has been seen and not yet reported.
    bool pending() const { return debouncer.pending(); }

private:
    std::unique_ptr<DirectoryWatches> native;
    ChangeDebouncer debouncer;
};
