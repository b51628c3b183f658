/*
 * Turns settled file changes into new shader programs, either at once on the calling thread or as
 * a job for the warmer whose result a later poll adopts. inFlight is the state both halves share:
 * startBuild fills it, and poll accepts only a result bearing its ticket. Replacing or clearing it
 * is therefore all it takes to abandon a build. Each build handed to the production is followed by
 * a rewatch, since new sources may include other files.
 */
#include "editor/rebuild/liverebuild.h"

#include <algorithm>
#include <utility>

#include "logger/logger.h"
#include "platform/paths.h"

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// For results that are not adopted; the GL context must be current. Zeroing the names keeps a
// second call from deleting a program that has since been given the same name.
void deletePrograms(ProgramWarmer::Result& result) {
    for (CompiledProgram& program : result.programs) {
        if (program.program != 0) glDeleteProgram(program.program);
        program.program = 0;
    }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

LiveRebuild::LiveRebuild(Demo& demo, Demo::RestartAround around)
    : demo(demo), around(std::move(around)), warmer(demo.programWarmer()) {
    demo.keepLastGoodPrograms(true);
    if (!warmer.available()) LOG(Warning) << "No second GL context: shader rebuilds run in the frame loop";
    rewatch();
}

// The warmer belongs to the production and lives on, so a hold left in place would keep back the
// results of whoever uses it next.
LiveRebuild::~LiveRebuild() { warmer.holdResults(false); }

void LiveRebuild::rewatch() {
    std::vector<std::string> files = demo.programFiles();
    // A build under way reads files of its own (a newly included one): they are watched
    // from its start.
    if (inFlight) {
        for (const PreparedProgram& prepared : inFlight->prepared) {
            for (const std::string& file : prepared.files) {
                // The search compares exact strings, so the path takes its native form first.
                const std::string native = nativePath(file);
                if (std::find(files.begin(), files.end(), native) == files.end()) files.push_back(native);
            }
        }
    }
    watcher.watch(files);
}

void LiveRebuild::rebuiltElsewhere() {
    // Cleared before rewatch, which would otherwise still add the dropped build's files.
    inFlight.reset();
    rewatch();
}

Demo::RebuildReport LiveRebuild::buildInPlace(const std::vector<std::string>& changed) {
    const auto start = std::chrono::steady_clock::now();
    Demo::RebuildReport report = demo.rebuildPrograms(changed, around);
    // Set before logReport, which prints it.
    rebuildSeconds = secondsSince(start);
    rewatch();
    logReport(report);
    return report;
}

void LiveRebuild::startBuild(const std::vector<std::string>& changed) {
    Build build;
    build.changed = changed;
    build.start = std::chrono::steady_clock::now();
    if (inFlight) {
        // The newer save replaces the build under way, which must not lose its files.
        for (const std::string& file : inFlight->changed) {
            // With a.frag under way and b.frag saved, the new build covers b.frag and a.frag; a
            // file saved twice is listed once.
            if (std::find(build.changed.begin(), build.changed.end(), file) == build.changed.end())
                build.changed.push_back(file);
        }
        // The clock runs on from the first save: settled at 10.0 s, replaced at 10.4 s and adopted
        // at 11.0 s, the build is reported as taking 1000 ms.
        build.start = inFlight->start;
        LOG(Info) << "A newer save replaces the build under way";
        inFlight.reset();
    }
    build.programs = demo.programsReading(build.changed);
    // inFlight is empty at this point, which is how poll learns that no build was started.
    if (build.programs.empty()) return;

    const std::vector<Demo::Program> programs = demo.programs();
    ProgramWarmer::Job job;
    // build.programs, build.prepared and the job's two lists are filled in the same order, so one
    // position means the same program in each of them.
    for (size_t k : build.programs) {
        const Demo::Program& program = programs[k];
        build.prepared.push_back(program.shader->prepare(program.compute));
        job.programs.push_back(build.prepared.back());
        job.uses.push_back(program.warm);
    }
    job.besideFrames = true;
    build.ticket = warmer.submit(std::move(job));
    // Stored before rewatch, which reads the prepared file lists from inFlight.
    inFlight = std::move(build);
    rewatch();
}

std::optional<Demo::RebuildReport> LiveRebuild::poll(double now) {
    const std::vector<std::string> changed = watcher.poll(now);
    if (!changed.empty()) {
        LOG(Info) << "Changed: " << joined(changed);
        if (!warmer.available()) return buildInPlace(changed);
        startBuild(changed);
        if (!inFlight) {
            Demo::RebuildReport none;
            rebuildSeconds = 0.0;
            logReport(none);
            return none;
        }
    }

    // One poll can clear several results: with ticket 7 in flight, a waiting 6 is deleted and 7 is
    // adopted in the same call.
    while (std::optional<ProgramWarmer::Result> result = warmer.take()) {
        // The result of a build that a newer save replaced (or that an earlier rebuilder
        // left behind) is dropped.
        if (!inFlight || result->ticket != inFlight->ticket) {
            deletePrograms(*result);
            continue;
        }
        Build build = std::move(*inFlight);
        // A moved-from optional still holds a value, so without the reset building() would stay
        // true and rewatch would go through the moved-from build.
        inFlight.reset();
        Demo::RebuildReport report =
            demo.adoptPrograms(build.programs, build.prepared, std::move(result->programs), around);
        rebuildSeconds = secondsSince(build.start);
        rewatch();
        logReport(report);
        return report;
    }
    return std::nullopt;
}

void LiveRebuild::waitForBuild() {
    if (inFlight) warmer.waitForResult();
}

void LiveRebuild::holdBuilds(bool hold) { warmer.holdResults(hold); }

void LiveRebuild::logReport(const Demo::RebuildReport& report) const {
    if (report.rebuilt.empty()) {
        LOG(Info) << "No program reads the changed files";
    } else if (report.failed.empty()) {
        // The cast cuts off fractions: 0.3456 s is logged as 345 ms.
        LOG(Info) << "Rebuilt " << joined(report.rebuilt) << " in " << static_cast<int>(rebuildSeconds * 1000.0)
                  << " ms" << (report.simulationRestarted ? "; the simulation restarted" : "");
    } else {
        LOG(Warning) << "Rebuilt " << joined(report.rebuilt) << " in " << static_cast<int>(rebuildSeconds * 1000.0)
                     << " ms; failed, the last good build keeps running: " << joined(report.failed);
    }
}

std::string buildStateText(bool pending, bool failed) {
    // A rebuild under way hides an earlier failure until its outcome is known.
    if (pending) return "rebuilding";
    return failed ? "shader errors" : "shaders ok";
}
