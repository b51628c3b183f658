#pragma once
// Where each line of an expanded shader source came from.
//
// The preprocessor fills a LineMap alongside the lines it outputs, one origin per line, so
// that a compiler message about line n of the expanded text can name the file and line an
// author wrote. The map also lists every file the run read or tried to read, which is the
// set of files whose change calls for a rebuild, and the problems that ended a failed run,
// in the compiler form "<file>:<line>: error: <text>".
//
// Paths are logical (backslash-separated, as the preprocessor sees them); displayPath turns
// one into the form messages show. Everything here is plain data and string work: no file
// is touched, no GL.

#include <cstdint>
#include <string>
#include <vector>

struct LineOrigin {
    enum class Kind : uint8_t {
        // A line copied from a file.
        Text,
        // A "#define" line generated from the caller's defines list.
        Define,
        // The marker comment line before a spliced file (a real one or the virtual one).
        BeginMarker,
        // The marker comment line after it.
        EndMarker,
    };
    Kind kind = Kind::Text;
    // Text: the file the line was read from; markers: the file they bracket; an index into
    // LineMap::files, or LineMap::virtualFile for "sys:defines" and its define lines.
    uint32_t file = 0;
    // Text: the 1-based line in that file; Define: the 1-based entry of the defines list;
    // markers: 0.
    uint64_t line = 0;

    bool operator==(const LineOrigin&) const = default;
};

struct LineMap {
    // The file index of the virtual file "sys:defines", which is no file on disk.
    static constexpr uint32_t virtualFile = UINT32_MAX;

    // Logical paths of the real files the run reached, each once, in the order first
    // reached; a file that could not be opened is listed too (its creation or repair is a
    // change that matters).
    std::vector<std::string> files;
    // One origin per output line, in output order.
    std::vector<LineOrigin> lines;
    // The problems that made the run fail, innermost first, in compiler form; empty after
    // a run that succeeded.
    std::vector<std::string> problems;

    // The index of `path` in `files`, appended when it is not there yet.
    uint32_t fileIndex(const std::string& path);
    // The origin of the 1-based line `n` of the expanded text; nullptr when out of range.
    const LineOrigin* origin(uint64_t n) const;
    // The logical path an origin of this map names: "sys:defines" for the virtual file.
    std::string pathOf(const LineOrigin& origin) const;
};

// A logical path in the form messages show, which terminals and editors open: the native
// form (forward slashes on POSIX).
std::string displayPath(const std::string& logicalPath);

// "<path>:<line>:<column>: <severity>: <text>" with `path` in display form. A zero line
// leaves out the line and column; a zero column leaves out the column.
std::string compilerMessage(const std::string& logicalPath, uint64_t line, uint64_t column, const std::string& severity,
                            const std::string& text);
