#include <gtest/gtest.h>

#include <filesystem>

#include "ui/uifont.h"

namespace {

// The machine carries the DejaVu fonts, so fontconfig must name a real file.
TEST(UiFont, FontconfigNamesAnExistingSansFile) {
    const std::string path = findUiFontFile();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace
