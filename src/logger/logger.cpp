#include "logger/logger.h"

#include <ctime>
#include <iostream>

#include "platform/console.h"
#include "platform/localtime.h"
#include "platform/process.h"
#include "platform/report.h"

uint32_t locationWidth = 0;

namespace {

struct LevelStyle {
    const char* tag;
    const std::string* tagColor;
    const std::string* messageColor;
};

const LevelStyle* styleOf(int32_t level) {
    static const LevelStyle styles[] = {
        {"DEBUG  ", &LogColor::BrightBlack, &LogColor::BrightBlack},
        {"VERBOSE", &LogColor::BrightWhite, &LogColor::Reset},
        {"INFO   ", &LogColor::BrightWhite, &LogColor::Reset},
        {"WARNING", &LogColor::BrightYellow, &LogColor::Yellow},
        {"ERROR  ", &LogColor::BrightRed, &LogColor::Red},
    };
    if (level < 0 || level > 4) return nullptr;
    return &styles[level];
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string Logger::shortFileName(const std::string& file) {
    size_t last = file.find_last_of("\\/");
    if (last == std::string::npos) return file;
    // Keep the directory before the last separator too.
    size_t start = last;
    while (start > 0 && !isSeparator(file[start - 1])) --start;
    return file.substr(start);
}

namespace {

LogSink& installedSink() {
    static LogSink sink;
    return sink;
}

// The platform's reports, as records of the same level.
void logPlatformReport(PlatformLevel level, const std::string& message) {
    switch (level) {
        case PlatformLevel::Warning:
            LOG(Warning) << message;
            return;
        case PlatformLevel::Error:
            LOG(Error) << message;
            return;
    }
}

// Installed while the program is initialised, before main, so that in every program that
// logs, the platform's reports are in the log from the start.
[[maybe_unused]] const bool platformReportsLogged = (setPlatformReporter(logPlatformReport), true);

}  // namespace

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(installedSink());
    installedSink() = std::move(sink);
    return previous;
}

std::string consoleLine(const LogRecord& record) {
    std::ostringstream out;
    std::tm local = localTime(record.time);
    char stamp[26];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    out << stamp << ": ";

    const LevelStyle* style = styleOf(record.level);
    if (style) out << *style->tagColor << style->tag << LogColor::Reset;

    if (record.level == static_cast<int32_t>(LogLevel::Debug)) {
        std::ostringstream location;
        location << " (" << record.function << "():" << Logger::shortFileName(record.file) << ":" << record.line
                 << ")";
        std::string text = location.str();
        if (text.size() > locationWidth) locationWidth = static_cast<uint32_t>(text.size());
        text.append(locationWidth - text.size(), ' ');
        out << LogColor::Blue << text << LogColor::Reset;
    }

    out << ' ';
    if (style) out << *style->messageColor;
    out << record.message << LogColor::Reset;
    return out.str();
}

void writeToConsole(const LogRecord& record) {
    if (locationWidth == 0) {
        // The log must never stop the program: a reader that went away (a pipe into
        // `head`) makes writes fail, which are then dropped.
        ignoreBrokenPipes();
        if (!prepareConsole()) {
            std::cerr << "Warning: Logger could not enable Virtual Terminal mode." << std::endl;
        }
        locationWidth = 1;
    }
    std::cerr << consoleLine(record) << std::endl;
    // A failed write leaves the stream failed; the record is lost, but the next one is
    // tried again (a full disk may have room by then).
    if (!std::cerr) std::cerr.clear();
}

Logger::Logger(const char* function, const char* file, int32_t line, int32_t level)
    : function(function), file(file), line(line), level(level), time(std::time(nullptr)) {}

namespace {
// Where the calling thread's records are held by heldRecords; null when they go to the sink.
thread_local std::vector<LogRecord>* heldHere = nullptr;
}  // namespace

Logger::~Logger() {
    // A destructor must not throw: a record that cannot be made or written is dropped.
    try {
        LogRecord record{level, function, file, line, time, str()};
        while (!record.message.empty() && record.message.back() == '\n') record.message.pop_back();
        if (heldHere) {
            heldHere->push_back(std::move(record));
        } else {
            writeRecord(record);
        }
    } catch (...) {
    }
}

std::vector<LogRecord> heldRecords(const std::function<void()>& work) {
    std::vector<LogRecord> held;
    // Work inside other work holds its own records; the outer work's hold comes back after.
    struct Restore {
        std::vector<LogRecord>* previous;
        ~Restore() { heldHere = previous; }
    } restore{heldHere};
    heldHere = &held;
    work();
    return held;
}

void writeRecord(const LogRecord& record) {
    try {
        const LogSink& sink = installedSink();
        if (sink) {
            sink(record);
        } else {
            writeToConsole(record);
        }
    } catch (...) {
    }
}
