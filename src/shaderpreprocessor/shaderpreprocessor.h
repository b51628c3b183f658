#pragma once
// Turns one shader file into the complete GLSL text handed to the GL compiler.
//
// Lines of the file are copied in order. A line that starts, in its first column, with
// "#include" in any letter case names another file in double quotes; that file's lines
// (expanded the same way) take the place of the directive. The name is resolved against
// the directory of the including file, up to that file's last backslash. The virtual file
// "sys:defines" expands to one "#define <entry>" line per entry of the caller's defines
// list. Every spliced file is bracketed by marker comment lines:
//
//     // _KOLMA_BEGIN_INCLUDE <path>       before a real file (the top-level one too)
//     // _KOLMA_END_INCLUDE                after a real file
//     // _KOLMA_BEGIN_INCLUDE sys:defines  before the generated define lines
//     // _KOLMA_END_INCLUDE sys:defines    after them
//
// Paths are logical: directories are separated by backslashes, and a forward slash is an
// ordinary character for include resolution. Files are opened through nativePath(); log
// messages and markers show the logical path.
//
// Problems are reported as log records (function "loadShaderSourceAux") and a false result;
// the first problem ends the whole run. Nothing throws. Everything here is stateless and
// free of GL.

#include <cstddef>
#include <string>
#include <vector>

#include "shaderpreprocessor/linemap.h"

// Longest include chain, counting the top-level file: deeper nesting is refused, as a chain
// thousands deep would run out of open files or stack.
constexpr size_t maxIncludeDepth = 64;
// Largest source text one run produces (lines, markers and line feeds): a few includes that
// each splice the next one twice would otherwise grow without bound.
constexpr size_t maxExpandedBytes = size_t{16} << 20;

// Appends the expanded lines of the file at `path` to `lines`, which the caller passes in
// empty. Same result, log records and line map as loadShaderSourceAux.
bool loadShaderSource(std::vector<std::string>& lines, const std::string& path,
                      const std::vector<std::string>& defines, LineMap* map = nullptr);

// The recursive worker: appends the bracketed, expanded lines of the file at `path` to
// `lines`. True when the file and everything it includes were read. On failure it returns
// false after logging, innermost first:
//   - Warning "Unable to open file: <path>" for a file that cannot be opened (missing, or a
//     directory); for a FIFO, a device or a socket the text goes on with the reason, such as
//     " (a FIFO, not a regular file)". Only regular files are opened;
//   - Error "Syntax error in #include directive at line <n> in file <path>" followed by
//     Error "  filename is expected to be enclosed in double quotes (\")" for a directive
//     whose argument is not a double-quoted name;
//   - Error "Include cycle: <a> -> <b> -> <a>" for an include of a file that is already being
//     read further up the chain (files are compared by their canonical location, so two
//     spellings of one file are the same file);
//   - Error "Includes nested more than 64 files deep: <a> -> ... -> <path>" for an include
//     that would make the chain longer than maxIncludeDepth;
//   - Error "Expanded source larger than 16 MiB <where>; include chain: <a> -> ... -> <path>"
//     when the text would outgrow maxExpandedBytes, or a file alone is bigger than that;
//   - Error "NUL byte at line <n> in file <path>": GL would end the text at that byte;
//   - Error "Out of memory at line <n> in file <path>; include chain: ..." when an allocation
//     fails (the process goes on), or Error "Unable to read line <n> in file <path> (a read
//     error or out of memory); include chain: ..." when reading the line fails;
//   - then one Error "Include error at line <n> in file <path>" per enclosing file, where n
//     is the 1-based line of that file's directive.
// The list is not rolled back on failure: it keeps every line appended before the problem.
// A file may be included any number of times side by side; each inclusion splices a copy.
//
// With a `map`, every line appended to `lines` also gets its origin appended to
// map->lines, every file reached (opened or not) is listed in map->files, and a failure
// adds its problems to map->problems, innermost first: the problem itself, then one
// "note: included from here" per enclosing directive. The text of `lines` is the same with
// or without a map.
bool loadShaderSourceAux(const std::string& path, const std::vector<std::string>& defines,
                         std::vector<std::string>& lines, LineMap* map = nullptr);

// The source text of a line list: every line followed by a line feed (the last one too),
// then one NUL byte, which is part of the returned buffer (so its size is the text length
// plus one, and data() can be handed to glShaderSource as NUL-terminated text). An empty
// list gives a buffer holding a single NUL.
std::vector<char> joinLines(const std::vector<std::string>& lines);

// String utilities on byte strings.

// True when `s` is at least as long as `prefix` and begins with exactly its bytes.
bool startsWith(const std::string& s, const std::string& prefix);
// True when `s` is at least as long as `suffix` and ends with exactly its bytes.
bool endsWith(const std::string& s, const std::string& suffix);
// A copy with A to Z mapped to a to z (the C library's tolower in the C locale).
std::string toLower(const std::string& s);
// Removes, in place, the leading and trailing blanks, tabs, line feeds, vertical tabs, form
// feeds and carriage returns.
void trim(std::string& s);
// Replaces every occurrence of `from` (which must not be empty for anything to happen),
// scanning left to right and resuming behind each inserted copy of `to`.
std::string replaceAll(const std::string& s, const std::string& from, const std::string& to);
