#include "editor/commandline.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "main/timeline.h"

namespace {

constexpr const char* programName = "brimo52-edit";

// Reads a whole decimal number; nothing else may follow it.
bool parseSide(const std::string& text, int& side) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, side);
    return error == std::errc() && stop == end && !text.empty();
}

// "WxH" into width and height; an explanation on failure, empty on success.
std::string parseSize(const std::string& text, int& width, int& height) {
    const std::string::size_type cross = text.find('x');
    if (cross == std::string::npos || !parseSide(text.substr(0, cross), width) ||
        !parseSide(text.substr(cross + 1), height)) {
        return "expected WIDTHxHEIGHT, for instance 1280x720";
    }
    if (width < minWindowSide || height < minWindowSide || width > maxWindowSide || height > maxWindowSide) {
        return "each side must lie between " + std::to_string(minWindowSide) + " and " +
               std::to_string(maxWindowSide);
    }
    return {};
}

// A finite number within the show, in seconds; an explanation on failure.
std::string parseTime(const std::string& text, double& time) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, time);
    if (error != std::errc() || stop != end || text.empty() || !std::isfinite(time)) {
        return "expected a number of seconds";
    }
    if (time < timeline::showStart || time > timeline::showEnd) {
        std::ostringstream range;
        range << "the show runs from " << timeline::showStart << " to " << timeline::showEnd << " s";
        return range.str();
    }
    return {};
}

// CLI11 prefixes its own explanations; one line of ours is clearer.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    CLI::App app{"The show's editor: scrub, loop and tune the production while it runs.", programName};
    std::string sizeText;
    std::string atText;
    app.add_option("--size", sizeText, "window size in pixels (default 1280x720)")->type_name("WxH");
    app.add_option("--at", atText, "show time to open at, paused, from -3 to 80 (default 0)")
        ->type_name("SECONDS");
    app.footer(
        "Keys: Space play/pause, Left/Right beat, Shift+Left/Right bar, Home -3 s, F6 show start, L loop bar,\n"
        "H hide time display, K log slider keys, F5 reload shaders, Escape quit.\n"
        "Run it from the directory that holds data/shaders and data/sound.");
    result.usage = app.help();

    std::vector<std::string> args;
    for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        result.action = CommandLine::Action::Help;
        return result;
    } catch (const CLI::ParseError& error) {
        result.action = CommandLine::Action::Error;
        result.error = std::string(programName) + ": " + oneLine(error.what());
        return result;
    }

    std::string problem;
    if (app.count("--size") > 0) {
        problem = parseSize(sizeText, result.options.width, result.options.height);
        if (!problem.empty()) problem = "bad --size " + sizeText + ": " + problem;
    }
    if (problem.empty() && app.count("--at") > 0) {
        problem = parseTime(atText, result.options.at);
        if (!problem.empty()) problem = "bad --at " + atText + ": " + problem;
    }
    if (!problem.empty()) {
        result.action = CommandLine::Action::Error;
        result.error = std::string(programName) + ": " + problem;
    }
    return result;
}

int exitStatus(CommandLine::Action action) { return action == CommandLine::Action::Error ? 2 : 0; }
