// Durable saves on the real file system: the file is replaced by a rename (a new inode, so
// a hard link to the old file keeps the old bytes), keeps its permissions, and every way a
// save can fail leaves the old file whole and no temporary file behind. Faults are injected
// in a child process: a file size limit (a disk that fills during the write) and a folder
// the writer may not write into.

#include "platform/durablefile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// What a save in a child process came to.
enum Outcome { Refused = 0, Saved = 1, RefusedForAnotherReason = 2, ChildFailed = -1 };

// Runs a save of `bytes` to `file` in a child process after `prepare` (limits, privileges):
// Refused when it failed with `reason` in its error.
int saveInChild(const std::function<void()>& prepare, const std::string& file, const std::string& bytes,
                const std::string& reason) {
    const pid_t child = ::fork();
    if (child == 0) {
        prepare();
        std::string error;
        if (replaceFileDurably(file, bytes, error)) ::_exit(Saved);
        ::_exit(error.find(reason) != std::string::npos && error.find(file) != std::string::npos
                    ? Refused
                    : RefusedForAnotherReason);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : ChildFailed;
}

TEST(DurableFile, ReplacesByRenameAndKeepsThePermissions) {
    TempDir dir;
    const fs::path file = dir.path() / "score.txt";
    dir.write("score.txt", "old bytes\n");
    ::chmod(file.c_str(), 0640);
    // A hard link still names the old file after a rename; an in-place rewrite would change
    // what it reads.
    fs::create_hard_link(file, dir.path() / "link.txt");
    const ino_t before = inodeOf(file);

    std::string error;
    ASSERT_TRUE(replaceFileDurably(file.string(), "new\r\nbytes", error)) << error;
    EXPECT_EQ(readAll(file), "new\r\nbytes");
    EXPECT_NE(inodeOf(file), before);
    EXPECT_EQ(readAll(dir.path() / "link.txt"), "old bytes\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.txt", "score.txt"}));
}

TEST(DurableFile, CreatesAMissingFile) {
    TempDir dir;
    const fs::path file = dir.path() / "new.txt";
    std::string error;
    ASSERT_TRUE(replaceFileDurably(file.string(), std::string("a\0b", 3), error)) << error;
    EXPECT_EQ(readAll(file), std::string("a\0b", 3));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"new.txt"});
}

TEST(DurableFile, AFolderThatIsNotThereIsAnErrorNamingThePath) {
    TempDir dir;
    const std::string file = (dir.path() / "gone" / "score.txt").string();
    std::string error;
    EXPECT_FALSE(replaceFileDurably(file, "x", error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(DurableFile, ADiskThatFillsDuringTheWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const fs::path file = dir.path() / "score.txt";
    dir.write("score.txt", "the author's bytes\n");
    const std::string big(64 * 1024, 'k');
    const int saved = saveInChild(
        [] {
            // The write past the limit fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        file.string(), big, "File too large");
    EXPECT_EQ(saved, Refused);
    EXPECT_EQ(readAll(file), "the author's bytes\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"score.txt"});
}

TEST(DurableFile, AFolderThatCannotBeWrittenLeavesTheOldFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "data");
    const fs::path file = dir.path() / "data" / "score.txt";
    dir.write("data/score.txt", "kept\n");
    ::chmod((dir.path() / "data").c_str(), 0555);
    const int saved = saveInChild(
        [] {
            // Root writes anywhere: the child gives up root for an ordinary user first.
            if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        },
        file.string(), "overwritten\n", "Permission denied");
    ::chmod((dir.path() / "data").c_str(), 0755);
    EXPECT_EQ(saved, Refused);
    EXPECT_EQ(readAll(file), "kept\n");
    EXPECT_EQ(namesIn(dir.path() / "data"), std::vector<std::string>{"score.txt"});
}

TEST(DurableFile, ReadsWholeFilesAndTellsMissingFromUnreadable) {
    TempDir dir;
    dir.write("a.txt", std::string("\xEF\xBB\xBFline\r\n\0end", 13));
    std::string bytes;
    std::string error;
    EXPECT_EQ(readWholeFile((dir.path() / "a.txt").string(), bytes, error), FileRead::Read);
    EXPECT_EQ(bytes, std::string("\xEF\xBB\xBFline\r\n\0end", 13));
    EXPECT_EQ(readWholeFile((dir.path() / "none.txt").string(), bytes, error), FileRead::Missing);
    EXPECT_EQ(readWholeFile(dir.path().string(), bytes, error), FileRead::Failed);
    EXPECT_NE(error.find(dir.path().string()), std::string::npos) << error;
}

}  // namespace
