#include "platform/datafolder.h"

#include <windows.h>

#include <filesystem>
#include <vector>

std::string executableDirectory() {
    // Long paths are possible; the buffer grows until the name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path().string();
        }
        buffer.resize(buffer.size() * 2);
    }
}
