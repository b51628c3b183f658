/*
 * Saves a file by way of a temporary one beside it, and reads whole files back. A save runs in a
 * fixed order: create, write, flush, close, rename. A failure after the create deletes the
 * temporary file, and the target is touched only by the final rename.
 */
#include "platform/durablefile.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

// The system allocates the text, so it is released with LocalFree once copied; a code without a
// text becomes "error" and its number.
std::string why(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    // System messages end in a full stop and a line break, which would split the caller's one-line
    // error.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

bool replaceFileDurably(const std::string& path, const std::string& bytes, std::string& error) {
    // A name of its own beside the file: the process id keeps two programs' saves apart.
    const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".partial";
    // Share mode 0 keeps others from opening the file while it is written; CREATE_ALWAYS empties a
    // leftover of the same name.
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot save " + path + ": cannot create " + temporary + ": " + why(GetLastError());
        return false;
    }
    // The error code comes in as an argument, read before CloseHandle and DeleteFileA can replace
    // it.
    const auto fail = [&](const std::string& what, DWORD code) {
        CloseHandle(file);
        DeleteFileA(temporary.c_str());
        error = "cannot save " + path + ": " + what + ": " + why(code);
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes writes of 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return fail("cannot write " + temporary, GetLastError());
        done += written;
    }
    if (!FlushFileBuffers(file)) return fail("cannot flush " + temporary + " to the disk", GetLastError());
    // The handle shares nothing, so the rename would be refused while it is open.
    CloseHandle(file);
    // Write-through: the move returns once it is on the disk.
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileA(temporary.c_str());
        error = "cannot save " + path + ": cannot rename " + temporary + " over it: " + why(code);
        return false;
    }
    return true;
}

FileRead readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    // Sharing everything lets another program write, rename or delete the file during the read.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return FileRead::Missing;
        error = "cannot read " + path + ": " + why(code);
        return FileRead::Failed;
    }
    std::string read;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            error = "cannot read " + path + ": " + why(GetLastError());
            CloseHandle(file);
            return FileRead::Failed;
        }
        // A successful read of zero bytes is the end of the file.
        if (got == 0) break;
        read.append(buffer, got);
    }
    CloseHandle(file);
    // Handed over only here, so a failed read leaves the caller's bytes untouched.
    bytes = std::move(read);
    return FileRead::Read;
}
