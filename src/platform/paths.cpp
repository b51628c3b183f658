#include "platform/paths.h"

namespace {

std::string replaceChar(std::string path, char from, char to) {
    for (char& c : path) {
        if (c == from) c = to;
    }
    return path;
}

}  // namespace

#ifdef _WIN32
std::string nativePath(const std::string& logicalPath) { return logicalPath; }
#else
std::string nativePath(const std::string& logicalPath) { return replaceChar(logicalPath, '\\', '/'); }
#endif

std::string directoryOf(const std::string& path) {
    size_t last = path.rfind('\\');
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    const bool trailing = !dir.empty() && dir.back() == '\\';
    return (trailing ? dir.substr(0, dir.size() - 1) : dir) + "\\" + name;
}

std::string toBackslashes(const std::string& path) { return replaceChar(path, '/', '\\'); }
