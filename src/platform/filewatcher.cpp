/*
 * Joins the system's notifications to the debouncer: poll() drains the first into the second and
 * returns what has settled, so changes are noticed only when it is called.
 */
#include "platform/filewatcher.h"

#include "platform/directorywatches.h"
#include "platform/report.h"

namespace {

// One warning for the files of a watch list that cannot be watched, naming the first.
void reportUnwatched(const std::vector<std::string>& unwatched) {
    if (unwatched.empty()) return;
    reportPlatformProblem(PlatformLevel::Warning, "Not watching " + std::to_string(unwatched.size()) +
                                                      " file(s) whose directory is missing, such as " +
                                                      unwatched.front());
}

}  // namespace

FileWatcher::FileWatcher() : native(openDirectoryWatches()) {}

// Defined here, where DirectoryWatches is complete, as the unique_ptr needs to delete it.
FileWatcher::~FileWatcher() = default;

void FileWatcher::watch(const std::vector<std::string>& paths) {
    reportUnwatched(native->watch(paths));
    debouncer.retain(paths);
}

std::vector<std::string> FileWatcher::poll(double now) {
    // Everything drained gets the time of this poll, not of the change itself.
    for (const auto& [path, finished] : native->drain()) debouncer.note(path, now, finished);
    return debouncer.settled(now);
}
