#pragma once
// Logical paths and their native form.
//
// The program names files by logical paths, whose directories are separated by
// backslashes (the form the shader sources and markers show). A forward slash in a logical
// path is an ordinary character for these helpers; only nativePath turns a logical path
// into one the file system opens. Everything here is pure string work: no file is touched.

#include <string>

// Turns a logical path into one the file system opens. On POSIX every backslash becomes
// '/'; on Windows the path is unchanged.
std::string nativePath(const std::string& logicalPath);

// The part of `path` before its last backslash; empty when there is no backslash.
std::string directoryOf(const std::string& path);

// `dir` without one trailing backslash, then a backslash, then `name`. An empty `dir` gives
// a backslash followed by `name`.
std::string joinPath(const std::string& dir, const std::string& name);

// `path` with every forward slash replaced by a backslash.
std::string toBackslashes(const std::string& path);
