#include "platform/report.h"

#include <iostream>

namespace {

// A plain pointer, constant-initialised: a reporter installed while other sources are
// still being initialised (the logger's is) is not overwritten afterwards.
PlatformReporter installed = nullptr;

const char* nameOf(PlatformLevel level) {
    switch (level) {
        case PlatformLevel::Warning:
            return "Warning";
        case PlatformLevel::Error:
            return "Error";
    }
    return "Report";
}

}  // namespace

PlatformReporter setPlatformReporter(PlatformReporter reporter) {
    const PlatformReporter previous = installed;
    installed = reporter;
    return previous;
}

void reportPlatformProblem(PlatformLevel level, const std::string& message) {
    if (installed) {
        installed(level, message);
        return;
    }
    std::cerr << nameOf(level) << ": " << message << std::endl;
}
