#include "platform/systemfont.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fontconfig/fontconfig.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string pickFontIn(const fs::path& folder) {
    // Lower-case name -> the file as it is spelled in the folder.
    std::vector<std::pair<std::string, fs::path>> fonts;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = lowercase(it->path().filename().string());
        if (name.size() > 4 && name.ends_with(".ttf") && it->is_regular_file(ec)) fonts.emplace_back(name, it->path());
    }
    if (fonts.empty()) return {};
    std::sort(fonts.begin(), fonts.end());
    constexpr std::array preferred = {"segoeui.ttf", "arial.ttf", "tahoma.ttf", "verdana.ttf"};
    for (const char* wanted : preferred) {
        for (const auto& [name, path] : fonts) {
            if (name == wanted) return path.string();
        }
    }
    return fonts.front().second.string();
}

#ifdef _WIN32

std::string findSansSerifFontFile() {
    // NanoVG opens the font with fopen, which takes names in the ANSI code page.
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return pickFontIn(fs::path(std::string(windows, length)) / "Fonts");
}

#else

std::string findSansSerifFontFile() {
    // A private configuration, released again below, leaves no fontconfig state behind in
    // the process for a lookup that happens once.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern) {
        // Without the configured substitutions the generic family would match nothing useful.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            path = reinterpret_cast<const char*>(file);
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

#endif
