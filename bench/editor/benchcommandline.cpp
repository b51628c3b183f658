/*
 * Reads the editor benchmark's window size, frame count and show time. Size and time are taken as
 * text and converted only after a parse that ends in Run; any other outcome goes straight back to
 * the caller.
 */
#include "editor/benchcommandline.h"

#include <string>

#include "editor/commandline.h"
#include "timeline/timeline.h"

namespace editorbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{
        "What the editor's own drawing costs: the frame with the track view shown against hidden, "
        "the editor's drawing as a share of the frame, and the frame at each preview scale.",
        "editor_bench"};
    const double latest = latestAt;
    // The help and the refusal share this text, and it is built from the same bound the check
    // uses, so the range shown is the range enforced.
    const std::string span = commandline::numberText(timeline::showStart) + " to " + commandline::numberText(latest);
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::string at = commandline::numberText(options.at);
    app.add_option("--size", size, "window size, WxH")->capture_default_str();
    app.add_option("--frames", options.frames, "frames measured in each state of each row")
        ->capture_default_str()
        ->check(CLI::Range(minFrames, maxFrames));
    app.add_option("--at", at, "show time of the paused rows and where the playing rows start, from " + span)
        ->type_name("SECONDS")
        ->capture_default_str();
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    if (line.action != commandline::Outcome::Action::Run) return line;
    if (const std::string problem =
            commandline::parseSize(size, minWindowSide, maxWindowSide, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    // The conversion must come first, since the range test reads the value it stores. Both ends
    // are allowed: 65 passes, 66 is refused. Writing the test as a negated "inside" also refuses a
    // NaN, for which every comparison is false.
    if (!commandline::parseNumber(at, options.at) || !(options.at >= timeline::showStart && options.at <= latest))
        return commandline::refuse(app, "bad --at " + at + ": expected seconds of show time from " + span);
    return line;
}

}  // namespace editorbench
