/*
 * Finds a font file and registers it in the NanoVG context under a fixed name, reporting failure
 * through the log and the result.
 */
#include "ui/uifont.h"

#include "logger/logger.h"
#include "platform/datafolder.h"
#include "platform/paths.h"
#include "platform/systemfont.h"

bool loadUiFontFile(NVGcontext* vg, const std::string& path) {
    // Font handles start at 0, so only a negative result means failure.
    if (nvgCreateFont(vg, UiFontName, path.c_str()) < 0) {
        LOG(Warning) << "Unable to load the label font " << path << "; slider labels are not drawn";
        return false;
    }
    return true;
}

bool loadUiFont(NVGcontext* vg) {
    const std::string path = findUiFontFile();
    if (path.empty()) {
        LOG(Warning) << "No font for the program's text: " << nativePath(shippedFontFile)
                     << " is missing and the system names no sans-serif font; labels and readouts are not drawn";
        return false;
    }
    // loadUiFontFile has already logged its own failure.
    if (!loadUiFontFile(vg, path)) return false;
    LOG(Info) << "Label font: " << path;
    return true;
}
