// Stop signals in child processes, so that the test process keeps its own handlers: before
// noteStopSignals a signal ends the process at once as the signal itself would; after it,
// the first is only noted for the frame loop, a second one ends the process; endByStopSignal
// ends it as the signal does. Also when the child inherited SIGINT ignored, as a program
// started in the background of a script does. The exit statuses are the shells' 130 and 143.

#include "platform/stopsignal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

namespace {

// How a child ended: "signal N", "exit N".
std::string endOf(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    return "?";
}

// Runs `body` in a child process and says how it ended.
std::string inChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return endOf(status);
}

// The status a child ends with when what it saw is not what was expected.
constexpr int wrongNote = 7;

struct Case {
    const char* name;
    int signal;
    StopRequest request;
};
const Case cases[] = {{"SIGINT", SIGINT, StopRequest::Interrupt}, {"SIGTERM", SIGTERM, StopRequest::Terminate}};

}  // namespace

TEST(StopSignal, TheShellsExitStatuses) {
    EXPECT_EQ(stopExitStatus(StopRequest::Interrupt), 130);
    EXPECT_EQ(stopExitStatus(StopRequest::Terminate), 143);
    EXPECT_EQ(stopExitStatus(StopRequest::None), 0);
}

TEST(StopSignal, WhileStartingASignalEndsTheProcessAtOnce) {
    for (const Case& c : cases) {
        // Inherited as ignored, as a background job of a script inherits SIGINT: still caught.
        EXPECT_EQ(inChild([&] {
                      std::signal(c.signal, SIG_IGN);
                      catchStopSignals();
                      ::raise(c.signal);
                      ::_exit(wrongNote);
                  }),
                  "signal " + std::to_string(c.signal))
            << c.name;
    }
}

TEST(StopSignal, OnceNotedTheFrameLoopSeesItAndASecondEndsTheProcess) {
    for (const Case& c : cases) {
        // The first signal is only noted; the process goes on and sees which it was.
        EXPECT_EQ(inChild([&] {
                      std::signal(c.signal, SIG_IGN);
                      catchStopSignals();
                      noteStopSignals();
                      if (stopRequested() != StopRequest::None) ::_exit(wrongNote);
                      ::raise(c.signal);
                      if (stopRequested() != c.request) ::_exit(wrongNote);
                      // The second ends it.
                      ::raise(c.signal);
                      ::_exit(wrongNote + 1);
                  }),
                  "signal " + std::to_string(c.signal))
            << c.name;
    }
}

TEST(StopSignal, EndingByTheRequestEndsAsTheSignalWould) {
    for (const Case& c : cases) {
        EXPECT_EQ(inChild([&] {
                      noteStopSignals();
                      ::raise(c.signal);
                      if (stopRequested() != c.request) ::_exit(wrongNote);
                      endByStopSignal(stopRequested());
                  }),
                  "signal " + std::to_string(c.signal))
            << c.name;
    }
}
