#pragma once
// Captures what the code under test writes to std::cerr or std::cout.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return buffer.str(); }
    // The captured text split at line feeds, without the empty piece after a final one.
    std::vector<std::string> lines() const;

private:
    // `buffer` is declared first: the constructor hands its stream buffer to `stream`.
    std::ostringstream buffer;
    std::ostream& stream;
    std::streambuf* saved;
};

// A log line reduced to its message: time stamp, tag, location and colour sequences removed.
std::string logMessage(const std::string& line);
// The messages of every captured log line.
std::vector<std::string> logMessages(const StreamCapture& capture);
