#pragma once
// Helpers shared by the preprocessor suites: logical paths of fixture trees and test names.

#include <string>
#include <vector>

#include "logcapture.h"
#include "tempdir.h"

// The fixture root as a logical path: every '/' written as a backslash.
inline std::string logicalRoot(const TempDir& tmp) {
    std::string root = tmp.path().string();
    for (char& c : root) {
        if (c == '/') c = '\\';
    }
    return root;
}

// `text` with every '@' replaced by `root`.
inline std::string expandRoot(const std::string& text, const std::string& root) {
    std::string result;
    for (char c : text) {
        if (c == '@') {
            result += root;
        } else {
            result += c;
        }
    }
    return result;
}

inline std::vector<std::string> expandRoot(const std::vector<std::string>& texts, const std::string& root) {
    std::vector<std::string> result;
    for (const std::string& text : texts) result.push_back(expandRoot(text, root));
    return result;
}

// A test name made of the letters and digits of a title, words joined by underscores.
inline std::string testName(const std::string& title) {
    std::string name;
    bool gap = false;
    for (char c : title) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        name += c;
    }
    return name;
}
