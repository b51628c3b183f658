#include "platform/datafolder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

bool holdsShaders(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / fs::path(nativePath(shaderFolder)), ec);
}

}  // namespace

#ifdef _WIN32

std::string executableDirectory() {
    // Long paths are possible; the buffer grows until the name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return fs::path(std::wstring(buffer.data(), length)).parent_path().string();
        buffer.resize(buffer.size() * 2);
    }
}

#else

std::string executableDirectory() {
    // argv[0] may be relative or a bare name found through PATH; the kernel's link names
    // the file that is actually running.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

#endif

bool enterDataFolder(const std::string& executableDir, std::string& error) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec && holdsShaders(cwd)) return true;

    const fs::path exeDir = executableDir.empty() ? fs::path() : fs::absolute(executableDir, ec);
    if (!exeDir.empty() && holdsShaders(exeDir)) {
        fs::current_path(exeDir, ec);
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
