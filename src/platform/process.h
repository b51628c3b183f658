#pragma once
// Process-wide set-up done once at start: how broken pipes end a write, the display
// server's connection, and how the C library keeps freed memory; and the priority of a
// thread that works beside the frame loop.

// Makes a write to a pipe or socket whose reader has gone fail with an error instead of
// ending the process (POSIX raises SIGPIPE for it; this ignores that signal for the whole
// process). Windows has no such signal. Idempotent.
void ignoreBrokenPipes();

// Opens one connection to the display server named by the environment and keeps it, unused,
// for the rest of the process; later calls do nothing once it is held. An X server resets
// when its last client disconnects, and drops the connections that arrive while it resets:
// a process that ends its window system session and starts a new one at once (terminating
// and initialising GLFW again, as the offline stepper's users do) would then fail to open
// the display. With this connection held, closing the window system session never
// disconnects the process's last client. Does nothing where there is no display server
// connection to hold (Windows, or no display).
void holdDisplayConnection();

// Makes the loss of the display server's connection (the X server ended or was cut off)
// end the process promptly and plainly: one Error report through the platform's reporter
// ("The display server went away ..."), then an exit with status 1 that runs no teardown,
// since every window and GL object of the process lived on that display and any call that
// touches them would fail again or block. Without it the window library's default printed a
// terse line and ran the process's exit handlers against a dead connection. Applies to every
// display connection of the process, whichever thread notices the loss. Does nothing where
// there is no display server (Windows). Idempotent.
void exitOnDisplayLoss();

// Keeps memory that a frame allocates and frees inside the process for the next frame.
// The software renderer allocates and frees megabytes of vertex and bin memory on every
// frame. With the C library's default thresholds the freed top of the heap goes back to the
// system after each frame, and the next frame faults it back in page by page (about 300
// faults per frame at 1280x720, mostly in the point and UI passes). This serves blocks of
// up to 8 MiB from the heap and returns its free top to the system only beyond 32 MiB, so
// a process keeps at most that much freed memory. Applies to the whole process from the
// call on; idempotent. Only glibc has these settings; elsewhere it does nothing.
void keepFrameMemory();

// Lowers the calling thread's scheduling priority below that of the process's other
// threads, for long work done beside the frame loop (building shader programs) that must
// take what the frame loop leaves rather than share the cores with it evenly. The change
// is for good: an unprivileged thread cannot raise its priority again. Best effort: a
// system that refuses leaves the priority as it was, silently.
void lowerThreadPriority();
