// The file watcher on the real file system: the ways editors save a file, deletion, creation
// of a file that was missing, and files that are not (or no longer) watched.

#include "platform/filewatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

struct SaveCase {
    std::string title;
    std::function<void(const fs::path& dir)> save;
    std::vector<std::string> reported;  // file names below the fixture directory
    // Reported by the first poll: every file was left complete. Otherwise after a quiet
    // period.
    bool atOnce;
};

// Notifications are queued by the kernel while the file operation runs, so they are all
// there for the poll that follows; the times handed to poll() are the test's own clock.
TEST(FileWatcher, EachWayOfSavingIsReportedOnce) {
    const SaveCase cases[] = {
        {"write in place", [](const fs::path& d) { writeFile(d / "a.glsl", "new"); }, {"a.glsl"}, true},
        {"write a temporary file and rename it over the original",
         [](const fs::path& d) {
             writeFile(d / "a.glsl.tmp~", "new");
             fs::rename(d / "a.glsl.tmp~", d / "a.glsl");
         },
         {"a.glsl"},
         true},
        {"move the original aside, write anew, delete the backup",
         [](const fs::path& d) {
             fs::rename(d / "a.glsl", d / "a.glsl~");
             writeFile(d / "a.glsl", "new");
             fs::remove(d / "a.glsl~");
         },
         {"a.glsl"},
         true},
        {"delete", [](const fs::path& d) { fs::remove(d / "a.glsl"); }, {"a.glsl"}, false},
        {"move away", [](const fs::path& d) { fs::rename(d / "a.glsl", d / "moved.glsl"); }, {"a.glsl"}, false},
        {"create the missing file",
         [](const fs::path& d) { writeFile(d / "absent.glsl", "x"); },
         {"absent.glsl"},
         true},
        {"a file in a subdirectory",
         [](const fs::path& d) { writeFile(d / "sub" / "c.glsl", "x"); },
         {"sub/c.glsl"},
         true},
        {"two files saved together",
         [](const fs::path& d) {
             writeFile(d / "sub" / "c.glsl", "x");
             writeFile(d / "a.glsl", "x");
         },
         {"sub/c.glsl", "a.glsl"},
         true},
        {"an unwatched file beside the watched ones",
         [](const fs::path& d) { writeFile(d / "other.glsl", "x"); },
         {},
         false},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir tmp;
        tmp.write("a.glsl", "old");
        tmp.write("other.glsl", "old");
        tmp.write("sub/c.glsl", "old");
        const fs::path& d = tmp.path();
        FileWatcher watcher;
        watcher.watch({(d / "a.glsl").string(), (d / "absent.glsl").string(), (d / "sub/c.glsl").string()});
        EXPECT_TRUE(watcher.poll(0.0).empty());

        c.save(d);
        std::vector<std::string> expected;
        for (const std::string& name : c.reported) expected.push_back((d / name).string());
        if (c.atOnce) {
            EXPECT_EQ(watcher.poll(1.0), expected);
        } else {
            // The burst is collected but not reported before it has been quiet for a while.
            EXPECT_TRUE(watcher.poll(1.0).empty());
            EXPECT_EQ(watcher.pending(), !c.reported.empty());
            EXPECT_TRUE(watcher.poll(1.05).empty());
            EXPECT_EQ(watcher.poll(1.2), expected);
        }
        EXPECT_FALSE(watcher.pending());
        EXPECT_TRUE(watcher.poll(2.0).empty());
        EXPECT_TRUE(watcher.poll(3.0).empty());
    }
}

TEST(FileWatcher, WatchReplacesTheWatchedSet) {
    TempDir tmp;
    tmp.write("a.glsl", "a");
    tmp.write("sub/b.glsl", "b");
    const fs::path& d = tmp.path();
    FileWatcher watcher;
    watcher.watch({(d / "a.glsl").string()});
    fs::remove(d / "a.glsl");
    EXPECT_TRUE(watcher.poll(0.0).empty());
    EXPECT_TRUE(watcher.pending());

    // A change already seen but not reported goes when its file is no longer watched.
    watcher.watch({(d / "sub/b.glsl").string()});
    EXPECT_FALSE(watcher.pending());
    EXPECT_TRUE(watcher.poll(1.0).empty());
    writeFile(d / "a.glsl", "again");
    writeFile(d / "sub/b.glsl", "changed");
    EXPECT_EQ(watcher.poll(2.0), std::vector<std::string>{(d / "sub/b.glsl").string()});
}

TEST(FileWatcher, AMissingDirectoryIsNotWatchedAndNothingBreaks) {
    TempDir tmp;
    tmp.write("a.glsl", "a");
    const fs::path& d = tmp.path();
    FileWatcher watcher;
    {
        StreamCapture err(std::cerr);
        watcher.watch({(d / "nowhere/x.glsl").string(), (d / "a.glsl").string()});
        const std::vector<std::string> messages = logMessages(err);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("nowhere"), std::string::npos) << messages[0];
    }
    writeFile(d / "a.glsl", "b");
    EXPECT_EQ(watcher.poll(0.0), std::vector<std::string>{(d / "a.glsl").string()});
}

TEST(FileWatcher, TheWatchedDirectoryGoingAwayReportsItsFiles) {
    TempDir tmp;
    tmp.write("sub/a.glsl", "a");
    const fs::path& d = tmp.path();
    FileWatcher watcher;
    watcher.watch({(d / "sub/a.glsl").string()});
    fs::remove_all(d / "sub");
    watcher.poll(0.0);
    EXPECT_EQ(watcher.poll(1.0), std::vector<std::string>{(d / "sub/a.glsl").string()});
}

}  // namespace
