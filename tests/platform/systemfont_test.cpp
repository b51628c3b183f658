#include "platform/systemfont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/datafolder.h"
#include "platform/paths.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

// The machine carries the DejaVu fonts, so fontconfig must name a real file.
TEST(SystemFont, FontconfigNamesAnExistingSansFile) {
    const std::string path = findSansSerifFontFile();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

// Runs in a scratch working directory, the program's data folder, and puts the working
// directory and the fontconfig configuration back afterwards.
class UiFontFile : public ::testing::Test {
protected:
    void SetUp() override { fs::current_path(work.path()); }
    void TearDown() override {
        fs::current_path(before);
        unsetenv("FONTCONFIG_FILE");
    }
    // A fontconfig configuration that names no font directory: a system without fonts.
    void noSystemFonts() {
        work.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
        setenv("FONTCONFIG_FILE", (work.path() / "fonts.conf").c_str(), 1);
    }
    const fs::path before = fs::current_path();
    TempDir work;
};

TEST_F(UiFontFile, TheShippedFontComesFirst) {
    fs::create_directories(work.path() / "data" / "fonts");
    work.write("data/fonts/DejaVuSans.ttf", "font");
    EXPECT_EQ(findUiFontFile(), nativePath(shippedFontFile));
    noSystemFonts();
    EXPECT_EQ(findUiFontFile(), nativePath(shippedFontFile)) << "the shipped font needs no system font";
}

TEST_F(UiFontFile, WithoutTheShippedFontTheSystemsIsTaken) {
    EXPECT_EQ(findUiFontFile(), findSansSerifFontFile());
    EXPECT_FALSE(findUiFontFile().empty());
    // A directory in its place is no font.
    fs::create_directories(work.path() / "data" / "fonts" / "DejaVuSans.ttf");
    EXPECT_EQ(findUiFontFile(), findSansSerifFontFile());
}

TEST_F(UiFontFile, NeitherGivesNothing) {
    noSystemFonts();
    EXPECT_EQ(findSansSerifFontFile(), "") << "the empty configuration still names a font";
    EXPECT_EQ(findUiFontFile(), "");
}

TEST(PickFontIn, PrefersTheUsualFacesThenTheFirstTrueTypeFile) {
    // Names ending in '/' are directories, the others files; `expected` is empty when no
    // font should be picked.
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::string expected;
    };
    const Case cases[] = {
        {"Segoe UI first", {"arial.ttf", "segoeui.ttf", "tahoma.ttf"}, "segoeui.ttf"},
        {"Arial before Tahoma", {"tahoma.ttf", "arial.ttf", "verdana.ttf"}, "arial.ttf"},
        {"any case", {"ARIAL.TTF", "cour.ttf"}, "ARIAL.TTF"},
        {"Verdana last of the usual", {"verdana.ttf", "zzz.ttf", "aaa.ttf"}, "verdana.ttf"},
        {"otherwise the first TrueType file", {"marlett.ttf", "DejaVuSans.ttf", "sserife.fon"}, "DejaVuSans.ttf"},
        {"bitmap fonts and others only", {"sserife.fon", "segoeui.ttc", "readme.txt"}, ""},
        {"a directory is no font", {"segoeui.ttf/", "tahoma.ttf"}, "tahoma.ttf"},
        {"a bare extension is no font", {".ttf"}, ""},
        {"empty folder", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir fonts;
        for (const std::string& entry : c.entries) {
            if (entry.back() == '/') {
                fs::create_directories(fonts.path() / entry);
            } else {
                fonts.write(entry, "font");
            }
        }
        const std::string expected = c.expected.empty() ? "" : (fonts.path() / c.expected).string();
        EXPECT_EQ(pickFontIn(fonts.path()), expected);
    }
}

TEST(PickFontIn, MissingFolderGivesNothing) {
    TempDir root;
    EXPECT_EQ(pickFontIn(root.path() / "absent"), "");
}

}  // namespace
