// Drawing the sliders through a real NanoVG GL3 context on llvmpipe, read back pixel by pixel.
#include "glcontext.h"  // brings in the GL loader before the NanoVG backend header

#include <nanovg.h>
#define NANOVG_GL3
#include <nanovg_gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "capture.h"
#include "logcapture.h"
#include "platform/systemfont.h"
#include "tempdir.h"
#include "ui/ui.h"
#include "ui/uifont.h"

namespace fs = std::filesystem;

namespace {

constexpr int Size = 256;

struct Rgb {
    float r, g, b;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r * 255 << ", " << c.g * 255 << ", " << c.b * 255 << ")/255";
}

const Rgb ClearColor{0.1f, 0.2f, 0.3f};

// An 8-bit colour at the slider's alpha of 192 blended over `below`.
Rgb over(int r, int g, int b, Rgb below) {
    const float a = 192.0f / 255.0f;
    return {r / 255.0f * a + below.r * (1 - a), g / 255.0f * a + below.g * (1 - a), b / 255.0f * a + below.b * (1 - a)};
}

const Rgb Background = over(54, 55, 56, ClearColor);
const Rgb BlueBar = over(54, 112, 200, Background);
const Rgb OrangeBar = over(200, 112, 54, Background);

::testing::AssertionResult sameColour(Rgb actual, Rgb expected) {
    // One step of the 8-bit target either way for rounding.
    const float tolerance = 1.5f / 255.0f;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

// Renders into an own 8-bit framebuffer with a stencil attachment, as NanoVG wants one.
class UiDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        glCreateRenderbuffers(1, &colour);
        glNamedRenderbufferStorage(colour, GL_RGBA8, Size, Size);
        glCreateRenderbuffers(1, &depthStencil);
        glNamedRenderbufferStorage(depthStencil, GL_DEPTH24_STENCIL8, Size, Size);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        ASSERT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        vg = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES | NVG_DEBUG);
        ASSERT_NE(vg, nullptr);
    }

    void TearDown() override {
        if (vg) nvgDeleteGL3(vg);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depthStencil);
    }

    // Clears to ClearColor, runs `draw` inside one NanoVG frame and reads the result back.
    void render(const std::function<void()>& draw) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, Size, Size);
        glClearColor(ClearColor.r, ClearColor.g, ClearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        nvgBeginFrame(vg, Size, Size, 1.0f);
        draw();
        nvgEndFrame(vg);
        pixels = readPixelsRgba32f(0, 0, Size, Size);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // The pixel at window coordinates (x, y), y counted downwards as the UI does.
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(Size - 1 - y) * Size + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // Pixels that are clearly brighter in every channel than what lies below them.
    bool isText(int x, int y, Rgb below) const {
        const Rgb c = at(x, y);
        return std::min({c.r - below.r, c.g - below.g, c.b - below.b}) > 0.08f;
    }

    // The text pixels drawn inside the slider at inner rect (10, 20, 200, 20): how many,
    // and the columns of the leftmost and rightmost.
    struct TextSpan {
        int count = 0;
        int left = Size;
        int right = -1;
        int width() const { return right + 1 - left; }
    };
    TextSpan textIn(const UiSlider& slider) const {
        const float barEnd = 10 + 200 * slider.value;
        const Rgb bar = slider.dragging ? OrangeBar : BlueBar;
        TextSpan span;
        for (int y = 20; y < 40; ++y) {
            for (int x = 10; x < 210; ++x) {
                // The column the bar ends in is partly covered; leave it out.
                if (x == static_cast<int>(barEnd) && barEnd != std::floor(barEnd)) continue;
                const bool onBar = x < barEnd && y >= 21 && y < 39;
                if (!isText(x, y, onBar ? bar : Background)) continue;
                ++span.count;
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
        }
        return span;
    }

    // The horizontal extent of `text` as the slider lays it out.
    float labelWidth(const std::string& text, const char* face = UiFontName) {
        float bounds[4] = {};
        nvgFontFace(vg, face);
        nvgFontSize(vg, UiFontSize);
        nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        nvgTextBounds(vg, 0, 0, text.c_str(), nullptr, bounds);
        return bounds[2] - bounds[0];
    }

    GLuint colour = 0;
    GLuint depthStencil = 0;
    GLuint framebuffer = 0;
    NVGcontext* vg = nullptr;
    std::vector<float> pixels;
};

// ---------------------------------------------------------------------------------------
// Background and bar

struct PixelCase {
    int x;
    int y;
    Rgb expected;
    const char* what;
};

// A slider at inner rect (10, 20, 200, 20) with value 0.5: the bar covers x [10, 110) and
// y [21, 39).
TEST_F(UiDrawTest, SliderAtOneHalfShowsBackgroundAndBlueBar) {
    UiSlider slider;
    slider.setGeometry(10, 20, 200, 20);
    render([&] { slider.draw(vg); });
    const std::vector<PixelCase> cases = {
        {60, 30, BlueBar, "middle of the bar"},     {10, 30, BlueBar, "first column of the bar"},
        {109, 30, BlueBar, "last column of the bar"}, {110, 30, Background, "just past the bar"},
        {60, 21, BlueBar, "first row of the bar"},  {60, 38, BlueBar, "last row of the bar"},
        {60, 20, Background, "top row above the bar"}, {60, 39, Background, "bottom row below the bar"},
        {209, 30, Background, "last column"},        {9, 30, ClearColor, "left of the slider"},
        {210, 30, ClearColor, "right of the slider"}, {60, 19, ClearColor, "above the slider"},
        {60, 40, ClearColor, "below the slider"},
    };
    for (const PixelCase& c : cases) EXPECT_TRUE(sameColour(at(c.x, c.y), c.expected)) << c.what;
}

TEST_F(UiDrawTest, DraggingTurnsTheBarOrangeUntilRelease) {
    UiSlider slider;
    slider.setGeometry(10, 20, 200, 20);
    slider.onCursorPos(110, 30);
    slider.onMouseButton(UiMouseButtonLeft, UiActionPress, 0);
    slider.onCursorPos(160, 30);
    render([&] { slider.draw(vg); });
    EXPECT_TRUE(sameColour(at(60, 30), OrangeBar));
    EXPECT_TRUE(sameColour(at(155, 30), OrangeBar));
    EXPECT_TRUE(sameColour(at(165, 30), Background));

    slider.onMouseButton(UiMouseButtonLeft, UiActionRelease, 0);
    render([&] { slider.draw(vg); });
    EXPECT_TRUE(sameColour(at(155, 30), BlueBar));
}

// The whole column: each slider's bar is as long as its value says, and a value written
// beyond 1 draws the bar past the slider.
TEST_F(UiDrawTest, ColumnDrawsEveryBarAtItsLength) {
    Ui root;
    for (int i = 0; i < 12; ++i) root.addSlider();
    root.setGeometry(0, 0, 200, 240);
    const std::vector<float> values = {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 1.2f, 0.05f, 0.9f, 0.6f, 0.4f, 0.3f};
    for (std::size_t i = 0; i < values.size(); ++i) root.sliders[i]->value = values[i];
    render([&] {
        root.update();
        root.draw(vg);
    });
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int row = 20 * static_cast<int>(i) + 10;
        const int end = static_cast<int>(std::lround(200 * values[i]));
        if (end > 200) {
            EXPECT_TRUE(sameColour(at(190, row), BlueBar)) << "slider " << i;
            EXPECT_TRUE(sameColour(at(end - 2, row), over(54, 112, 200, ClearColor))) << "slider " << i;
            EXPECT_TRUE(sameColour(at(end + 2, row), ClearColor)) << "slider " << i;
        } else {
            if (end >= 3) {
                EXPECT_TRUE(sameColour(at(end - 2, row), BlueBar)) << "slider " << i;
            }
            if (end <= 197) {
                EXPECT_TRUE(sameColour(at(end + 2, row), Background)) << "slider " << i;
            }
        }
    }
    EXPECT_TRUE(sameColour(at(100, 245), ClearColor));
}

