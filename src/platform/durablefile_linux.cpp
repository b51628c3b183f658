#include "platform/durablefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::string why(int err) { return std::strerror(err); }

// The folder a path's file is in, for the temporary file and the folder's flush.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes all of `bytes` to `fd`, going on after short writes and interruptions.
bool writeAll(int fd, const std::string& bytes, int& err) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool replaceFileDurably(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string folder = folderOf(path);
    // A name of its own in the same folder, so two saves never share a temporary file and
    // the rename stays within one file system.
    std::string name = path + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot save " + path + ": cannot create a temporary file in " + folder + ": " + why(errno);
        return false;
    }
    const std::string temporary(pattern.data());
    const auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temporary.c_str());
        error = "cannot save " + path + ": " + what + ": " + why(err);
        return false;
    };
    // mkstemp makes the file readable by its owner only; the file keeps the permissions it
    // had, or a new one gets those the process's umask gives any new file.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions of " + temporary, errno);
    int err = 0;
    if (!writeAll(fd, bytes, err)) return fail("cannot write " + temporary, err);
    if (::fsync(fd) != 0) return fail("cannot flush " + temporary + " to the disk", errno);
    if (::close(fd) != 0) {
        err = errno;
        ::unlink(temporary.c_str());
        error = "cannot save " + path + ": cannot close " + temporary + ": " + why(err);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temporary.c_str());
        error = "cannot save " + path + ": cannot rename " + temporary + " over it: " + why(err);
        return false;
    }
    // The rename is in the folder's entries: flushing the folder makes it last. The file
    // is saved whatever this gives, and some file systems cannot flush a folder at all, so
    // this is done as well as the system allows.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

FileRead readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        error = "cannot read " + path + ": " + why(errno);
        return FileRead::Failed;
    }
    std::string read;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + path + ": " + why(errno);
            ::close(fd);
            return FileRead::Failed;
        }
        read.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    bytes = std::move(read);
    return FileRead::Read;
}
