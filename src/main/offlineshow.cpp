/*
 * Opens the show without its playback loop, in steps that each need the one before: data folder,
 * then production and window, then the check that the window came up.
 */
#include "main/offlineshow.h"

#include <iostream>

#include "logger/logger.h"
#include "main/demo.h"

bool enterShowData() {
    std::string error;
    if (enterDataFolder(error)) return true;
    LOG(Error) << error;
    return false;
}

bool showWindowOpened(const App& production, const std::string& program) {
    if (production.initialized) return true;
    std::cerr << program << ": no window with an OpenGL 4.5 core context (is there a display?)\n";
    return false;
}

std::unique_ptr<Demo> openOfflineShow(const std::string& program, int width, int height, const std::string& shaderDir) {
    if (!enterShowData()) return nullptr;
    auto production = std::make_unique<Demo>(width, height, program.c_str(), false, shaderDir);
    // The local unique_ptr owns the production, so a failed opening destroys it on return.
    if (!showWindowOpened(*production, program)) return nullptr;
    return production;
}
