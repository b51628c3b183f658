/*
 * Fills soundtrack_bench's Options from the arguments in two stages. CLI11 parses and checks
 * rounds and format, writing them and the rate straight into the options; size and minutes are
 * held as text, and they and the rate's range are checked afterwards, the first problem found
 * being the one refused.
 */
#include "soundtrack/benchcommandline.h"

#include "editor/commandline.h"

namespace soundtrackbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"From saving a new mix of the soundtrack to the editor playing it, and the frames around it.",
                 "soundtrack_bench"};
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    app.add_option("--size", size, "window size, WxH")->capture_default_str();
    app.add_option("--rounds", options.rounds, "saves of a new mix")->capture_default_str()->check(CLI::Range(1, 20));
    // The usage shows mixFormats but the check has its own list, so a new format goes in both, and
    // in main.cpp's encoding, which falls back to PCM for other names.
    app.add_option("--format", options.format, "the format the mixes are saved in")
        ->type_name(mixFormats)
        ->capture_default_str()
        ->check(CLI::IsMember({"wav", "flac", "ogg", "mp3"}));
    app.add_option("--rate", options.rate,
                   "the mixes' rate in Hz, " + std::to_string(minMixRate) + " to " + std::to_string(maxMixRate) +
                       "; 0 for the soundtrack's own (another rate is resampled to the device's)")
        ->type_name("HZ")
        ->capture_default_str();
    std::string minutes = commandline::numberText(options.minutes);
    app.add_option("--minutes", minutes, "the mixes' length: the soundtrack repeated to so many minutes; 0 for its own")
        ->type_name("M")
        ->capture_default_str();
    const commandline::Outcome line = commandline::parse(app, argc, argv);
    if (line.action != commandline::Outcome::Action::Run) return line;
    if (const std::string problem =
            commandline::parseSize(size, minWindowSide, maxWindowSide, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    // Zero lies outside the range but means the soundtrack's own rate, so it is let through first:
    // 0 and 8000 pass, 7999 is refused.
    if (options.rate != 0 && (options.rate < minMixRate || options.rate > maxMixRate))
        return commandline::refuse(app, "bad --rate " + std::to_string(options.rate) + ": expected 0 or " +
                                            std::to_string(minMixRate) + " to " + std::to_string(maxMixRate));
    // The range is tested as a negated "inside", so a NaN, which fails both comparisons, would be
    // refused too.
    if (!commandline::parseNumber(minutes, options.minutes) ||
        !(options.minutes >= 0.0 && options.minutes <= maxMixMinutes))
        return commandline::refuse(
            app, "bad --minutes " + minutes + ": expected minutes from 0 to " + commandline::numberText(maxMixMinutes));
    return line;
}

}  // namespace soundtrackbench