// ---------------------------------------------------------------------------------------
// Labels

struct LabelCase {
    float value;
    bool dragging;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.value << (c.dragging ? " dragging" : ""); }

class UiLabelDraw : public UiDrawTest, public ::testing::WithParamInterface<LabelCase> {};

// With the font loaded the label's glyphs appear inside the slider, starting near its left
// edge and as wide as the text; nothing spills outside the slider.
TEST_P(UiLabelDraw, LabelAppearsInsideItsSlider) {
    {
        StreamCapture err(std::cerr);
        ASSERT_TRUE(loadUiFont(vg));
        const auto messages = logMessages(err);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("Label font: ", 0), 0u) << messages[0];
    }
    UiSlider slider;
    slider.setGeometry(10, 20, 200, 20);
    slider.value = GetParam().value;
    slider.dragging = GetParam().dragging;
    float width = 0;
    render([&] {
        slider.draw(vg);
        width = labelWidth(slider.labelText());
    });
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const bool inSlider = x >= 10 && x < 210 && y >= 20 && y < 40;
            if (inSlider) continue;
            ASSERT_TRUE(sameColour(at(x, y), ClearColor)) << "outside the slider at " << x << "," << y;
        }
    }
    const TextSpan text = textIn(slider);
    EXPECT_GT(text.count, 60);
    EXPECT_GE(text.left, 10);
    EXPECT_LE(text.left, 18);
    EXPECT_NEAR(text.width(), width, 3.0f) << slider.labelText();
}

