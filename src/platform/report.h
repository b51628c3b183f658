#pragma once
// The one way the platform tells of a problem it carries on past (a directory it cannot
// watch): every such report goes through reportPlatformProblem to the reporter installed
// with setPlatformReporter, as a window library hands its errors to the one callback its
// user installed. The platform stands below the logger and does not include it; the logger
// installs itself as the reporter (see logger/logger.h), so in a program that logs, the
// platform's reports are log records like any other.

#include <string>

// How serious a report is. A Warning leaves the program running; an Error is the last
// word of a process the platform is about to end (its display server went away).
enum class PlatformLevel {
    Warning,
    Error,
};

// Receives every report, on the thread that made it.
using PlatformReporter = void (*)(PlatformLevel level, const std::string& message);

// Sends every later report to `reporter` and returns the reporter it replaces (nullptr for
// the default). A null reporter brings back the default, which writes "Warning: " and the
// message as one line to standard error. Install it before other threads use the platform.
PlatformReporter setPlatformReporter(PlatformReporter reporter);

// Hands one report to the installed reporter.
void reportPlatformProblem(PlatformLevel level, const std::string& message);
