#include "app/app.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "logcapture.h"

namespace {

// Records every handler call as text, in arrival order.
class RecordingApp : public App {
public:
    using App::App;
    std::vector<std::string> calls;

    void onKey(int key, int scancode, int action, int mods) override {
        calls.push_back("key " + std::to_string(key) + " " + std::to_string(scancode) + " " +
                        std::to_string(action) + " " + std::to_string(mods));
    }
    void onCursorPos(double x, double y) override {
        calls.push_back("cursor " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    }
    void onMouseButton(int button, int action, int mods) override {
        calls.push_back("button " + std::to_string(button) + " " + std::to_string(action) + " " + std::to_string(mods));
    }
    void onScroll(double dx, double dy) override {
        calls.push_back("scroll " + std::to_string(static_cast<int>(dx)) + " " + std::to_string(static_cast<int>(dy)));
    }
    void onWindowSize(int w, int h) override { calls.push_back("size " + std::to_string(w) + " " + std::to_string(h)); }
    void onFramebufferSize(int w, int h) override {
        calls.push_back("framebuffer " + std::to_string(w) + " " + std::to_string(h));
    }

    bool saw(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// Polls events until `done` holds or five seconds pass.
bool pollUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        glfwPollEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(App, WindowedStartGetsACoreContextAndLogsItsVersion) {
    StreamCapture err(std::cerr);
    StreamCapture out(std::cout);
    RecordingApp app(320, 240, "app test", false);
    ASSERT_TRUE(app.initialized);
    EXPECT_EQ(app.width, 320);
    EXPECT_EQ(app.height, 240);
    EXPECT_NE(app.vg, nullptr);
    EXPECT_EQ(glfwGetWindowUserPointer(app.window), &app);

    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    std::vector<std::string> expected = {"Running over OpenGL " + std::to_string(major) + "." + std::to_string(minor)};
    EXPECT_EQ(logMessages(err), expected);
    EXPECT_NE(err.text().find("\x1b[1;37mINFO   \x1b[0m"), std::string::npos);
    EXPECT_EQ(out.text(), "Starting NanoVG\n");
    EXPECT_FLOAT_EQ(app.pixelRatio(), 1.0f);
}

TEST(App, FullscreenTakesThePrimaryMonitorsMode) {
    RecordingApp app(300, 200, "app test", true);
    ASSERT_TRUE(app.initialized);
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(app.width, mode->width);
    EXPECT_EQ(app.height, mode->height);
    EXPECT_NE(app.width, 300);
    EXPECT_EQ(glfwGetWindowMonitor(app.window), glfwGetPrimaryMonitor());
}

TEST(App, InputEventsReachTheirHandlersWithGlfwCodes) {
    RecordingApp app(320, 240, "app input test", false);
    ASSERT_TRUE(app.initialized);
    int scancodeA = glfwGetKeyScancode(GLFW_KEY_A);
    int scancodeShift = glfwGetKeyScancode(GLFW_KEY_LEFT_SHIFT);
    // In the foreground, under a time limit: its exit status is xdotool's own (0 only when it
    // found the window and sent everything). The window answers the X server's requests
    // without this thread polling, so xdotool can finish before the events are read.
    std::string command =
        "timeout 30 xdotool search --sync --name '^app input test$' windowfocus --sync %1 mousemove --window %1 10 20 "
        "sleep 0.2 key a sleep 0.1 key shift+a sleep 0.1 click 1 sleep 0.1 click 4";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<std::string> wanted = {
        "cursor 10 20",
        "key 65 " + std::to_string(scancodeA) + " 1 0",
        "key 65 " + std::to_string(scancodeA) + " 0 0",
        "key 340 " + std::to_string(scancodeShift) + " 1 0",
        "key 65 " + std::to_string(scancodeA) + " 1 1",
        "button 0 1 0",
        "button 0 0 0",
        "scroll 0 1",
    };
    bool all = pollUntil([&] {
        for (const std::string& w : wanted)
            if (!app.saw(w)) return false;
        return true;
    });
    std::string seen;
    for (const std::string& c : app.calls) seen += c + "\n";
    EXPECT_TRUE(all) << "calls seen:\n" << seen;

    // Press and release arrive as separate calls, in that order.
    auto press = std::find(app.calls.begin(), app.calls.end(), wanted[1]);
    auto release = std::find(app.calls.begin(), app.calls.end(), wanted[2]);
    EXPECT_LT(press, release);
}

TEST(App, ResizesReachTheWindowAndFramebufferHandlers) {
    RecordingApp app(320, 240, "app test", false);
    ASSERT_TRUE(app.initialized);
    glfwSetWindowSize(app.window, 400, 300);
    EXPECT_TRUE(pollUntil([&] { return app.saw("size 400 300") && app.saw("framebuffer 400 300"); }));
    // The creation size stays; the ratio compares the new framebuffer with it.
    EXPECT_EQ(app.width, 320);
    EXPECT_FLOAT_EQ(app.pixelRatio(), 400.0f / 320.0f);
}

// A window that follows its resizes has its size before its handler hears of the resize.
TEST(App, AWindowThatFollowsItsSizeHasTheNewSizeBeforeItsHandler) {
    struct SizeApp : RecordingApp {
        using RecordingApp::RecordingApp;
        void onWindowSize(int w, int h) override {
            RecordingApp::onWindowSize(w, h);
            calls.push_back("known " + std::to_string(width) + " " + std::to_string(height));
        }
    };
    SizeApp app(320, 240, "app test", false);
    ASSERT_TRUE(app.initialized);
    app.followWindowSize = true;
    glfwSetWindowSize(app.window, 400, 300);
    EXPECT_TRUE(pollUntil([&] { return app.saw("size 400 300") && app.saw("framebuffer 400 300"); }));
    EXPECT_TRUE(app.saw("known 400 300"));
    EXPECT_EQ(app.width, 400);
    EXPECT_EQ(app.height, 300);
    EXPECT_FLOAT_EQ(app.pixelRatio(), 1.0f);
}

// A driver installed on the App hears the window's events in its place, until it is taken
// away again.
TEST(App, AnInstalledDriverHearsTheWindowsEventsInsteadOfTheApp) {
    struct Driver : WindowEvents {
        std::vector<std::string> calls;
        void onWindowSize(int w, int h) override { calls.push_back("size " + std::to_string(w) + " " + std::to_string(h)); }
    };
    RecordingApp app(320, 240, "app test", false);
    ASSERT_TRUE(app.initialized);
    Driver driver;
    app.routeEventsTo(&driver);
    glfwSetWindowSize(app.window, 400, 300);
    EXPECT_TRUE(pollUntil([&] { return !driver.calls.empty(); }));
    EXPECT_EQ(driver.calls, std::vector<std::string>{"size 400 300"});
    EXPECT_FALSE(app.saw("size 400 300"));

    app.routeEventsTo(nullptr);
    glfwSetWindowSize(app.window, 360, 280);
    EXPECT_TRUE(pollUntil([&] { return app.saw("size 360 280"); }));
    EXPECT_EQ(driver.calls.size(), 1u);
}

TEST(App, StartsAgainAndAgainInOneProcess) {
    // Each App terminates GLFW, closing its display connection. Were that the process's
    // last connection, an X server with no other client would reset, and a start that
    // follows at once would race the reset and fail to open the display (about one start
    // in twenty on Xvfb). Sixty starts in a row must all succeed.
    for (int start = 0; start < 60; ++start) {
        LogCapture log;
        StreamCapture out(std::cout);
        App app(64, 64, "app restart test", false);
        ASSERT_TRUE(app.initialized) << "start " << start << ": " << (log.records().empty() ? "" : log.records()[0].message);
    }
}

// How a start can fail, and the start of what GLFW says about it.
struct StartFailureCase {
    const char* title;
    const char* variable;  // set to `value`, or unset when `value` is null
    const char* value;
    const char* reason;
};

class AppStartDeathTest : public ::testing::TestWithParam<StartFailureCase> {};

// A failed start leaves `initialized` false, logs exactly one record, an Error carrying
// GLFW's reason, leaves GLFW terminated, and its destruction neither crashes nor calls
// into NanoVG. Runs in a child process, which reports through its exit code.
void failedStart(const char* reason) {
    {
        LogCapture log;
        RecordingApp app(320, 240, "app test", false);
        if (app.initialized) std::exit(10);
        if (log.records().size() != 1) std::exit(11);
        const CapturedRecord& record = log.records().front();
        if (record.level != static_cast<int32_t>(LogLevel::Error)) std::exit(12);
        if (record.message.rfind("GLFW error 0x", 0) != 0) std::exit(13);
        if (record.message.find(reason) == std::string::npos) std::exit(14);
    }
    LogCapture log;
    glfwGetTime();
    if (glfwGetError(nullptr) != GLFW_NOT_INITIALIZED) std::exit(15);
    std::exit(0);
}

TEST_P(AppStartDeathTest, LogsGlfwsReasonOnceAndFailsCleanly) {
    const StartFailureCase& c = GetParam();
    EXPECT_EXIT(
        {
            if (c.value) {
                setenv(c.variable, c.value, 1);
            } else {
                unsetenv(c.variable);
            }
            failedStart(c.reason);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppStartDeathTest,
    ::testing::Values(StartFailureCase{"NoDisplayVariable", "DISPLAY", nullptr, "DISPLAY environment variable is missing"},
                      StartFailureCase{"DisplayThatDoesNotExist", "DISPLAY", ":4711", "Failed to open display :4711"},
                      StartFailureCase{"NoOpenGl45", "MESA_GL_VERSION_OVERRIDE", "3.3", "Failed to create context"}),
    [](const ::testing::TestParamInfo<StartFailureCase>& info) { return std::string(info.param.title); });

}  // namespace
