#include "platform/systemfont.h"

#include <windows.h>

namespace fs = std::filesystem;

std::string findSansSerifFontFile() {
    // NanoVG opens the font with fopen, which takes names in the ANSI code page.
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return pickFontIn(fs::path(std::string(windows, length)) / "Fonts");
}
