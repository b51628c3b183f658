#pragma once
// Console log records: one coloured, time-stamped line on standard error per record.
//
// A record is a temporary Logger built at the call site; the message is streamed into it
// and the line is written when the temporary is destroyed at the end of the statement:
//
//     LOG(Warning) << "Unable to open file: " << path;
//
// Nothing is configured and nothing is filtered: every record is written. Writing never
// reports failure to the caller.

#include <cstdint>
#include <sstream>
#include <string>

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

// Width of the widest Debug location written so far; 0 until the first record has
// prepared the console. Process-wide, only ever grows.
extern uint32_t locationWidth;

class Logger : public std::ostringstream {
public:
    // `function` is the caller's unqualified function name, `file` the source path the
    // build supplies, `level` a LogLevel value (any other value gives an untagged line).
    Logger(const char* function, const char* file, int32_t line, int32_t level);
    ~Logger() override;

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The last directory and file name of a source path ("src\main" for "x\src\main");
    // '/' separates like '\'.
    static std::string shortFileName(const std::string& file);
};

#define LOG(level) Logger(__func__, __FILE__, __LINE__, static_cast<int32_t>(LogLevel::level))
