#pragma once
// musicanalysis_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   musicanalysis_bench [--minutes M] [--runs N] [--poll-ms P]

#include "commandline/commandline.h"

namespace musicanalysisbench {

struct Options {
    // Length of the stereo 44.1 kHz track analysed.
    double minutes = 10.0;
    // Analyses to time, each of a track of its own.
    int runs = 3;
    // The caller polls the result this often while the work runs, as a frame loop would.
    int pollMilliseconds = 4;
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: minutes outside 0.1..60, runs outside
// 1..20, a poll interval outside 1..100 ms.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace musicanalysisbench
