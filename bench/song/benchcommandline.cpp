/*
 * Fills song_bench's Options from the arguments with CLI11, which checks the round count itself;
 * the window size is read as text and split into width and height only once the parse has
 * succeeded.
 */
#include "song/benchcommandline.h"

#include <string>

#include "editor/commandline.h"

namespace songbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"From saving a changed note of the song to the editor playing its new render at the playhead, and "
                 "the frames meanwhile.",
                 "song_bench"};
    // Built from the defaults, so the help shows 1280x720 and a run without --size passes through
    // the same check below.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    app.add_option("--size", size, "window size, WxH")->capture_default_str();
    app.add_option("--rounds", options.rounds, "saves of a changed note")
        ->capture_default_str()
        ->check(CLI::Range(minRounds, maxRounds));
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    if (line.action != commandline::Outcome::Action::Run) return line;
    if (const std::string problem =
            commandline::parseSize(size, minWindowSide, maxWindowSide, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    return line;
}

}  // namespace songbench
