/*
 * Turns the benchmark's arguments into a checked set of options and the span of frames to measure.
 * The command-line library checks the single values first; the size and the span, which depend on
 * several values, are tested afterwards, and the first failure becomes the returned refusal.
 */
#include "capture/benchcommandline.h"

#include "timeline/timeline.h"

namespace capturebench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"What capturing the show costs on top of rendering the same frames.", "capture_bench"};
    // Size travels as text, seeded from the defaults so that the help shows them, and is split
    // into width and height only after the parse.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    app.add_option("--size", size, "picture size, WxH")->capture_default_str();
    app.add_option("--fps", options.fps, "frames per second of show time")
        ->capture_default_str()
        ->check(CLI::Range(1, capture::maxFps));
    app.add_option("--from", options.from, "show time of the first frame")->capture_default_str();
    app.add_option("--to", options.to, "show time where the span ends (exclusive)")->capture_default_str();
    app.add_option("--rounds", options.rounds, "rounds of all passes")->capture_default_str()->check(CLI::Range(1, 100));
    // One argument may hold several presets: "a,b" gives two entries. The names are not checked
    // here.
    app.add_option("--presets", options.presets, "x264 presets to compare")->delimiter(',')->capture_default_str();
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    if (line.action != commandline::Outcome::Action::Run) return line;
    // Parity is read only once the size has parsed, so 1281x720 gets "must be even" while
    // malformed text gets the parser's own message.
    if (const std::string problem =
            commandline::parseSize(size, capture::minSide, 16384, options.width, options.height);
        !problem.empty() || options.width % 2 != 0 || options.height % 2 != 0)
        return commandline::refuse(app, "bad --size " + size + ": " + (problem.empty() ? "must be even" : problem));
    options.span = capture::frameSpan(options.from, options.to, options.fps);
    // The end is exclusive, so a span ending exactly at the show's end is accepted.
    if (options.span.count == 0 || options.from < timeline::showStart || options.to > timeline::showEnd)
        return commandline::refuse(app, "no frame in [" + std::to_string(options.from) + ", " +
                                            std::to_string(options.to) + ") within the show");
    return line;
}

}  // namespace capturebench
