#include <windows.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/directorywatches.h"

namespace {

// What counts as a change in a watched directory: a file written, created, deleted or
// renamed. Windows reports no "closed after writing", so only a rename into place counts
// as leaving a complete file; a write in place is reported after the quiet period.
constexpr DWORD changeFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// File names are compared as Windows does, without regard to (ASCII) case.
std::string folded(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// One watched directory: an open handle with one ReadDirectoryChangesW outstanding into
// `buffer`, whose completion is looked at without waiting.
struct WatchedDirectory {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) std::array<char, 16 * 1024> buffer{};
    bool reading = false;
    // Folded file name -> the paths as named.
    std::multimap<std::string, std::string> files;

    explicit WatchedDirectory(const std::filesystem::path& dir) {
        handle = CreateFileW(dir.wstring().c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (handle != INVALID_HANDLE_VALUE) startRead();
    }
    ~WatchedDirectory() {
        if (handle == INVALID_HANDLE_VALUE) return;
        // The read in flight writes into `buffer`: it must be over before the buffer goes.
        if (reading && CancelIoEx(handle, &overlapped)) {
            DWORD ignored = 0;
            GetOverlappedResult(handle, &overlapped, &ignored, TRUE);
        }
        CloseHandle(handle);
    }
    WatchedDirectory(const WatchedDirectory&) = delete;
    WatchedDirectory& operator=(const WatchedDirectory&) = delete;

    bool valid() const { return handle != INVALID_HANDLE_VALUE; }

    void startRead() {
        overlapped = OVERLAPPED{};
        reading = ReadDirectoryChangesW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), FALSE, changeFilter,
                                        nullptr, &overlapped, nullptr) != 0;
    }

    // Appends the watched paths named by a completed read, and reads on. Returns false
    // when the directory can no longer be read (it went away).
    bool drainInto(std::vector<std::pair<std::string, bool>>& changed) {
        if (!reading) return false;
        DWORD size = 0;
        if (!GetOverlappedResult(handle, &overlapped, &size, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE) return true;
            // The directory itself went: every file in it is gone with it.
            reading = false;
            for (const auto& [name, path] : files) changed.emplace_back(path, false);
            return false;
        }
        if (size == 0) {
            // More changes came than the buffer holds: any watched file may have changed.
            for (const auto& [name, path] : files) changed.emplace_back(path, false);
        }
        for (DWORD offset = 0; size > 0 && offset < size;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data() + offset);
            const std::wstring wide(info->FileName, info->FileNameLength / sizeof(WCHAR));
            const std::string name = folded(std::filesystem::path(wide).string());
            const bool finished = info->Action == FILE_ACTION_RENAMED_NEW_NAME;
            auto range = files.equal_range(name);
            for (auto it = range.first; it != range.second; ++it) changed.emplace_back(it->second, finished);
            if (info->NextEntryOffset == 0) break;
            offset += info->NextEntryOffset;
        }
        startRead();
        return true;
    }
};

// One directory-change watch per watched directory.
class DirectoryChangeWatches final : public DirectoryWatches {
public:
    std::vector<std::string> watch(const std::vector<std::string>& paths) override {
        std::map<std::string, std::unique_ptr<WatchedDirectory>> next;
        std::vector<std::string> unwatched;
        for (const std::string& path : paths) {
            const std::filesystem::path p(path);
            // A bare file name lies in the working directory.
            const std::filesystem::path parent = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
            std::error_code ec;
            const std::string key = folded(std::filesystem::absolute(parent, ec).lexically_normal().string());
            auto& dir = next[key];
            if (!dir) {
                auto existing = directories.find(key);
                if (existing != directories.end()) {
                    dir = std::move(existing->second);
                    dir->files.clear();
                } else {
                    dir = std::make_unique<WatchedDirectory>(parent);
                }
            }
            if (!dir->valid()) {
                unwatched.push_back(path);
                continue;
            }
            dir->files.emplace(folded(p.filename().string()), path);
        }
        std::erase_if(next, [](const auto& entry) { return !entry.second->valid(); });
        directories.swap(next);
        return unwatched;
    }

    std::vector<std::pair<std::string, bool>> drain() override {
        std::vector<std::pair<std::string, bool>> changed;
        std::erase_if(directories, [&](auto& entry) { return !entry.second->drainInto(changed); });
        return changed;
    }

private:
    // Folded absolute directory -> its watch.
    std::map<std::string, std::unique_ptr<WatchedDirectory>> directories;
};

}  // namespace

std::unique_ptr<DirectoryWatches> openDirectoryWatches() { return std::make_unique<DirectoryChangeWatches>(); }
