/*
 * Turns the command line into checked capture options. The values arrive as text, are parsed and
 * range-checked one after another, and the first bad one ends the parse with a refusal that quotes
 * it. Checks that combine values come after the checks of their parts: the frame count needs a
 * valid rate and both times. The container is not an option of its own but follows from the output
 * name.
 */
#include "capture/options.h"

#include <algorithm>
#include <cctype>

#include "capture/framespan.h"

namespace capture {

namespace {

// The largest side the command line takes; whether the screen holds it is found out with
// the window.
constexpr int maxSide = 16384;

// A whole decimal number, with an optional minus sign and nothing else.
bool parseWhole(const std::string& text, int& value) {
    double number = 0.0;
    // Checking the characters first refuses forms such as "2.5" or "1e3", which a general number
    // parser may accept.
    const bool digits = !text.empty() && std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    // The bounds keep the value within int, since converting a double that does not fit is
    // undefined behaviour.
    if (!digits || !commandline::parseNumber(text, number) || number < -1e9 || number > 1e9) return false;
    value = static_cast<int>(number);
    return true;
}


std::string lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool containerFor(const std::string& path, Container& container) {
    // Only the last path component counts, so a dot in a directory name is not taken for an
    // extension. Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    const std::string name = lower(path.substr(path.find_last_of('/') + 1));
    const size_t dot = name.find_last_of('.');
    // A dot in first place marks a hidden file without an extension, so a file named just ".mp4"
    // is refused.
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = name.substr(dot);
    if (extension == ".mp4") {
        container = Container::Mp4;
        return true;
    }
    if (extension == ".mkv") {
        container = Container::Matroska;
        return true;
    }
    return false;
}

commandline::Outcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{"Captures the show to a video file with its soundtrack: H.264 video, AAC sound.", "capture"};
    const std::string show = commandline::numberText(timeline::showStart) + " to " + commandline::numberText(timeline::showEnd);
    // Values are taken as text and read below, so every refusal names the value at fault.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    // The defaults shown in the help are whatever the caller's options hold on entry. They pass
    // through the same checks below as typed values.
    std::string fps = std::to_string(options.fps);
    std::string from = commandline::numberText(options.from);
    std::string to = commandline::numberText(options.to);
    std::string quality = std::to_string(options.quality);
    app.add_option("--size", size, "picture size in pixels, even width and height")
        ->type_name("WxH")
        ->capture_default_str();
    app.add_option("--fps", fps, "frames per second, 1 to " + std::to_string(maxFps))
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--from", from, "show time of the first frame, seconds (" + show + ")")
        ->type_name("S")
        ->capture_default_str();
    app.add_option("--to", to, "show time where the capture stops (exclusive)")->type_name("S")->capture_default_str();
    app.add_option("--quality", quality,
                   "x264 constant rate factor, 0 (lossless, High 4:4:4 profile) to 51; lower is better")
        ->type_name("Q")
        ->capture_default_str();
    app.add_option("OUT", options.output, "output file, .mp4 or .mkv (written as OUT.part until complete)")->required();
    app.footer(
        "Run it from the directory that holds data/shaders and data/sound/track.wav, with a\n"
        "display that holds the window (for instance under xvfb-run -a -s \"-screen 0 1280x720x24\").\n"
        "Ctrl-C finishes the frames done into a playable file.");

    commandline::Outcome outcome = commandline::parse(app, argc, argv);
    // Anything but a run, such as a refused command line, goes back to the caller before the
    // values are checked.
    if (outcome.action != commandline::Outcome::Action::Run) return outcome;

    // Writes straight into options, as the later parsers do, so after a refusal options may be
    // partly updated and should not be used.
    if (const std::string problem = commandline::parseSize(size, minSide, maxSide, options.width, options.height);
        !problem.empty()) {
        return commandline::refuse(app, "bad --size " + size + ": " + problem);
    }
    if (options.width % 2 != 0 || options.height % 2 != 0) {
        return commandline::refuse(app, "bad --size " + size + ": width and height must be even");
    }
    if (!parseWhole(fps, options.fps) || options.fps < 1 || options.fps > maxFps) {
        return commandline::refuse(
            app, "bad --fps " + fps + ": expected a whole number from 1 to " + std::to_string(maxFps));
    }
    if (!commandline::parseNumber(from, options.from) || options.from < timeline::showStart ||
        options.from > timeline::showEnd) {
        return commandline::refuse(app, "bad --from " + from + ": expected seconds of show time from " + show);
    }
    // The show's end itself is allowed, as the span excludes its end time.
    if (!commandline::parseNumber(to, options.to) || options.to < timeline::showStart ||
        options.to > timeline::showEnd) {
        return commandline::refuse(app, "bad --to " + to + ": expected seconds of show time from " + show);
    }
    // Written as a negated "less than" so that a NaN on either side would be refused too.
    if (!(options.from < options.to)) {
        return commandline::refuse(app, "empty span: --from " + from + " is not before --to " + to);
    }
    // A span can be in order and still fall between two frames: at 1 fps, 0.2 to 0.8 gives index 4
    // for both ends, hence count 0.
    if (frameSpan(options.from, options.to, options.fps).count == 0) {
        return commandline::refuse(app, "no frame lies in [" + from + ", " + to + ") at " + fps + " fps");
    }
    if (!parseWhole(quality, options.quality) || options.quality < 0 || options.quality > maxQuality) {
        return commandline::refuse(
            app, "bad --quality " + quality + ": expected a whole number from 0 to " + std::to_string(maxQuality));
    }
    if (!containerFor(options.output, options.container)) {
        return commandline::refuse(app,
                                   "unknown container for " + options.output + ": the name must end in .mp4 or .mkv");
    }
    return outcome;
}

}  // namespace capture
