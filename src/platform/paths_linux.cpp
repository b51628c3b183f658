/*
 * Swaps the separators in a copy, so "a\b.wav" opens as "a/b.wav".
 */
#include "platform/paths.h"

#include <algorithm>

std::string nativePath(const std::string& logicalPath) {
    std::string path = logicalPath;
    std::ranges::replace(path, '\\', '/');
    return path;
}
