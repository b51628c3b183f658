/*
 * Diverts a stream into memory by swapping its stream buffer for the object's lifetime, then cuts
 * the collected text into lines and strips log lines down to their message.
 */
#include "capture.h"

#include <regex>

StreamCapture::StreamCapture(std::ostream& s) : stream(s), saved(s.rdbuf(buffer.rdbuf())) {}

StreamCapture::~StreamCapture() { stream.rdbuf(saved); }

std::vector<std::string> StreamCapture::lines() const {
    std::vector<std::string> result;
    std::string all = buffer.str();
    size_t start = 0;
    // Empty lines inside the text are kept: "a\n\nb\n" gives "a", "" and "b".
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        result.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string logMessage(const std::string& line) {
    static const std::regex header(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: (\x1b\[[0-9;]*m[A-Z ]{7}\x1b\[0m)?(\x1b\[0;34m \(.*?\) *\x1b\[0m)? (\x1b\[[0-9;]*m)?)");
    // The pattern is anchored at the start, so a line without the header keeps its text here.
    std::string rest = std::regex_replace(line, header, "", std::regex_constants::format_first_only);
    const std::string reset = "\x1b[0m";
    if (rest.size() >= reset.size() && rest.compare(rest.size() - reset.size(), reset.size(), reset) == 0)
        rest.erase(rest.size() - reset.size());
    return rest;
}

std::vector<std::string> logMessages(const StreamCapture& capture) {
    std::vector<std::string> result;
    for (const std::string& line : capture.lines()) result.push_back(logMessage(line));
    return result;
}
