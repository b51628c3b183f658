#pragma once
// Files written so that nothing in them is ever half there: a save interrupted by a crash,
// a power loss, a full disk or a refused write leaves the file as it was before, and a save
// that succeeded survives a power loss right after it.
//
// The bytes go to a temporary file in the same folder (a rename is atomic only within one
// file system), which is flushed to the disk and then renamed over the file; the folder is
// flushed too, so that the rename itself is on the disk. Main thread or not, no state.

#include <string>

// Replaces (or creates) the file at the native path `path` with `bytes`. The new file keeps
// the permissions of the one it replaces (a new one gets the usual ones for a new file). On
// failure returns false with `error` naming the path and saying why; the file at `path` is
// then as it was, and no temporary file is left behind.
bool replaceFileDurably(const std::string& path, const std::string& bytes, std::string& error);

// What reading a whole file gave.
enum class FileRead {
    Read,     // `bytes` holds the file
    Missing,  // there is no file at the path
    Failed,   // it is there but could not be read; `error` says why
};

// Reads the whole file at the native path `path` into `bytes`, byte for byte.
FileRead readWholeFile(const std::string& path, std::string& bytes, std::string& error);
