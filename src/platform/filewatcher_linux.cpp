#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>

#include "platform/directorywatches.h"
#include "platform/report.h"

namespace {

// What counts as a change of a file in a watched directory: written (in place, or closed
// after writing), attributes aside; moved in or out; created; deleted.
constexpr uint32_t changeMask =
    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

// One inotify instance; each watched directory is one of its watches.
class InotifyWatches final : public DirectoryWatches {
public:
    InotifyWatches() : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd < 0) {
            reportPlatformProblem(PlatformLevel::Warning, "File changes cannot be watched: inotify is not available");
        }
    }
    ~InotifyWatches() override {
        if (fd >= 0) close(fd);
    }
    InotifyWatches(const InotifyWatches&) = delete;
    InotifyWatches& operator=(const InotifyWatches&) = delete;

    std::vector<std::string> watch(const std::vector<std::string>& paths) override {
        std::vector<std::string> unwatched;
        if (fd < 0) return unwatched;
        std::map<int, std::multimap<std::string, std::string>> next;
        for (const std::string& path : paths) {
            std::filesystem::path p(path);
            // A bare file name lies in the working directory.
            const std::filesystem::path parent = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
            const std::string dir = parent.string();
            // Watching an already watched directory again gives its descriptor back.
            int wd = inotify_add_watch(fd, dir.c_str(), changeMask | IN_ONLYDIR);
            if (wd < 0) {
                unwatched.push_back(path);
                continue;
            }
            next[wd].emplace(p.filename().string(), path);
        }
        for (const auto& [wd, files] : directories) {
            if (next.count(wd) == 0) inotify_rm_watch(fd, wd);
        }
        directories.swap(next);
        return unwatched;
    }

    std::vector<std::pair<std::string, bool>> drain() override {
        std::vector<std::pair<std::string, bool>> changed;
        if (fd < 0) return changed;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            ssize_t size = read(fd, buffer, sizeof buffer);
            if (size <= 0) break;
            for (ssize_t offset = 0; offset < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Notifications were lost: any watched file may have changed.
                    for (const auto& [wd, files] : directories)
                        for (const auto& [name, path] : files) changed.emplace_back(path, false);
                    continue;
                }
                auto dir = directories.find(event->wd);
                if (dir == directories.end()) continue;
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    // The directory itself went: every file in it is gone with it.
                    for (const auto& [name, path] : dir->second) changed.emplace_back(path, false);
                    if (event->mask & IN_IGNORED) directories.erase(dir);
                    continue;
                }
                if (event->len == 0) continue;
                const bool finished = (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
                auto range = dir->second.equal_range(std::string(event->name));
                for (auto it = range.first; it != range.second; ++it) changed.emplace_back(it->second, finished);
            }
        }
        return changed;
    }

private:
    int fd = -1;
    // Watch descriptor -> the watched files of that directory: file name -> paths as named.
    std::map<int, std::multimap<std::string, std::string>> directories;
};

}  // namespace

std::unique_ptr<DirectoryWatches> openDirectoryWatches() { return std::make_unique<InotifyWatches>(); }
