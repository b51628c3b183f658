// The help drawn by the editor on llvmpipe: F1 and ? put it over the frame (the pixels of its
// box change), and the next key takes it away (the frame comes back as it was) without doing
// anything else.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/overlay/helpoverlay.h"
#include "glcontext.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";

class HelpOverlayDrawTest : public ::testing::Test {
protected:
    // Opens the editor paused at 5 s with the time display hidden (its frame time changes
    // from frame to frame) and draws a frame; false when no window could be had.
    bool open() {
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = 5.0;
        editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, 2.0);
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        editor->onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
        editor->frame();
        return true;
    }
    void TearDown() override { editor.reset(); }

    void press(int key, int mods = 0) { editor->onKey(key, 0, GLFW_PRESS, mods); }

    // The last frame's RGBA8 pixels inside the help's box, row by row from its top.
    std::vector<unsigned char> helpArea() const {
        int w = 0;
        int h = 0;
        glfwGetFramebufferSize(editor->production().window, &w, &h);
        const std::vector<unsigned char> pixels = readPresentedPixels(0, 0, w, h);
        const HelpBox box = HelpBox::inWindow(static_cast<float>(w), static_cast<float>(h));
        std::vector<unsigned char> area;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y) {
            const size_t row = static_cast<size_t>(h - 1 - y) * w;
            const size_t from = (row + static_cast<size_t>(box.x)) * 4;
            area.insert(area.end(), pixels.begin() + from, pixels.begin() + from + static_cast<size_t>(box.w) * 4);
        }
        return area;
    }

    std::unique_ptr<Editor> editor;
};

// The share of pixels that differ between two pictures of the same area.
double differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++count;
    }
    return a.empty() ? 0.0 : static_cast<double>(count) / static_cast<double>(a.size() / 4);
}

struct Closing {
    const char* what;
    int openKey;
    int openMods;
    int closeKey;
    int closeMods;
};

void PrintTo(const Closing& c, std::ostream* out) { *out << c.what; }

class HelpOverlayKeys : public HelpOverlayDrawTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(HelpOverlayKeys, OpensOverTheFrameAndTheNextKeyClosesItDoingNothingElse) {
    ASSERT_TRUE(open()) << "no window";
    const Closing& c = GetParam();
    const std::vector<unsigned char> without = helpArea();
    const double time = editor->time();

    press(c.openKey, c.openMods);
    ASSERT_TRUE(editor->helpVisible());
    editor->frame();
    const std::vector<unsigned char> with = helpArea();
    // The box is a dark panel over the whole area, with text on it.
    EXPECT_GT(differing(without, with), 0.5);

    // A modifier on its own is held for a key to come: the help stays.
    press(GLFW_KEY_LEFT_SHIFT, GLFW_MOD_SHIFT);
    EXPECT_TRUE(editor->helpVisible());
    // A held seek key's repeats do nothing while it is open.
    editor->onKey(GLFW_KEY_RIGHT, 0, GLFW_REPEAT, 0);
    EXPECT_TRUE(editor->helpVisible());
    EXPECT_EQ(editor->time(), time);

    press(c.closeKey, c.closeMods);
    EXPECT_FALSE(editor->helpVisible());
    // The key that closed it did nothing else.
    EXPECT_FALSE(editor->playing());
    EXPECT_FALSE(editor->seeking());
    EXPECT_EQ(editor->time(), time);
    EXPECT_FALSE(glfwWindowShouldClose(editor->production().window));
    EXPECT_FALSE(editor->trackViewVisible());
    EXPECT_FALSE(editor->overlayVisible());
    editor->frame();
    EXPECT_EQ(helpArea(), without);

    // The next key is a key again.
    press(GLFW_KEY_T);
    EXPECT_TRUE(editor->trackViewVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpOverlayKeys,
                         ::testing::Values(Closing{"F1 then Space", GLFW_KEY_F1, 0, GLFW_KEY_SPACE, 0},
                                           Closing{"? then Escape", GLFW_KEY_SLASH, GLFW_MOD_SHIFT, GLFW_KEY_ESCAPE, 0},
                                           Closing{"F1 then Right", GLFW_KEY_F1, 0, GLFW_KEY_RIGHT, 0},
                                           Closing{"F1 then H", GLFW_KEY_F1, 0, GLFW_KEY_H, 0},
                                           Closing{"F1 then T", GLFW_KEY_F1, 0, GLFW_KEY_T, 0}));

}  // namespace
