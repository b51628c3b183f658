#include "ui/uifont.h"

#include "logger/logger.h"
#include "platform/systemfont.h"

bool loadUiFontFile(NVGcontext* vg, const std::string& path) {
    if (nvgCreateFont(vg, UiFontName, path.c_str()) < 0) {
        LOG(Warning) << "Unable to load the label font " << path << "; slider labels are not drawn";
        return false;
    }
    return true;
}

bool loadUiFont(NVGcontext* vg) {
    const std::string path = findSansSerifFontFile();
    if (path.empty()) {
        LOG(Warning) << "No sans-serif font found; slider labels are not drawn";
        return false;
    }
    if (!loadUiFontFile(vg, path)) return false;
    LOG(Info) << "Label font: " << path;
    return true;
}
