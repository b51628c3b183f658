/*
 * Ties a file watcher to the rebuilding of the production's programs. Once changes have settled, a
 * poll hands them to the production, times the rebuild, renews the watched set and logs the
 * outcome. The constructor turns on keeping the last good programs before any poll can rebuild.
 */
#include "editor/liverebuild.h"

#include <chrono>
#include <utility>

#include "logger/logger.h"

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

LiveRebuild::LiveRebuild(Demo& demo, Demo::RestartAround around) : demo(demo), around(std::move(around)) {
    demo.keepLastGoodPrograms(true);
    rewatch();
}

void LiveRebuild::rewatch() { watcher.watch(demo.programFiles()); }

// An empty optional means no change has settled. When files changed but no program reads them, the
// caller still gets a report, with `rebuilt` empty.
std::optional<Demo::RebuildReport> LiveRebuild::poll(double now) {
    const std::vector<std::string> changed = watcher.poll(now);
    if (changed.empty()) return std::nullopt;

    LOG(Info) << "Changed: " << joined(changed);
    // Measured on the steady clock: the editor's clock may stand still while paused.
    const auto start = std::chrono::steady_clock::now();
    Demo::RebuildReport report = demo.rebuildPrograms(changed, around);
    rebuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Must follow the rebuild, since the list of files comes from the programs as just built.
    rewatch();

    if (report.rebuilt.empty()) {
        LOG(Info) << "No program reads the changed files";
    } else if (report.failed.empty()) {
        LOG(Info) << "Rebuilt " << joined(report.rebuilt) << " in " << static_cast<int>(rebuildSeconds * 1000.0)
                  << " ms" << (report.simulationRestarted ? "; the simulation restarted" : "");
    } else {
        LOG(Warning) << "Rebuilt " << joined(report.rebuilt) << " in " << static_cast<int>(rebuildSeconds * 1000.0)
                     << " ms; failed, the last good build keeps running: " << joined(report.failed);
    }
    return report;
}

// Pending outranks failed, so errors from the last build give way to "rebuilding" once a newer
// save is seen.
std::string buildStateText(bool pending, bool failed) {
    if (pending) return "rebuilding";
    return failed ? "shader errors" : "shaders ok";
}
