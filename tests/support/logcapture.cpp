/*
 * Swaps in a log sink that copies records into a vector, and builds lists from it.
 */
#include "logcapture.h"

// `captured` is declared before `previous`, so the vector exists before the sink can push into it.
LogCapture::LogCapture()
    : previous(setLogSink([this](const LogRecord& r) {
          captured.push_back({r.level, r.function, r.file, r.line, r.message});
      })) {}

LogCapture::~LogCapture() { setLogSink(std::move(previous)); }

std::vector<std::string> LogCapture::levelled() const {
    std::vector<std::string> result;
    for (const CapturedRecord& r : captured) {
        const char* letter = r.level >= 0 && r.level <= 4 ? &"DVIWE"[r.level] : "?";
        result.push_back(std::string(1, *letter) + " " + r.message);
    }
    return result;
}

std::vector<std::string> LogCapture::messagesAt(LogLevel level) const {
    std::vector<std::string> result;
    for (const CapturedRecord& r : captured)
        if (r.level == static_cast<int32_t>(level)) result.push_back(r.message);
    return result;
}
