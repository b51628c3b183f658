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

// The statuses a child ends with when it saw the note it expected, and when it did not.
constexpr int seenNote = 3;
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

TEST(StopSignal, OnceNotedTheFrameLoopSeesIt) {
    for (const Case& c : cases) {
        // The signal is only noted; the process goes on and sees which it was.
        EXPECT_EQ(inChild([&] {
                      std::signal(c.signal, SIG_IGN);
                      noteStopSignals();
                      if (stopRequested() != StopRequest::None) ::_exit(wrongNote);
                      ::raise(c.signal);
                      ::_exit(stopRequested() == c.request ? seenNote : wrongNote);
                  }),
                  "exit " + std::to_string(seenNote))
            << c.name;
    }
}

TEST(StopSignal, ASecondSignalWhileOneIsNotedEndsTheProcess) {
    for (const Case& c : cases) {
        EXPECT_EQ(inChild([&] {
                      noteStopSignals();
                      ::raise(SIGINT);
                      if (stopRequested() != StopRequest::Interrupt) ::_exit(wrongNote);
                      ::raise(c.signal);
                      ::_exit(wrongNote + 1);
                  }),
                  "signal " + std::to_string(c.signal))
            << c.name;
    }
}

TEST(StopSignal, EndingByTheRequestEndsAsTheSignalWould) {
    // The handlers are in place and noting: ending by a request still ends the process by
    // the signal, not by noting it once more.
    for (const Case& c : cases) {
        EXPECT_EQ(inChild([&] {
                      noteStopSignals();
                      endByStopSignal(c.request);
                  }),
                  "signal " + std::to_string(c.signal))
            << c.name;
    }
}
