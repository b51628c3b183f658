#pragma once
// The operating system's side of FileWatcher: the directories that hold the watched files,
// followed through the system's change notifications. One implementation per backend,
// chosen by the build: filewatcher_linux.cpp (inotify) and filewatcher_win32.cpp
// (directory-change notifications). Everything runs on the calling thread.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DirectoryWatches {
public:
    virtual ~DirectoryWatches() = default;

    // Follows the directories that hold exactly `paths` from now on; directories no longer
    // needed are let go. Returns the paths whose directory cannot be watched, in the order
    // given; nothing when the system offers no notifications at all (that was reported when
    // they were opened).
    virtual std::vector<std::string> watch(const std::vector<std::string>& paths) = 0;

    // The watched paths named by the notifications that have arrived, in arrival order,
    // each with whether that change left a complete file in place. Never blocks.
    virtual std::vector<std::pair<std::string, bool>> drain() = 0;
};

// The system's notifications, ready to follow directories. When the system offers none,
// the result watches nothing (and that has been reported once).
std::unique_ptr<DirectoryWatches> openDirectoryWatches();