INSTANTIATE_TEST_SUITE_P(Values, UiLabelDraw,
                         ::testing::Values(LabelCase{0.5f, false}, LabelCase{1.0f / 3.0f, false},
                                           LabelCase{1.0f, true}, LabelCase{0.0f, false}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             return "Value" + std::to_string(static_cast<int>(info.param.value * 100)) +
                                    (info.param.dragging ? "Dragging" : "");
                         });

// Without a font the text call draws nothing and leaves the rest as it is.
TEST_F(UiDrawTest, WithoutAFontOnlyTheLabelIsMissing) {
    {
        StreamCapture err(std::cerr);
        EXPECT_FALSE(loadUiFontFile(vg, "/nonexistent/ui-font.ttf"));
        const auto messages = logMessages(err);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("/nonexistent/ui-font.ttf"), std::string::npos) << messages[0];
    }
    UiSlider slider;
    slider.setGeometry(10, 20, 200, 20);
    render([&] { slider.draw(vg); });
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            Rgb expected = ClearColor;
            if (x >= 10 && x < 210 && y >= 20 && y < 40) {
                expected = x < 110 && y >= 21 && y < 39 ? BlueBar : Background;
            }
            ASSERT_TRUE(sameColour(at(x, y), expected)) << x << "," << y;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Where the text's font comes from

// What the scratch data folder ships as data/fonts/DejaVuSans.ttf.
enum class Shipped {
    Nothing,
    // The file the build copies there.
    TheBuildsFont,
    // A face unlike the system's sans-serif one, so that the picture tells which was drawn.
    AMonospacedStandIn,
};

struct FontSourceCase {
    const char* name;
    Shipped shipped;
    // false: fontconfig is given a configuration that names no font directory.
    bool systemFonts;
};

void PrintTo(const FontSourceCase& c, std::ostream* out) { *out << c.name; }

// Runs in a scratch working directory, the program's data folder, and puts the working
// directory and the fontconfig configuration back afterwards.
class UiFontSource : public UiDrawTest, public ::testing::WithParamInterface<FontSourceCase> {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        fs::current_path(work.path());
    }
    void TearDown() override {
        fs::current_path(before);
        unsetenv("FONTCONFIG_FILE");
        UiDrawTest::TearDown();
    }
    const fs::path before = fs::current_path();
    TempDir work;
};

