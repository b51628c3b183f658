/*
 * Turns seek_bench's arguments into its Options: CLI11 writes --rounds straight into the struct,
 * while the window size goes through a string that is checked and split only once the parse has
 * succeeded.
 */
#include "seek/benchcommandline.h"

#include <string>

#include "editor/commandline.h"

namespace seekbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"How long the editor takes to seek, and to show an edit of the score, an undo and a redo.",
                 "seek_bench"};
    // Built from the defaults already in `options`, so the usage can show them and a run without
    // --size passes through the same check below.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    app.add_option("--size", size, "window size, WxH")->capture_default_str();
    app.add_option("--rounds", options.rounds, "rounds of each edit")->capture_default_str()->check(CLI::Range(1, 100));
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    if (line.action != commandline::Outcome::Action::Run) return line;
    if (const std::string problem =
            commandline::parseSize(size, minWindowSide, maxWindowSide, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    return line;
}

}  // namespace seekbench
