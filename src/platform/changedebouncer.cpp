#include "platform/changedebouncer.h"

#include <algorithm>

ChangeDebouncer::ChangeDebouncer(double quietSeconds, double maxWaitSeconds)
    : quiet(quietSeconds), maxWait(maxWaitSeconds) {}

void ChangeDebouncer::note(const std::string& path, double time) {
    if (paths.empty()) first = time;
    last = time;
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

std::vector<std::string> ChangeDebouncer::settled(double now) {
    if (paths.empty()) return {};
    if (now - last < quiet && now - first < maxWait) return {};
    std::vector<std::string> report;
    report.swap(paths);
    return report;
}

void ChangeDebouncer::retain(const std::vector<std::string>& keep) {
    std::erase_if(paths, [&](const std::string& path) { return std::find(keep.begin(), keep.end(), path) == keep.end(); });
}
