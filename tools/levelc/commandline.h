#pragma once
// levelc's command line, in the project's command-line style (commandline/commandline.h):
//
//   levelc [--help] SONG SCORE OUTPUT.cpp
//
// Parsing only; the entry point reads and writes the files.

#include <string>

#include "commandline/commandline.h"

struct LevelcOptions {
    std::string song;    // the song file (synth/songfile.h)
    std::string score;   // the score file whose tempo map places the song's times
    std::string output;  // the C++ source to write
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused: what every command line refuses (all three files are required).
commandline::Outcome parseLevelcCommandLine(int argc, const char* const* argv, LevelcOptions& options);
