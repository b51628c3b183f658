// framerender: renders frames of the show at given show times to PNG files.
//
//   framerender [--size WxH] [--out DIR] [--rate STEPS] [--help] TIME...
//
// Runs the production in a window of the given size (default 1280x720), with its data found
// as the executables find it (the working directory, else the executable's directory; see
// main/offlineshow.h), steps the show from its start at STEPS steps per second of show
// time (default 30) and writes the frame at each TIME (seconds of show time, -3 to 80) to
// DIR/frame_<time>.png (DIR defaults to "frames", relative to the working directory it was
// started in). The same time and rate always give the same picture, whichever other times
// are rendered in the same run. Needs a display; on a machine without one:
// xvfb-run -a -s "-screen 0 1920x1080x24" framerender ...
//
// Exit status: 0 when every frame was written (or --help), 1 when there is no data folder,
// no window, or a frame could not be rendered or written, 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commandline/commandline.h"
#include "main/demo.h"
#include "main/offlineshow.h"
#include "main/showrenderer.h"
#include "pngfile.h"

namespace {

struct Options {
    int width = 1280;
    int height = 720;
    std::string outDir = "frames";
    double rate = ShowRenderer::defaultStepsPerSecond;
    std::vector<double> times;
};

// The largest picture side asked for; larger ones no GL implementation here draws.
constexpr int maxSide = 8192;

// A number as the usage and the errors show it.
std::string text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Reads the command line into `options`; the usage shows their initial values as the
// defaults. Sizes, rates and times are taken as text and read here, so a refusal names the
// value. A time may be negative: "-3" is a time, not an option.
commandline::Outcome parse(int argc, char** argv, Options& options) {
    CLI::App app{"Renders frames of the show at given show times to PNG files.", "framerender"};
    const std::string span = text(ShowRenderer::showStart) + " to " + text(ShowRenderer::showEnd);
    std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    std::string rate = text(options.rate);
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
    if (!commandline::parseNumber(rate, options.rate) || !(options.rate > 0.0) ||
        options.rate > ShowRenderer::maxStepsPerSecond)
        return commandline::refuse(app, "bad --rate " + rate + ": expected a number above 0 and at most " +
                                            text(ShowRenderer::maxStepsPerSecond));
    for (const std::string& time : times) {
        double value = 0.0;
        if (!commandline::parseNumber(time, value) ||
            !(value >= ShowRenderer::showStart && value <= ShowRenderer::showEnd))
            return commandline::refuse(app, "bad TIME " + time + ": expected seconds of show time from " + span);
        options.times.push_back(value);
    }
    return outcome;
}

std::string fileName(double time) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%07.3f.png", time);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const commandline::Outcome line = parse(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    // The output directory is the user's, relative to where the renderer was started;
    // finding the data may change the working directory.
    std::error_code error;
    const std::filesystem::path outDir = std::filesystem::absolute(options.outDir, error);
    if (!error && !enterShowData()) return 1;
    if (!error) std::filesystem::create_directories(outDir, error);
    if (error) {
        std::cerr << "framerender: cannot create " << options.outDir << ": " << error.message() << "\n";
        return 1;
    }

    // The show only moves forward, so the frames are taken in time order.
    std::vector<double> times = options.times;
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    const std::unique_ptr<Demo> demo = openOfflineShow("framerender", options.width, options.height);
    if (!demo) return 1;
    ShowRenderer renderer(*demo, options.rate);
    int failures = 0;
    for (double time : times) {
        ShowFrame frame = renderer.capture(time);
        // Reported as the user named the directory.
        const std::string path = (std::filesystem::path(options.outDir) / fileName(time)).string();
        if (frame.width != options.width || frame.height != options.height) {
            // The window did not get the requested size (a screen smaller than the window).
            std::cerr << "framerender: the window is " << frame.width << "x" << frame.height << ", not "
                      << options.width << "x" << options.height << "; use a larger screen\n";
            return 1;
        }
        std::string message;
        if (!writePng((outDir / fileName(time)).string(), frame, message)) {
            std::cerr << "framerender: cannot write " << path << ": " << message << "\n";
            ++failures;
            continue;
        }
        std::cout << path << "  show time " << time << "\n";
    }
    return failures == 0 ? 0 : 1;
}
