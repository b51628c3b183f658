/*
 * Splits, joins and converts path strings by their backslashes alone, without normalising them.
 */
#include "platform/paths.h"

#include <algorithm>

std::string directoryOf(const std::string& path) {
    size_t last = path.rfind('\\');
    // A backslash at index 0 also gives an empty string, so "\a" and "a" look alike.
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    const bool trailing = !dir.empty() && dir.back() == '\\';
    return (trailing ? dir.substr(0, dir.size() - 1) : dir) + "\\" + name;
}

std::string toBackslashes(const std::string& path) {
    std::string result = path;
    std::ranges::replace(result, '/', '\\');
    return result;
}
