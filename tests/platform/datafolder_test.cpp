/*
 * Checks how the program picks the working directory from which it finds data/shaders, using real
 * directories in a temporary tree. Each call of enterDataFolder is judged by its result, by where
 * the process stands afterwards and, on failure, by the places its message names. The working
 * directory belongs to the whole process, so the fixture saves it before a test and restores it
 * afterwards. A last test checks the executable's directory itself against the one the build
 * gives.
 */
#include "platform/datafolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

// Each case starts in a fresh tree with a working directory "cwd" and an executable
// directory "exe", and puts the working directory back afterwards.
class EnterDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before the switch below, or TearDown would return into the temporary tree.
        saved = fs::current_path();
        fs::create_directories(cwd());
        fs::create_directories(exe());
        fs::current_path(cwd());
    }
    // Runs before the fixture's members are destroyed, so the process has left the tree by the
    // time `tree` goes.
    void TearDown() override { fs::current_path(saved); }

    // Resolved because paths compare by their text: with a symbolic link in the temporary path,
    // the same directory could differ from what current_path() returns.
    fs::path cwd() const { return fs::canonical(tree.path()) / "cwd"; }
    fs::path exe() const { return fs::canonical(tree.path()) / "exe"; }
    static void giveShaders(const fs::path& dir) { fs::create_directories(dir / "data" / "shaders"); }

    TempDir tree;
    fs::path saved;
};

TEST_F(EnterDataFolder, StaysWhereTheWorkingDirectoryHoldsTheShaders) {
    // With shaders in both places, only the order of preference decides, and the working directory
    // wins.
    giveShaders(cwd());
    giveShaders(exe());
    std::string error;
    EXPECT_TRUE(enterDataFolder(exe().string(), error));
    EXPECT_EQ(fs::current_path(), cwd());
    EXPECT_EQ(error, "");
}

TEST_F(EnterDataFolder, MovesBesideTheExecutableWhenOnlyItHoldsTheShaders) {
    giveShaders(exe());
    fs::create_directories(cwd() / "data" / "sound");  // a data folder without shaders does not count
    std::string error;
    EXPECT_TRUE(enterDataFolder(exe().string(), error));
    EXPECT_EQ(fs::current_path(), exe());
}

TEST_F(EnterDataFolder, RelativeExecutableDirectoryIsTakenFromTheWorkingDirectory) {
    giveShaders(exe());
    std::string error;
    EXPECT_TRUE(enterDataFolder("../exe", error));
    EXPECT_EQ(fs::current_path(), exe());
}

TEST_F(EnterDataFolder, FailsNamingBothPlacesWhenNeitherHoldsTheShaders) {
    // What each case puts into both places: names ending in '/' are directories, the
    // others empty files.
    struct Case {
        const char* name;
        std::vector<std::string> entries;
    };
    // A plain file named data/shaders must not count, so a mere check that the path exists would
    // fail the second case.
    const Case cases[] = {
        {"nothing at all", {}},
        {"shaders is a file", {"data/shaders"}},
        {"only other data", {"data/sound/", "data/sound/track.wav"}},
        {"shaders one level too deep", {"x/data/shaders/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that entries of one case cannot satisfy the next.
        TempDir fresh;
        const fs::path here = fs::canonical(fresh.path());
        for (const char* place : {"cwd", "exe"}) {
            fs::create_directories(here / place);
            for (const std::string& entry : c.entries) {
                const std::string relative = std::string(place) + "/" + entry;
                if (entry.back() == '/') {
                    fs::create_directories(here / relative);
                } else {
                    fresh.write(relative, "");
                }
            }
        }
        // The case runs in its own tree, so what follows is compared with `here` and not with the
        // fixture's cwd().
        fs::current_path(here / "cwd");

        std::string error;
        EXPECT_FALSE(enterDataFolder((here / "exe").string(), error));
        EXPECT_EQ(fs::current_path(), here / "cwd");
        EXPECT_NE(error.find((here / "cwd" / "data" / "shaders").string()), std::string::npos) << error;
        EXPECT_NE(error.find((here / "exe" / "data" / "shaders").string()), std::string::npos) << error;
        // Leaves the case's tree before `fresh` is destroyed at the end of the iteration.
        fs::current_path(saved);
    }
}

TEST_F(EnterDataFolder, UnknownExecutableDirectoryIsNamedAsSuch) {
    std::string error;
    EXPECT_FALSE(enterDataFolder("", error));
    EXPECT_EQ(fs::current_path(), cwd());
    EXPECT_NE(error.find((cwd() / "data" / "shaders").string()), std::string::npos) << error;
    EXPECT_NE(error.find("executable's directory unknown"), std::string::npos) << error;
}

TEST(ExecutableDirectory, IsTheDirectoryOfTheRunningTestBinary) {
    EXPECT_EQ(fs::path(executableDirectory()), fs::canonical(TEST_BINARY_DIR));
}

}  // namespace
