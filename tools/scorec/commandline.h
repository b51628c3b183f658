#pragma once
// scorec's command line, in the project's command-line style (commandline/commandline.h):
//
//   scorec [--help] SCORE OUTPUT.cpp
//
// Parsing only; the entry point reads and writes the files.

#include <string>

#include "commandline/commandline.h"

struct ScorecOptions {
    std::string input;   // the score file to read
    std::string output;  // the C++ source to write
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused: what every command line refuses (both files are required).
commandline::Outcome parseScorecCommandLine(int argc, const char* const* argv, ScorecOptions& options);
