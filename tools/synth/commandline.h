#pragma once
// synth's command line, in the project's command-line style (commandline/commandline.h):
//
//   synth [--help] OUTPUT.wav
//
// Parsing only; the entry point renders and writes.

#include <string>

#include "commandline/commandline.h"

namespace synth {

struct Options {
    std::string output;  // the WAV file to write
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused: what every command line refuses (the output is required).
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace synth
