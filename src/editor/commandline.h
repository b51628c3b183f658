#pragma once
// The editor's command line:
//
//   brimo52-edit [--size WxH] [--at SECONDS] [--help]
//
// GL-free: parsing only decides what the editor is to do; the entry point acts on it.

#include <string>

struct EditorOptions {
    // Window size in screen coordinates.
    int width = 1280;
    int height = 720;
    // Show time the editor opens at, paused.
    double at = 0.0;
};

// Limits of --size, per side: below the lower one the slider column and the time display
// no longer fit; above the upper one no GL implementation here offers a framebuffer.
inline constexpr int minWindowSide = 320;
inline constexpr int maxWindowSide = 8192;

struct CommandLine {
    enum class Action {
        Run,   // open the editor with `options`
        Help,  // print `usage` on standard output and exit 0
        Error, // print `error` (one line) and `usage` on standard error and exit 2
    };
    Action action = Action::Run;
    EditorOptions options;
    // One line without its line feed, naming the option or value at fault; empty unless
    // `action` is Error.
    std::string error;
    // The usage text, several lines ending with a line feed; always set.
    std::string usage;
};

// Parses the arguments after the program name (argv[0] is skipped). Never throws and
// never prints. Rejected: unknown options, positional arguments, a missing value, a size
// that is not two whole numbers joined by 'x' within [minWindowSide, maxWindowSide], and a
// time that is not a finite number within the show (-3 to 80).
CommandLine parseCommandLine(int argc, const char* const* argv);

// The exit status that goes with an action: 0 for Run and Help, 2 for Error.
int exitStatus(CommandLine::Action action);
