/*
 * Keeps the changed paths and the subset still incomplete, which note() fills, retain() prunes and
 * settled() empties together.
 */
#include "platform/changedebouncer.h"

#include <algorithm>

ChangeDebouncer::ChangeDebouncer(double quietSeconds, double maxWaitSeconds)
    : quiet(quietSeconds), maxWait(maxWaitSeconds) {}

void ChangeDebouncer::note(const std::string& path, double time, bool finished) {
    // Only the first change of a burst sets this, so later ones cannot push the longest delay
    // back.
    if (paths.empty()) first = time;
    last = time;
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    auto open = std::find(unfinished.begin(), unfinished.end(), path);
    if (finished && open != unfinished.end()) unfinished.erase(open);
    if (!finished && open == unfinished.end()) unfinished.push_back(path);
}

std::vector<std::string> ChangeDebouncer::settled(double now) {
    if (paths.empty()) return {};
    // With the default 0.1 and 0.25, unfinished writes at 0, 0.08, 0.16 and 0.24 are reported at
    // 0.25, though the last is only 0.01 old.
    if (!unfinished.empty() && now - last < quiet && now - first < maxWait) return {};
    std::vector<std::string> report;
    report.swap(paths);
    unfinished.clear();
    return report;
}

void ChangeDebouncer::retain(const std::vector<std::string>& keep) {
    auto dropped = [&](const std::string& path) { return std::find(keep.begin(), keep.end(), path) == keep.end(); };
    std::erase_if(paths, dropped);
    std::erase_if(unfinished, dropped);
}
