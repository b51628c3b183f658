#pragma once
// soundtrack_bench's command line, in the project's command-line style
// (commandline/commandline.h):
//
//   soundtrack_bench [--size WxH] [--rounds N] [--format wav|flac|ogg|mp3] [--rate HZ]
//                    [--minutes M]
//
// GL-free: parsing only decides what to measure.

#include <string>

#include "commandline/commandline.h"

namespace soundtrackbench {

struct Options {
    // Window size, within the editor's limits (editor/commandline.h).
    int width = 1280;
    int height = 720;
    // Saves of a new mix.
    int rounds = 5;
    // The format the new mixes are saved in.
    std::string format = "wav";
    // Their rate, frames per second; 0 for the soundtrack's own.
    int rate = 0;
    // Their length: the soundtrack repeated to so many minutes; 0 for the soundtrack as it is.
    double minutes = 0.0;
};

// The formats --format takes, as the usage lists them.
inline constexpr const char* mixFormats = "wav|flac|ogg|mp3";
// Limits of --rate (besides 0): what the sound layer's tests cover.
inline constexpr int minMixRate = 8000;
inline constexpr int maxMixRate = 192000;
// Limit of --minutes: an hour of music is more than any show plays.
inline constexpr double maxMixMinutes = 60.0;

// Reads the arguments (argv[0] is skipped) into `options`. Never throws and never prints.
// Refused, besides what every command line refuses: a size that is not WxH within the
// editor's window limits, rounds outside 1..20, a format not in mixFormats, a rate
// that is neither 0 nor within [minMixRate, maxMixRate], and minutes outside
// [0, maxMixMinutes].
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace soundtrackbench
