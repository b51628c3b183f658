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

// Limits of --frames.
inline constexpr int minFrames = 4;
inline constexpr int maxFrames = 200;
// The latest --at: the playing rows run on from it for up to 2 * maxFrames frames at 30 a
// second, some 13 s, and the show ends at 80.
inline constexpr double latestAt = 65.0;

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: a size that is not WxH within the
// editor's window limits, frames outside minFrames..maxFrames, and a time outside the show
// (or too near its end for the playing rows' frames: after latestAt).
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace editorbench
