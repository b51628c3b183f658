#pragma once
// Stopping on request from outside: Ctrl+C in the terminal (SIGINT), `kill` (SIGTERM), and
// on Windows the console's Ctrl+C, Ctrl+Break and close.
//
// Two phases. From catchStopSignals on, a stop request ends the process at once, as the
// signal's default action would: while the program starts (shader builds can take many
// seconds) there is nothing worth saving yet, and nothing reads a note of it. Once the frame
// loop runs (noteStopSignals), a request is only noted; the loop asks stopRequested each
// frame and ends the process itself (endByStopSignal) after what it wants done first (the
// editor keeps its unsaved edits). A second request while one is noted and not yet acted on
// ends the process at once, so a loop stuck in a long frame can still be stopped.
//
// The handlers are installed whatever the process inherited: a program started in the
// background of a script inherits SIGINT ignored, yet `kill -INT` at it is meant to stop it.
// SDL would install handlers of its own that only post a quit event; startAudio turns them
// off before SDL starts.
//
// Process-wide; the functions may be called from the main thread only. A request noted on
// Windows (whose console handler runs on a thread of its own) is seen the same way.

// What asked the process to stop.
enum class StopRequest {
    None,
    Interrupt,  // SIGINT; Windows: Ctrl+C or Ctrl+Break in the console
    Terminate,  // SIGTERM; Windows: the console closed, the user logged off, the system shuts down
};

// The exit status a process ended by the request reports, by the shells' convention
// (128 + the signal's number): 130 for an interrupt, 143 for a termination; 0 for None.
int stopExitStatus(StopRequest request);

// Installs the handlers; a request from now on ends the process at once with its exit
// status. Idempotent.
void catchStopSignals();

// From now on a request is only noted (see above). Calls catchStopSignals if it was not.
void noteStopSignals();

// The request noted since noteStopSignals; None when there was none.
StopRequest stopRequested();

// Ends the process as `request` asks, with stopExitStatus(request) as its status, after
// flushing the standard streams: on POSIX the signal's default action (a shell sees
// 128 + the signal's number, and a script waiting on the program knows it was interrupted);
// on Windows the exit status itself. No destructor or exit handler runs, as after the
// signal itself. `request` must not be None.
[[noreturn]] void endByStopSignal(StopRequest request);
