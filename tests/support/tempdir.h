#pragma once
// A temporary directory tree for file fixtures, removed with the object.

#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    // Writes `content` to the file at `relative` (forward slashes), creating directories.
    void write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path root;
};
