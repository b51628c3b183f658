#pragma once
// The capture command's line: what to capture, how, and where to. GL-free and free of the
// video libraries, so the rules are tested on their own.
//
//   capture [--size WxH] [--fps N] [--from S] [--to S] [--quality Q] OUT.mp4|OUT.mkv
//
// Every rule that can be checked without a window is checked here: a size the screen
// cannot hold is found only once the window exists (see main.cpp).

#include <cstdint>
#include <string>

#include "commandline/commandline.h"
#include "timeline/timeline.h"

namespace capture {

// The containers a capture can be written to, chosen by the output's extension.
enum class Container { Mp4, Matroska };

struct Options {
    int width = 1280;
    int height = 720;
    int fps = 60;
    double from = timeline::showStart;  // show time of the span's start (inclusive)
    double to = timeline::showEnd;      // show time of the span's end (exclusive)
    int quality = 18;                   // x264's constant rate factor
    std::string output;
    Container container = Container::Mp4;
};

// Limits of the command line. Sizes must be even (4:2:0 chroma covers 2x2 pixels) and at
// least `minSide` (smaller pictures are no use and some encoders refuse them).
inline constexpr int minSide = 16;
inline constexpr int maxFps = 240;
inline constexpr int maxQuality = 51;

// Parses and checks `argv` in the project's command-line style (commandline.h): Run with
// `options` holding the request, Help, or Error with one line naming the option and the
// value at fault. Errors: an unknown option, an option given twice, a missing or extra OUT;
// a size that is not WxH, odd, or below minSide; a rate that is not a whole number in
// 1..maxFps; a span that is not finite, starts before the show, ends after it, is empty or
// holds no frame; a quality that is not a whole number in 0..maxQuality; an output whose
// extension is neither .mp4 nor .mkv.
commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options);

// The container for a file name by its extension (case-insensitive); false when neither.
bool containerFor(const std::string& path, Container& container);

}  // namespace capture
