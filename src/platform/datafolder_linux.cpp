#include "platform/datafolder.h"

#include <filesystem>
#include <system_error>

std::string executableDirectory() {
    // argv[0] may be relative or a bare name found through PATH; the kernel's link names
    // the file that is actually running.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}
