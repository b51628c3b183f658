#pragma once
// song_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   song_bench [--size WxH] [--rounds N]
//
// GL-free: parsing only decides what to measure.

#include "commandline/commandline.h"

namespace songbench {

struct Options {
    // Window size, within the editor's limits (editor/commandline.h).
    int width = 1280;
    int height = 720;
    // Saves of a changed note.
    int rounds = 5;
};

// Limits of --rounds.
inline constexpr int minRounds = 1;
inline constexpr int maxRounds = 20;

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: a size that is not WxH within the
// editor's window limits, and rounds outside minRounds..maxRounds.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace songbench
