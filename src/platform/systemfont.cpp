/*
 * Chooses a font by looking at paths and file names alone. findUiFontFile prefers the shipped file
 * and otherwise asks the platform's findSansSerifFontFile, whose Windows version passes the system
 * fonts folder to pickFontIn.
 */
#include "platform/systemfont.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <vector>

#include "platform/datafolder.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string findUiFontFile() {
    const std::string shipped = nativePath(shippedFontFile);
    // With an error code, a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(shipped, ec)) return shipped;
    return findSansSerifFontFile();
}

std::string pickFontIn(const fs::path& folder) {
    // Lower-case name -> the file as it is spelled in the folder.
    std::vector<std::pair<std::string, fs::path>> fonts;
    std::error_code ec;
    // An error while advancing ends the loop but keeps the fonts gathered so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = lowercase(it->path().filename().string());
        if (name.size() > 4 && name.ends_with(".ttf") && it->is_regular_file(ec)) fonts.emplace_back(name, it->path());
    }
    if (fonts.empty()) return {};
    std::sort(fonts.begin(), fonts.end());
    constexpr std::array preferred = {"segoeui.ttf", "arial.ttf", "tahoma.ttf", "verdana.ttf"};
    // Preference order outranks alphabetical order: with arial.ttf and segoeui.ttf both present,
    // segoeui.ttf is returned.
    for (const char* wanted : preferred) {
        for (const auto& [name, path] : fonts) {
            if (name == wanted) return path.string();
        }
    }
    return fonts.front().second.string();
}
