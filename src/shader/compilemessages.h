#pragma once
// Compiler messages turned into the form terminals and editors jump from.
//
// A GL driver reports problems against the expanded source it was handed, as one info-log
// line per message, in a driver-specific form. With the preprocessor's line map of that
// source, each located message is rewritten to name the file and line the author wrote:
//
//     0:299(37): error: `x' undeclared         (Mesa)
//     0(299) : error C1008: undefined "x"      (NVIDIA and others)
//     ERROR: 0:299: 'x' : undeclared           (AMD, glslang)
//
// become "data/shaders/scene-gates.glsl:22:37: error: ...", with no column where the driver
// gives none. A line in no known form, or naming a line the map does not describe, is kept
// whole. Without a map, infoLogEntries gives the plain log records of a compile check.
// Every reading of a driver's log lines is here. Pure string work: no GL.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shaderpreprocessor/linemap.h"

// One located driver message.
struct DriverMessage {
    // The source string the driver counts from 0; the system hands over one, number 0.
    uint64_t source = 0;
    // 1-based line of the expanded source.
    uint64_t line = 0;
    // 1-based column; 0 when the form gives none.
    uint64_t column = 0;
    // "error", "warning" or another word the driver uses, in lower case.
    std::string severity;
    std::string text;

    bool operator==(const DriverMessage&) const = default;
};

// Parses one info-log line in one of the known forms; nothing for any other line.
std::optional<DriverMessage> parseDriverMessage(const std::string& line);

// One info-log line in compiler form through `map`, or the line unchanged.
std::string mapDriverLine(const std::string& line, const LineMap& map);

// Every line of `infoLog` through mapDriverLine. Lines are split at line feeds (a final one
// starts no extra line) and blank lines are left out.
std::vector<std::string> mapInfoLog(const std::string& infoLog, const LineMap& map);

// The log entries a compile check without a line map makes of an info log (see check() in
// shader/shader.h), one per line (a final line feed starts no extra line; an empty log
// gives none). A line that starts exactly "<source>(<line>) : " (the form of NVIDIA's and
// other drivers, blanks allowed before each number and the opening parenthesis) gives what
// follows that; any other line (another driver's form, a line without numbers) is kept
// unchanged.
std::vector<std::string> infoLogEntries(const std::string& infoLog);
