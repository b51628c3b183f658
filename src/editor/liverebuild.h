#pragma once
// Rebuild on save: the editor's link between the shader files on disk and the production.
//
// It switches the production's programs to keep their last good build, watches every file
// their last builds read (includes too, and files that were missing), and once a burst of
// saves has settled rebuilds only the programs that read a changed file. The watched set is
// renewed after every build, so a newly included file is watched from then on.
//
// Owns its file watcher; refers to the production, which must outlive it. Main thread only,
// with the production's GL context current.

#include <optional>
#include <string>
#include <vector>

#include "main/demo.h"
#include "platform/filewatcher.h"

class LiveRebuild {
public:
    // Switches keepLastGood on for every program of `demo` and watches their files. A
    // rebuild that restarts the simulation runs it through `around` (see
    // Demo::rebuildPrograms).
    explicit LiveRebuild(Demo& demo, Demo::RestartAround around = {});
    LiveRebuild(const LiveRebuild&) = delete;
    LiveRebuild& operator=(const LiveRebuild&) = delete;

    // Once per frame with the editor's clock reading (seconds). When saved changes have
    // settled, rebuilds the programs that read them (logging what changed, what was rebuilt
    // and how long it took), watches the files of the new builds and returns the report;
    // otherwise returns nothing.
    std::optional<Demo::RebuildReport> poll(double now);
    // After every program was rebuilt by other means (F5): watches the new builds' files.
    void rewatch();
    // True while a change has been seen and its rebuild has not run yet.
    bool pending() const { return watcher.pending(); }
    // Seconds the last rebuild took; 0 before the first.
    double lastRebuildSeconds() const { return rebuildSeconds; }

private:
    Demo& demo;
    Demo::RestartAround around;
    FileWatcher watcher;
    double rebuildSeconds = 0.0;
};

// The build state for the time display: "shaders ok", "rebuilding", or "shader errors".
std::string buildStateText(bool pending, bool failed);
