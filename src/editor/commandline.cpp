/*
 * Turns the editor's arguments into EditorOptions in two stages. CLI11 first fills local texts
 * that start out as the values already in the options, then each text is read, checked against its
 * limits and stored. The first value that fails ends the work with a refusal naming the option and
 * the text given, so later values are not looked at. The outcome is Run only when all of them
 * passed.
 */
#include "editor/commandline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "main/keytable.h"
#include "timeline/timeline.h"

// The options are written one by one as the checks pass, so after a refusal they can be partly
// changed: "--size 640x480 --at 99" leaves 640 and 480 in them. Use them only when the outcome is
// Run.
commandline::Outcome parseEditorCommandLine(int argc, const char* const* argv, EditorOptions& options) {
    CLI::App app{"The show's editor: scrub, loop and tune the production while it runs.", "brimo52-edit"};
    const std::string span = commandline::numberText(timeline::showStart) + " to " + commandline::numberText(timeline::showEnd);
    // CLI11 keeps references to these locals, so they have to outlive the parse. An option that is
    // not given keeps its default text and goes through the same check as a typed one.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::string at = commandline::numberText(options.at);
    app.add_option("--size", size, "window size in pixels; the window can be resized later")
        ->type_name("WxH")
        ->capture_default_str();
    app.add_option("--at", at, "show time to open at, paused, from " + span + " (the show starts at 0)")
        ->type_name("SECONDS")
        ->capture_default_str();
    std::string passes = options.passQueries ? "queries" : "cpu";
    app.add_option("--passes", passes,
                   "how P measures each pass: cpu = glFinish around it and the wall time between (the "
                   "honest figure on a software renderer), queries = GPU timer queries (for a GPU)")
        ->type_name("cpu|queries")
        ->capture_default_str();
    const std::string latencyRange =
        commandline::numberText(-maxLatencyMilliseconds) + " to " + commandline::numberText(maxLatencyMilliseconds);
    std::string latency = commandline::numberText(options.latencyMilliseconds);
    app.add_option("--latency", latency,
                   "milliseconds the sound is heard later than the audio device says, " + latencyRange +
                       ": the picture shows the music's position less this (negative: more)")
        ->type_name("MS")
        ->capture_default_str();
    // The flag is the option turned round. Starting from the value on entry means that leaving the
    // flag out changes nothing.
    bool noScrub = !options.scrubSound;
    app.add_flag("--no-scrub", noScrub,
                 "no grains of the music while the playhead is dragged (the scrub key turns them on)");
    std::string scales;
    // Gives "1|0.5|0.25"; the same text serves the usage and the refusal.
    for (const float scale : previewScales) scales += (scales.empty() ? "" : "|") + commandline::numberText(scale);
    std::string previewScale = commandline::numberText(options.previewScale);
    app.add_option("--preview-scale", previewScale,
                   "the fraction of the picture's size the show's layers are rendered at, scaled up to it: a "
                   "preview that keeps editing fluid (the preview key cycles it)")
        ->type_name(scales)
        ->capture_default_str();
    app.footer(
        editorKeyFooter() +
        "\nA click on the timeline strip seeks there, and a drag along it plays grains of the\n"
        "music while paused; F1 shows the keys in the window.\n"
        "Unsaved score edits are kept in data/score.txt.recovery; after a crash\n"
        "Ctrl+Shift+R loads them (one undo step), Ctrl+Shift+D deletes the file.\n"
        "Ctrl+C or SIGTERM keep them there and end the editor (status 130, 143).\n"
        "Run it from the directory that holds data/shaders and data/sound.");

    // Help and bad lines return here, before anything is stored in the options.
    commandline::Outcome outcome = commandline::parse(app, argc, argv);
    if (outcome.action != commandline::Outcome::Action::Run) return outcome;
    if (const std::string problem =
            commandline::parseSize(size, minWindowSide, maxWindowSide, options.width, options.height);
        !problem.empty())
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    if (!commandline::parseNumber(at, options.at) ||
        !(options.at >= timeline::showStart && options.at <= timeline::showEnd))
        return commandline::refuse(app, "bad --at " + at + ": expected seconds of show time from " + span);
    if (passes != "cpu" && passes != "queries")
        return commandline::refuse(app, "bad --passes " + passes + ": expected cpu or queries");
    options.passQueries = passes == "queries";
    // Both ends are allowed: -500 and 500 pass, 500.5 is refused.
    if (!commandline::parseNumber(latency, options.latencyMilliseconds) ||
        std::fabs(options.latencyMilliseconds) > maxLatencyMilliseconds)
        return commandline::refuse(app, "bad --latency " + latency + ": expected milliseconds from " + latencyRange);
    options.scrubSound = !noScrub;
    // The search compares floats, and 0.50000000001 rounds to 0.5f and would be found. Widening
    // the float back and comparing it with what was read refuses such near misses, while "0.50"
    // passes.
    double scale = 0.0;
    if (!commandline::parseNumber(previewScale, scale) ||
        std::find(previewScales.begin(), previewScales.end(), static_cast<float>(scale)) == previewScales.end() ||
        static_cast<double>(static_cast<float>(scale)) != scale)
        return commandline::refuse(app, "bad --preview-scale " + previewScale + ": expected one of " + scales);
    options.previewScale = static_cast<float>(scale);
    return outcome;
}
