/*
 * Tries the working directory first, then the executable's, and changes directory only for the
 * second; if neither holds the shader folder, the error lists both places.
 */
#include "platform/datafolder.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

bool holdsShaders(const fs::path& dir) {
    std::error_code ec;
    // With the error code passed, a folder that is missing or cannot be examined gives false
    // instead of an exception.
    return fs::is_directory(dir / fs::path(nativePath(shaderFolder)), ec);
}

}  // namespace

bool enterDataFolder(const std::string& executableDir, std::string& error) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec && holdsShaders(cwd)) return true;

    // An empty path marks an unknown directory, which skips the second try and is worded
    // separately in the error.
    const fs::path exeDir = executableDir.empty() ? fs::path() : fs::absolute(executableDir, ec);
    if (!exeDir.empty() && holdsShaders(exeDir)) {
        fs::current_path(exeDir, ec);
        // The change itself can be refused although the folder was found, so it has its own
        // message.
        if (!ec) return true;
        error = "Unable to enter the data folder beside the executable, " +
                (exeDir / fs::path(nativePath(shaderFolder))).string() + ": " + ec.message();
        return false;
    }

    const std::string here =
        cwd.empty() ? std::string("(working directory unknown)") : (cwd / fs::path(nativePath(shaderFolder))).string();
    const std::string beside = exeDir.empty() ? std::string("(executable's directory unknown)")
                                              : (exeDir / fs::path(nativePath(shaderFolder))).string();
    error = std::string("No ") + shaderFolder + " folder: looked in the working directory, " + here +
            ", and beside the executable, " + beside;
    return false;
}

bool enterDataFolder(std::string& error) { return enterDataFolder(executableDirectory(), error); }
