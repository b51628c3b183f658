#pragma once
// synth's command line, in the project's command-line style (commandline/commandline.h):
//
//   synth [--help] SONG SCORE OUTPUT.wav
//
// Parsing only; the entry point renders and writes.

#include <string>

#include "commandline/commandline.h"

namespace synth {

struct Options {
    std::string song;    // the song file (songfile.h)
    std::string score;   // the score file whose tempo map places the song's times
    std::string output;  // the WAV file to write
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused: what every command line refuses (all three files are required).
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace synth
