/*
 * Turns the arguments into a checked render count; the caller's options change only when the
 * outcome is Run.
 */
#include "synth/benchcommandline.h"

#include <cmath>
#include <string>

namespace synthbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"Renders the soundtrack a few times and times each render and its WAV encoding.", "synth_bench"};
    // Taken as text, so that a refusal names the value as written.
    std::string runsText = std::to_string(options.runs);
    // Without RUNS the text keeps the caller's own count, which then goes through the same check.
    app.add_option("RUNS", runsText, "renders to time")->capture_default_str();
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    if (line.action != commandline::Outcome::Action::Run) return line;
    double runs = 0.0;
    // 2.5 and NaN fail the floor comparison, infinity the upper bound, so the cast below is exact.
    if (!commandline::parseNumber(runsText, runs) || runs != std::floor(runs) || runs < 1.0 || runs > maxRuns)
        return commandline::refuse(
            app, "bad RUNS " + runsText + ": expected a whole number from 1 to " + std::to_string(maxRuns));
    options.runs = static_cast<int>(runs);
    return line;
}

}  // namespace synthbench
