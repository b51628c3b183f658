#pragma once
// synth_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   synth_bench [RUNS]      (default 3; --help prints the usage)

#include "commandline/commandline.h"

namespace synthbench {

inline constexpr int maxRuns = 100;

struct Options {
    int runs = 3;  // renders to time
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: RUNS that is not a whole number from 1
// to maxRuns.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace synthbench
