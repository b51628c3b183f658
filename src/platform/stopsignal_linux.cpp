#include "platform/stopsignal.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// The signal noted (0: none) and whether requests are noted rather than acted on at once.
// The handler runs on whichever thread the signal reaches, so these are atomics (lock-free
// ones, which a signal handler may use) rather than plain sig_atomic_t flags.
std::atomic<int> noted{0};
std::atomic<bool> noting{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
bool installed = false;

extern "C" void onStopSignal(int signal) {
    int none = 0;
    if (noting.load() && noted.compare_exchange_strong(none, signal)) return;
    // Ends the process as the signal would have: both signals are blocked while this
    // handler runs, so the one raised here is delivered, with its default action, as soon
    // as it returns. sigaction and raise are async-signal-safe.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

int signalOf(StopRequest request) { return request == StopRequest::Interrupt ? SIGINT : SIGTERM; }

}  // namespace

void catchStopSignals() {
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // A system call the signal arrives in is taken up again rather than failing with EINTR
    // somewhere in a library that does not expect it.
    action.sa_flags = SA_RESTART;
    // One request at a time: the handler never runs inside itself.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void noteStopSignals() {
    catchStopSignals();
    noting.store(true);
}

StopRequest stopRequested() {
    switch (noted.load()) {
        case SIGINT:
            return StopRequest::Interrupt;
        case SIGTERM:
            return StopRequest::Terminate;
        default:
            return StopRequest::None;
    }
}

void endByStopSignal(StopRequest request) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const int signal = signalOf(request);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    raise(signal);
    // Not reached while the signal's default action ends the process.
    std::_Exit(stopExitStatus(request));
}
