#include "platform/systemfont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

// The machine carries the DejaVu fonts, so fontconfig must name a real file.
TEST(SystemFont, FontconfigNamesAnExistingSansFile) {
    const std::string path = findSansSerifFontFile();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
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
