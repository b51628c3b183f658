/*
 * Binds the track length, run count and poll interval directly to the caller's options, so the
 * defaults already there stay for arguments not given.
 */
#include "musicanalysis/benchcommandline.h"

namespace musicanalysisbench {

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{
        "Times the music's analysis (waveform, spectrum, onsets, tempo) of a long track, and how long "
        "starting and polling it hold up the calling thread.",
        "musicanalysis_bench"};
    app.add_option("--minutes", options.minutes, "length of the track")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 60.0));
    app.add_option("--runs", options.runs, "analyses to time")->capture_default_str()->check(CLI::Range(1, 20));
    app.add_option("--poll-ms", options.pollMilliseconds, "how often the result is polled (ms)")
        ->capture_default_str()
        ->check(CLI::Range(1, 100));
    // The outcome is returned unexamined because each option carries its own inclusive range check
    // and no value depends on another.
    return commandline::parse(app, argc, argv);
}

}  // namespace musicanalysisbench
