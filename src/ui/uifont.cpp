#include "ui/uifont.h"

#include <fontconfig/fontconfig.h>

#include "logger/logger.h"

std::string findUiFontFile() {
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

bool loadUiFontFile(NVGcontext* vg, const std::string& path) {
    if (nvgCreateFont(vg, UiFontName, path.c_str()) < 0) {
        LOG(Warning) << "Unable to load the label font " << path << "; slider labels are not drawn";
        return false;
    }
    return true;
}

bool loadUiFont(NVGcontext* vg) {
    const std::string path = findUiFontFile();
    if (path.empty()) {
        LOG(Warning) << "No sans-serif font found; slider labels are not drawn";
        return false;
    }
    if (!loadUiFontFile(vg, path)) return false;
    LOG(Info) << "Label font: " << path;
    return true;
}
