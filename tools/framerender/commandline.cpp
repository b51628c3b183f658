/*
 * Turns the frame renderer's arguments into checked options. CLI11 matches the arguments, and
 * commandline::parse() decides whether to go on. Size, rate and times arrive as text and are
 * converted and range-checked here, so a refusal can quote exactly what was typed.
 */
#include "framerender/commandline.h"


#include "timeline/timeline.h"

namespace framerender {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, double maxRate, Options& options) {
    CLI::App app{"Renders frames of the show at given show times to PNG files.", "framerender"};
    const std::string span = commandline::numberText(timeline::showStart) + " to " + commandline::numberText(timeline::showEnd);
    // The defaults already in `options` become text so that the help can show them; an option left
    // out is then checked like one that was given.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::string rate = commandline::numberText(options.rate);
    std::vector<std::string> times;
    app.add_option("--size", size, "output size in pixels")->type_name("WxH")->capture_default_str();
    app.add_option("--out", options.outDir, "directory for frame_<time>.png, created if missing")
        ->type_name("DIR")
        ->capture_default_str();
    app.add_option("--rate", rate, "simulation steps per second of show time")
        ->type_name("STEPS")
        ->capture_default_str();
    app.add_option("TIME", times, "show time in seconds, from " + span + " (the show starts at 0)")
        ->type_name("SECONDS")
        ->required();
    app.footer(
        "Finds data/shaders in the working directory or beside the executable. Needs a display\n"
        "(for instance under xvfb-run -a -s \"-screen 0 1920x1080x24\").");

    commandline::Outcome outcome = commandline::parse(app, argc, argv);
    if (outcome.action != commandline::Outcome::Action::Run) return outcome;
    if (const std::string problem = commandline::parseSize(size, 1, maxSide, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    // The negated comparison also refuses a NaN, which `<= 0.0` would let through.
    if (!commandline::parseNumber(rate, options.rate) || !(options.rate > 0.0) || options.rate > maxRate)
        return commandline::refuse(app, "bad --rate " + rate + ": expected a number above 0 and at most " +
                                            commandline::numberText(maxRate));
    // Times keep their order and repeats. Those before a bad one are already in `options` when
    // this refuses: 0 5 x leaves two, so use `options` only when the outcome is Run.
    for (const std::string& time : times) {
        double value = 0.0;
        if (!commandline::parseNumber(time, value) || !(value >= timeline::showStart && value <= timeline::showEnd))
            return commandline::refuse(app, "bad TIME " + time + ": expected seconds of show time from " + span);
        options.times.push_back(value);
    }
    return outcome;
}

}  // namespace framerender
