#pragma once
// Console log records: one coloured, time-stamped line on standard error per record.
//
// A record is a temporary Logger built at the call site; the message is streamed into it
// and the line is written when the temporary is destroyed at the end of the statement:
//
//     LOG(Warning) << "Unable to open file: " << path;
//
// Nothing is filtered: every record reaches the sink. The sink is the console unless one
// is installed with setLogSink (a test reads records that way, an editor may show them).
// Writing never reports failure to the caller and never stops the program: a write that
// fails (a closed pipe, a full disk) is dropped.
//
// The platform's reports (platform/report.h) are records too: in every program that makes
// records, the logger installs itself as the platform's reporter while the program is
// initialised, before main, and each report becomes a record of its level with its text.

#include <cstdint>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

enum class LogLevel : int32_t {
    Debug = 0,
    Verbose = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
};

// ECMA-48 select-graphic-rendition sequences used by the log.
namespace LogColor {
inline const std::string Prefix = "\x1b[";
inline const std::string Reset = Prefix + "0m";
inline const std::string Black = Prefix + "0;30m";
inline const std::string Red = Prefix + "0;31m";
inline const std::string Green = Prefix + "0;32m";
inline const std::string Yellow = Prefix + "0;33m";
inline const std::string Blue = Prefix + "0;34m";
inline const std::string Magenta = Prefix + "0;35m";
inline const std::string Cyan = Prefix + "0;36m";
inline const std::string White = Prefix + "0;37m";
inline const std::string BrightBlack = Prefix + "1;30m";
inline const std::string BrightRed = Prefix + "1;31m";
inline const std::string BrightGreen = Prefix + "1;32m";
inline const std::string BrightYellow = Prefix + "1;33m";
inline const std::string BrightBlue = Prefix + "1;34m";
inline const std::string BrightMagenta = Prefix + "1;35m";
inline const std::string BrightCyan = Prefix + "1;36m";
inline const std::string BrightWhite = Prefix + "1;37m";
}  // namespace LogColor

// Width of the widest Debug location written to the console so far; 0 until the first
// console record has prepared the console. Process-wide, only ever grows.
extern uint32_t locationWidth;

// One record as the call site made it.
struct LogRecord {
    // A LogLevel value, or any other number (the console then writes no tag).
    int32_t level;
    // The caller's unqualified function name and the source path the build supplies; they
    // point at the call site's text and live as long as the program.
    const char* function;
    const char* file;
    int32_t line;
    // When the record was made.
    std::time_t time;
    // What was streamed into the record, trailing line feeds removed.
    std::string message;
};

// Receives every finished record, on the thread that made it. A sink that throws loses
// that record, nothing more.
using LogSink = std::function<void(const LogRecord&)>;

// Sends every later record to `sink` and returns the sink it replaces; an empty sink
// brings back the console (writeToConsole).
LogSink setLogSink(LogSink sink);

// Hands a finished record to the sink in use, as the end of a LOG statement does: for a
// record that was held back (made under another sink) and is written later, in its place
// among the others. Never throws.
void writeRecord(const LogRecord& record);
// Runs `work` with every record it makes held back instead of written, and returns them in
// order, for a caller that writes them later, in their place among the others
// (writeRecord). Only the calling thread's records are held: other threads' records reach
// the sink as ever, so work may run while other threads log. Records are written again
// afterwards, even when `work` throws (its held records are then lost).
std::vector<LogRecord> heldRecords(const std::function<void()>& work);
// The console sink: one coloured line on standard error, followed by a flush. The first
// record it writes prepares the console (and writes "Warning: Logger could not enable
// Virtual Terminal mode." first if that fails) and makes a write to a closed pipe fail
// instead of ending the process.
void writeToConsole(const LogRecord& record);

// The console line of a record, line end excluded. Debug records show their location,
// filled with spaces to the widest location so far (which this widens).
std::string consoleLine(const LogRecord& record);

class Logger : public std::ostringstream {
public:
    // `function` is the caller's unqualified function name, `file` the source path the
    // build supplies, `level` a LogLevel value (any other value gives an untagged line).
    Logger(const char* function, const char* file, int32_t line, int32_t level);
    // Hands the record to the sink.
    ~Logger() override;

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The last directory and file name of a source path ("src\main" for "x\src\main");
    // '/' separates like '\'.
    static std::string shortFileName(const std::string& file);

private:
    const char* function;
    const char* file;
    int32_t line;
    int32_t level;
    std::time_t time;
};

#define LOG(level) Logger(__func__, __FILE__, __LINE__, static_cast<int32_t>(LogLevel::level))
