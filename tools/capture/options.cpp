#include "capture/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <CLI/CLI.hpp>

#include "capture/framespan.h"
#include "main/timeline.h"

namespace capture {

namespace {

bool parseWhole(const std::string& text, int& value) {
    // Digits only (an optional minus sign), so "30.5", "1e2" and " 30" are refused.
    if (text.empty() || text.size() > 9) return false;
    const size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    value = std::stoi(text);
    return true;
}

bool parseSeconds(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    return x != std::string::npos && parseWhole(text.substr(0, x), width) && parseWhole(text.substr(x + 1), height);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

ParseOutcome error(const std::string& message) { return {false, 2, "capture: " + message}; }

}  // namespace

bool containerFor(const std::string& path, Container& container) {
    const std::string name = lower(path.substr(path.find_last_of('/') + 1));
    const size_t dot = name.find_last_of('.');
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

ParseOutcome parseCommandLine(int argc, const char* const* argv, Options& options) {
    CLI::App app{
        "Captures the show to a video file with its soundtrack: H.264 video, AAC sound.\n"
        "Run it from the directory that holds data/shaders and data/sound/track.wav,\n"
        "with a display that holds the window (for instance under\n"
        "xvfb-run -a -s \"-screen 0 1280x720x24\").",
        "capture"};
    // Values are taken as text and checked below, so every refusal says what was wrong.
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::string fps = std::to_string(options.fps);
    std::ostringstream start;
    std::ostringstream end;
    start << options.from;
    end << options.to;
    std::string from = start.str();
    std::string to = end.str();
    std::string quality = std::to_string(options.quality);
    app.add_option("--size", size, "picture size in pixels, even, e.g. 1280x720")->capture_default_str();
    app.add_option("--fps", fps, "frames per second of show time, 1 to 240")->capture_default_str();
    app.add_option("--from", from, "show time of the first frame (seconds, -3 to 80)")->capture_default_str();
    app.add_option("--to", to, "show time where the capture stops (exclusive)")->capture_default_str();
    app.add_option("--quality", quality,
                   "x264 constant rate factor, 0 (lossless, High 4:4:4 profile) to 51; lower is better")
        ->capture_default_str();
    app.add_option("OUT", options.output, "output file, .mp4 or .mkv")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {false, 0, app.help()};
    } catch (const CLI::ParseError& e) {
        return error(std::string(e.what()) + " (see capture --help)");
    }

    int width = 0;
    int height = 0;
    if (!parseSize(size, width, height)) return error("bad size \"" + size + "\": expected WxH, e.g. 1280x720");
    if (width < minSide || height < minSide || width % 2 != 0 || height % 2 != 0) {
        return error("bad size " + size + ": width and height must be even and at least " + std::to_string(minSide));
    }
    options.width = width;
    options.height = height;

    if (!parseWhole(fps, options.fps) || options.fps < 1 || options.fps > maxFps) {
        return error("bad frame rate \"" + fps + "\": expected a whole number from 1 to " + std::to_string(maxFps));
    }

    if (!parseSeconds(from, options.from)) return error("bad start time \"" + from + "\": expected seconds");
    if (!parseSeconds(to, options.to)) return error("bad end time \"" + to + "\": expected seconds");
    std::ostringstream range;
    range << timeline::showStart << " to " << timeline::showEnd;
    if (options.from < timeline::showStart || options.from > timeline::showEnd) {
        return error("start time " + from + " is outside the show (" + range.str() + ")");
    }
    if (options.to < timeline::showStart || options.to > timeline::showEnd) {
        return error("end time " + to + " is outside the show (" + range.str() + ")");
    }
    if (!(options.from < options.to)) return error("empty span: --from " + from + " is not before --to " + to);
    if (frameSpan(options.from, options.to, options.fps).count == 0) {
        return error("no frame lies in [" + from + ", " + to + ") at " + fps + " fps");
    }

    if (!parseWhole(quality, options.quality) || options.quality < 0 || options.quality > maxQuality) {
        return error("bad quality \"" + quality + "\": expected a whole number from 0 to " +
                     std::to_string(maxQuality));
    }

    if (!containerFor(options.output, options.container)) {
        return error("unknown container for \"" + options.output + "\": the name must end in .mp4 or .mkv");
    }
    return {true, 0, ""};
}

}  // namespace capture
