/*
 * Pins the path helpers that work on backslash-separated paths, on which directoryOf and joinPath
 * see a forward slash as an ordinary character until toBackslashes or nativePath converts it.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

namespace {

// "data\shaders\sub/x.glsl" is cut before "sub/x.glsl", since only a backslash divides. A bare
// name and a file directly under a leading backslash both give an empty string, so the result
// cannot tell them apart.
TEST(DirectoryOf, CutsAtTheLastBackslash) {
    const std::pair<std::string, std::string> cases[] = {
        {"data\\shaders\\a.frag.glsl", "data\\shaders"},
        {"data\\shaders\\sub/x.glsl", "data\\shaders"},
        {"data\\shaders\\sub\\x.glsl", "data\\shaders\\sub"},
        {"a.glsl", ""},
        {"sub/x.glsl", ""},
        {"\\a.glsl", ""},
        {"dir\\", "dir"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(directoryOf(path), expected) << path;
}

// An empty folder still gets the separator: joining "" and "common.glsl" gives "\common.glsl", not
// the bare name.
TEST(JoinPath, JoinsWithOneBackslash) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"data\\shaders", "map.vert.glsl", "data\\shaders\\map.vert.glsl"},
        {"data\\shaders\\", "map.vert.glsl", "data\\shaders\\map.vert.glsl"},
        {"data\\shaders\\\\", "x", "data\\shaders\\\\x"},  // only one trailing backslash goes
        {"", "common.glsl", "\\common.glsl"},
        {"data", "", "data\\"},
        {"data/", "x", "data/\\x"},
    };
    for (const auto& [dir, name, expected] : cases) EXPECT_EQ(joinPath(dir, name), expected) << dir << " + " << name;
}

TEST(ToBackslashes, TurnsEveryForwardSlash) {
    EXPECT_EQ(toBackslashes("data\\shaders\\sub/x.vert.glsl"), "data\\shaders\\sub\\x.vert.glsl");
    // Slashes convert one for one; doubled ones are not collapsed.
    EXPECT_EQ(toBackslashes("/tmp/a//b/"), "\\tmp\\a\\\\b\\");
    EXPECT_EQ(toBackslashes("plain"), "plain");
}

TEST(NativePath, OpensWithTheSystemSeparator) {
#ifdef _WIN32
    EXPECT_EQ(nativePath("data\\shaders\\map.vert.glsl"), "data\\shaders\\map.vert.glsl");
#else
    EXPECT_EQ(nativePath("data\\shaders\\map.vert.glsl"), "data/shaders/map.vert.glsl");
    // Mixed separators end up uniform.
    EXPECT_EQ(nativePath("data\\sub/x.glsl"), "data/sub/x.glsl");
    EXPECT_EQ(nativePath(""), "");
#endif
}

}  // namespace
