#include "platform/process.h"

#include <X11/Xlib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void holdDisplayConnection() {
    // Deliberately never closed: the process's exit closes it.
    static Display* held = nullptr;
    if (held == nullptr) held = XOpenDisplay(nullptr);
}

void keepFrameMemory() {
    // Setting either threshold also stops glibc from moving them by itself.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

void lowerThreadPriority() {
    // Linux keeps a nice value per thread, addressed by the thread's id.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
}
