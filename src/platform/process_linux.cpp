#include "platform/process.h"

#include <X11/Xlib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/report.h"

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void holdDisplayConnection() {
    // Deliberately never closed: the process's exit closes it.
    static Display* held = nullptr;
    if (held == nullptr) held = XOpenDisplay(nullptr);
}

void exitOnDisplayLoss() {
    XSetIOErrorHandler([](Display* display) -> int {
        reportPlatformProblem(PlatformLevel::Error, std::string("The display server went away (") +
                                                        DisplayString(display) +
                                                        "): the connection to it is lost; the program ends");
        std::fflush(nullptr);
        // Exit handlers and destructors would go on to the window and its GL objects, all
        // on the display that is gone.
        std::_Exit(1);
    });
}

void keepFrameMemory() {
    // Setting either threshold also stops glibc from moving them by itself.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

void lowerThreadPriority() {
    // Linux keeps a nice value per thread, addressed by the thread's id. At 4 a contended
    // core gives the thread about 30 % of its time: measured with a shader rebuild beside the
    // editor's frames on a busy two-core machine, that shortened the longest frame (1.6 to
    // 1.4 times the frame before) and kept the new picture within about half a second of
    // the save; at 10 the picture often came after a whole second.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 4);
}
