#pragma once
// Collects the log records made while it lives, instead of writing them to the console.

#include <string>
#include <vector>

#include "logger/logger.h"

// One captured record; the texts are copies, so they outlive the call site.
struct CapturedRecord {
    int32_t level;
    std::string function;
    std::string file;
    int32_t line;
    std::string message;
};

class LogCapture {
public:
    // Installs itself as the log sink.
    LogCapture();
    // Puts the sink it replaced back.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<CapturedRecord>& records() const { return captured; }
    // Each record as "<letter> <message>": D, V, I, W or E for the five levels, ? otherwise.
    std::vector<std::string> levelled() const;
    // The records of one level, as their messages.
    std::vector<std::string> messagesAt(LogLevel level) const;
    void clear() { captured.clear(); }

private:
    std::vector<CapturedRecord> captured;
    LogSink previous;
};
