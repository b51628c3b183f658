#pragma once
// capture_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   capture_bench [--size WxH] [--fps N] [--from S] [--to S] [--rounds R] [--presets P,P...]
//
// GL-free and free of the video libraries: parsing only decides what to measure.

#include <string>
#include <vector>

#include "capture/framespan.h"
#include "capture/options.h"
#include "capture/videofile.h"
#include "commandline/commandline.h"

namespace capturebench {

// The capture command's own defaults, but for the span.
struct Options {
    int width = capture::Options{}.width;
    int height = capture::Options{}.height;
    int fps = capture::Options{}.fps;
    double from = 10.0;
    double to = 20.0;
    int rounds = 2;
    std::vector<std::string> presets{capture::defaultPreset};
    // The frames of [from, to) at fps; set when the outcome is Run.
    capture::FrameSpan span;
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: a size that is not WxH, odd, below
// capture::minSide or above 16384; a rate outside 1..capture::maxFps; rounds outside
// 1..100; a span that holds no frame or reaches outside the show.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace capturebench
