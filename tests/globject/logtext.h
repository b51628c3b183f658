#pragma once
// Log messages of captured lines, Debug records included.
//
// logMessage() leaves a Debug record's location block in place, because the function name
// inside it carries its own parentheses ("(GlObject():file:line)"); the block is cut here
// before the shared reduction runs.

#include <regex>
#include <string>
#include <vector>

#include "capture.h"

inline std::string messageOf(const std::string& line) {
    static const std::regex location(R"(\x1b\[0;34m \([^\x1b]*\) *\x1b\[0m)");
    return logMessage(std::regex_replace(line, location, "", std::regex_constants::format_first_only));
}

inline std::vector<std::string> messagesOf(const StreamCapture& capture) {
    std::vector<std::string> result;
    for (const std::string& line : capture.lines()) result.push_back(messageOf(line));
    return result;
}
