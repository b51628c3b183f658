/*
 * Binds show_bench's options to the caller's Options, whose incoming values serve as the defaults,
 * then handles the window size in a second step, since it arrives as one string but is stored as
 * two integers.
 */
#include "show/benchcommandline.h"

namespace showbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"Frame times of the show, section by section, against the pipeline's floor.", "show_bench"};
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    app.add_option("--size", size, "window size in pixels")->type_name("WxH")->capture_default_str();
    // Must be above zero: timeShow in main.cpp advances its loop by this amount, and a step of 0
    // would never reach the end.
    app.add_option("--every", options.every, "show time between timed frames")
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // main.cpp takes a word that is neither "off" nor "cpu" as timer queries, so a word added to
    // this set needs its own branch there.
    app.add_option("--passes", options.passes,
                   "how each pass is timed: on the CPU to glFinish, by timer queries, or not")
        ->capture_default_str()
        ->check(CLI::IsMember({"cpu", "queries", "off"}));
    app.add_option("--chart", options.chartPath, "SVG chart of the frame times")
        ->type_name("FILE")
        ->capture_default_str();
    app.add_option("--rounds", options.rounds, "runs of the three productions, pooled")
        ->type_name("N")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.footer("Finds data/shaders in the working directory or beside the executable, and bench/show/floor\n"
               "beside it (run it from the repository root). Needs a display.");
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    // Any outcome but Run leaves here, before the size text is looked at.
    if (line.action != commandline::Outcome::Action::Run) return line;
    if (const std::string problem = commandline::parseSize(size, 1, 16384, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    return line;
}

}  // namespace showbench
