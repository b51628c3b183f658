#pragma once
// rebuild_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   rebuild_bench [--help] [--novel-only] [--startup-only [--beside]] [--startup-floor]
//
// GL-free: parsing only decides which measurement runs.

#include "commandline/commandline.h"

namespace rebuildbench {

struct Options {
    bool novelOnly = false;         // only the novel edits, in this process
    bool startupOnly = false;       // only one start-up, in this process
    bool beside = false;            // with startupOnly: programs built beside
    bool startupFloorOnly = false;  // only the start-up floor, in this process
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused: what every command line refuses (each flag at most once, no arguments).
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace rebuildbench
