#pragma once
// framerender's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   framerender [--size WxH] [--out DIR] [--rate STEPS] [--help] TIME...
//
// GL-free: parsing only decides what to render; the entry point renders.

#include <string>
#include <vector>

#include "commandline/commandline.h"

namespace framerender {

struct Options {
    int width = 1280;
    int height = 720;
    std::string outDir = "frames";
    // Simulation steps per second of show time; the caller sets the renderer's default.
    double rate = 0.0;
    // Show times to render, in the order given.
    std::vector<double> times;
};

// The largest picture side asked for; larger ones no GL implementation here draws.
inline constexpr int maxSide = 8192;

// Reads the arguments (argv[0] is skipped) into `options`, whose values on entry are the
// defaults the usage shows. Sizes, rates and times are taken as text and read here, so a
// refusal names the value; a time may be negative ("-3" is a time, not an option). Never
// throws and never prints. Refused, besides what every command line refuses: a size that
// is not WxH within 1..maxSide, a rate that is not a number above 0 and at most `maxRate`,
// a time that is not a number of show time (timeline.h), and no time at all.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, double maxRate, Options& options);

}  // namespace framerender
