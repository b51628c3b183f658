#include "shaderpreprocessor/linemap.h"

#include "platform/paths.h"

uint32_t LineMap::fileIndex(const std::string& path) {
    // A build reads a few dozen files at most, so a scan beats keeping an index beside.
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] == path) return static_cast<uint32_t>(i);
    }
    files.push_back(path);
    return static_cast<uint32_t>(files.size() - 1);
}

const LineOrigin* LineMap::origin(uint64_t n) const {
    if (n == 0 || n > lines.size()) return nullptr;
    return &lines[n - 1];
}

std::string LineMap::pathOf(const LineOrigin& origin) const {
    if (origin.file == virtualFile) return "sys:defines";
    return files[origin.file];
}

std::string displayPath(const std::string& logicalPath) { return nativePath(logicalPath); }

std::string compilerMessage(const std::string& logicalPath, uint64_t line, uint64_t column, const std::string& severity,
                            const std::string& text) {
    // Appended piece by piece: ":" + std::to_string(...) trips GCC 12's false -Wrestrict.
    std::string message = displayPath(logicalPath);
    if (line != 0) {
        message += ':';
        message += std::to_string(line);
        if (column != 0) {
            message += ':';
            message += std::to_string(column);
        }
    }
    message += ": ";
    message += severity;
    message += ": ";
    message += text;
    return message;
}
