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
#include <string>
#include <vector>

#include "framerender/commandline.h"
#include "main/demo.h"
#include "main/offlineshow.h"
#include "main/stepgrid.h"
#include "main/showrenderer.h"
#include "pngfile.h"

namespace {

std::string fileName(double time) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%07.3f.png", time);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    framerender::Options options;
    options.rate = timegrid::StepGrid::defaultStepsPerSecond;
    const commandline::Outcome line =
        framerender::parseCommandLine(argc, argv, ShowRenderer::maxStepsPerSecond, options);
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
