#include "platform/stopsignal.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// The console calls its handlers on a thread of its own.
std::atomic<int> noted{static_cast<int>(StopRequest::None)};
std::atomic<bool> noting{false};
bool installed = false;

BOOL WINAPI onConsoleEvent(DWORD event) {
    const StopRequest request =
        event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? StopRequest::Interrupt : StopRequest::Terminate;
    int none = static_cast<int>(StopRequest::None);
    if (!noting.load() || !noted.compare_exchange_strong(none, static_cast<int>(request))) {
        ExitProcess(static_cast<UINT>(stopExitStatus(request)));
    }
    // The system ends the process once a handler returns from a close, log-off or shut-down
    // event (after a few seconds at most in any case): this thread waits, so that the frame
    // loop has those seconds to end the process itself after keeping what it must.
    if (request == StopRequest::Terminate) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void catchStopSignals() {
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void noteStopSignals() {
    catchStopSignals();
    noting.store(true);
}

StopRequest stopRequested() { return static_cast<StopRequest>(noted.load()); }

void endByStopSignal(StopRequest request) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(stopExitStatus(request)));
}
