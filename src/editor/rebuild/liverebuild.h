#pragma once
// Rebuild on save: the editor's link between the shader files on disk and the production.
//
// It switches the production's programs to keep their last good build, watches every file
// their last builds read (includes too, and files that were missing), and once a burst of
// saves has settled rebuilds only the programs that read a changed file. The watched set is
// renewed after every build, so a newly included file is watched from then on.
//
// The rebuild runs beside the frame loop (a ProgramWarmer): the files are read and
// preprocessed on the frame loop's thread, the worker compiles, links and uses each new
// program once in the state the frame loop draws it with, and a later poll, between two
// frames, hands the finished programs to the production (Demo::adoptPrograms). Until then
// the last good programs keep drawing. A build that fails never takes over (its errors are
// reported when its result is taken). A save while a build is under way replaces it: the
// new build covers the files of both, and the older build's result is dropped when it
// arrives. When no worker can be had (no shared context), poll rebuilds on the frame
// loop's thread as it comes, as before.
//
// Owns its file watcher; uses the production's ProgramWarmer (a hidden window and a worker
// thread; see programwarmer.h) and refers to the production, which must outlive it. Main
// thread only, with the production's GL context current.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main/demo.h"
#include "platform/filewatcher.h"
#include "shader/programwarmer.h"

class LiveRebuild {
public:
    // Switches keepLastGood on for every program of `demo` and watches their files. A
    // rebuild that restarts the simulation runs it through `around` (see
    // Demo::rebuildPrograms).
    explicit LiveRebuild(Demo& demo, Demo::RestartAround around = {});
    // Lifts its hold on the warmer. A build under way is dropped: its result stays with the
    // warmer, which deletes the programs of results never taken.
    ~LiveRebuild();
    LiveRebuild(const LiveRebuild&) = delete;
    LiveRebuild& operator=(const LiveRebuild&) = delete;

    // Once per frame, before the frame's update, with the editor's clock reading (seconds).
    // When saved changes have settled, starts a build of the programs that read them
    // (logging what changed). When the build under way is finished, hands its programs to
    // the production (logging what was rebuilt and how long it took from the settled save),
    // watches the files of the new builds and returns the report; otherwise returns nothing.
    std::optional<Demo::RebuildReport> poll(double now);
    // After every program was rebuilt from the files by other means (F5): a build under
    // way is dropped, since it read the same files or older ones (its result is deleted when
    // it arrives), and the new builds' files are watched. Saves not settled yet still
    // start a build.
    void rebuiltElsewhere();
    // True while a change has been seen and its rebuild has not been handed over yet.
    bool pending() const { return watcher.pending() || inFlight.has_value(); }
    // True while a build is under way beside the frame loop.
    bool building() const { return inFlight.has_value(); }
    // Waits until the build under way can be handed over by the next poll (returns at once
    // when there is none). For offline drivers and tests; never while builds are held.
    void waitForBuild();
    // While held, finished builds are not handed over (see ProgramWarmer::holdResults).
    void holdBuilds(bool hold);
    // True when builds run beside the frame loop; false when poll builds in place.
    bool background() const { return warmer.available(); }
    // Seconds the last rebuild took, from its settled save to its hand-over; 0 before the
    // first.
    double lastRebuildSeconds() const { return rebuildSeconds; }

private:
    // A build started and not handed over yet.
    struct Build {
        uint64_t ticket = 0;
        // The settled changes it covers (with those of builds it replaced).
        std::vector<std::string> changed;
        std::vector<size_t> programs;
        std::vector<PreparedProgram> prepared;
        std::chrono::steady_clock::time_point start;
    };

    // Watches every file the programs' last builds read, and those a build under way reads.
    void rewatch();
    // Starts a build of the programs reading `changed`; nothing when none does.
    void startBuild(const std::vector<std::string>& changed);
    Demo::RebuildReport buildInPlace(const std::vector<std::string>& changed);
    void logReport(const Demo::RebuildReport& report) const;

    Demo& demo;
    Demo::RestartAround around;
    FileWatcher watcher;
    ProgramWarmer& warmer;
    std::optional<Build> inFlight;
    double rebuildSeconds = 0.0;
};

// The build state for the time display: "shaders ok", "rebuilding", or "shader errors".
std::string buildStateText(bool pending, bool failed);
