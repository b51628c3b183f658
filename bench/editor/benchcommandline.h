#pragma once
// editor_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   editor_bench [--size WxH] [--frames N] [--at SECONDS]
//
// GL-free: parsing only decides what to measure.

#include "commandline/commandline.h"

namespace editorbench {

struct Options {
    // Window size, within the editor's limits (editor/commandline.h).
    int width = 1280;
    int height = 720;
    // Frames measured in each state of each row.
    int frames = 40;
    // Show time of the paused rows, where the playing rows start.
    double at = 13.0;
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: a size that is not WxH within the
// editor's window limits, frames outside 4..1000, and a time outside the show (or too near
// its end for the playing rows' frames).
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace editorbench
