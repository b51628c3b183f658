#pragma once
// show_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   show_bench [--size WxH] [--every SECONDS] [--passes cpu|queries|off] [--chart FILE]
//              [--rounds N]
//
// GL-free: parsing only decides what to measure.

#include <string>

#include "commandline/commandline.h"

namespace showbench {

struct Options {
    int width = 1280;
    int height = 720;
    double every = 0.25;                     // show time between timed frames
    std::string passes = "cpu";              // cpu, queries or off
    std::string chartPath = "show_bench.svg";
    int rounds = 1;                          // runs of the three productions, pooled
};

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: a size that is not WxH within
// 1..16384, an --every or --rounds that is not positive, a --passes that is none of its
// three words.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace showbench