// The label is drawn (text pixels in the slider, as wide as the label set in the font
// expected) with the shipped font when there is one, whatever the system has, else with
// the system's; with neither, a Warning says what is missing and no text is drawn.
TEST_P(UiFontSource, TheLabelIsDrawnWithTheShippedFontElseTheSystems) {
    const FontSourceCase& c = GetParam();
    const std::string systemFont = findSansSerifFontFile();
    ASSERT_FALSE(systemFont.empty()) << "this machine has no sans-serif font";
    std::string shippedFrom;
    if (c.shipped == Shipped::TheBuildsFont) shippedFrom = (before / "data" / "fonts" / "DejaVuSans.ttf").string();
    if (c.shipped == Shipped::AMonospacedStandIn) shippedFrom = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!shippedFrom.empty()) {
        fs::create_directories(work.path() / "data" / "fonts");
        fs::copy_file(shippedFrom, work.path() / "data" / "fonts" / "DejaVuSans.ttf");
    }
    if (!c.systemFonts) {
        work.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
        setenv("FONTCONFIG_FILE", (work.path() / "fonts.conf").c_str(), 1);
        ASSERT_EQ(findSansSerifFontFile(), "") << "the empty configuration still names a font";
    }
    const std::string expectedFont = !shippedFrom.empty() ? shippedFrom : c.systemFonts ? systemFont : "";

    LogCapture log;
    const bool loaded = loadUiFont(vg);
    UiSlider slider;
    slider.setGeometry(10, 20, 200, 20);
    slider.value = 0.5f;
    slider.caption = "A0 travel";
    render([&] { slider.draw(vg); });
    const TextSpan text = textIn(slider);

    if (expectedFont.empty()) {
        EXPECT_FALSE(loaded);
        const auto warnings = log.messagesAt(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("No font for the program's text"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("data/fonts/DejaVuSans.ttf is missing"), std::string::npos) << warnings[0];
        EXPECT_EQ(text.count, 0) << "text drawn without a font";
        return;
    }
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(log.messagesAt(LogLevel::Warning).empty());
    const std::string named = shippedFrom.empty() ? systemFont : "data/fonts/DejaVuSans.ttf";
    const auto infos = log.messagesAt(LogLevel::Info);
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Label font: " + named), infos.end())
        << "no record names " << named << ": " << ::testing::PrintToString(infos);
    EXPECT_GT(text.count, 60) << "no label drawn";

    // The picture is the one the font expected draws, in a context of its own.
    const std::vector<float> drawn = pixels;
    const auto pictureWith = [&](const std::string& font) {
        nvgDeleteGL3(vg);
        vg = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES | NVG_DEBUG);
        EXPECT_TRUE(loadUiFontFile(vg, font));
        render([&] { slider.draw(vg); });
        return pixels;
    };
    EXPECT_TRUE(pictureWith(expectedFont) == drawn) << "the label is not set in " << expectedFont;
    if (c.shipped == Shipped::AMonospacedStandIn) {
        EXPECT_FALSE(pictureWith(systemFont) == drawn) << "the label is set in the system's font";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, UiFontSource,
                         ::testing::Values(FontSourceCase{"ShippedOnASystemWithoutFonts", Shipped::TheBuildsFont, false},
                                           FontSourceCase{"ShippedBeforeTheSystems", Shipped::AMonospacedStandIn, true},
                                           FontSourceCase{"TheSystemsWhenNoneIsShipped", Shipped::Nothing, true},
                                           FontSourceCase{"Neither", Shipped::Nothing, false}),
                         [](const ::testing::TestParamInfo<FontSourceCase>& info) { return info.param.name; });

// In playback the column is shrunk to the one-pixel rectangle above and left of the window;
// neither bars nor labels may show.
TEST_F(UiDrawTest, ShrunkColumnShowsNothing) {
    ASSERT_TRUE(loadUiFont(vg));
    Ui root;
    for (int i = 0; i < 12; ++i) root.addSlider()->value = static_cast<float>(i) / 11.0f;
    root.setGeometry(-1, -1, 1, 1);
    render([&] { root.draw(vg); });
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) ASSERT_TRUE(sameColour(at(x, y), ClearColor)) << x << "," << y;
    }
}

}  // namespace
